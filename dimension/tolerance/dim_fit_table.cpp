// Reading fit-tolerance tables word by word with a plain stdio reader: the signature, the counts,
// the class's index, then a skip to its row. The counts are bounded as they are read so that the
// skips stay far inside 64 bits whatever a file declares.
#include "dimension/tolerance/dim_fit_table.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dimension/attributes/dim_settings_files.h"
#include "dimension/tolerance/dim_tolerance_state.h"

namespace {

constexpr const char* kSignature = "FitToler";
constexpr size_t kSignatureBytes = 8;
constexpr int32_t kMaxClasses = 200;
constexpr size_t kDeviationBytes = 10;

// The next white-space separated word, at most 255 characters (a longer word is read on as one
// word and cut); false at the end of the file.
bool ReadWord(std::FILE* file, std::string* word) {
    word->clear();
    int c = std::fgetc(file);
    while (c != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'))
        c = std::fgetc(file);
    if (c == EOF) return false;
    while (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')) {
        if (word->size() < 255) word->push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    return true;
}

// A word after the signature: "//" and what follows are cut off.
bool ReadTableWord(std::FILE* file, std::string* word) {
    if (!ReadWord(file, word)) return false;
    const size_t comment = word->find("//");
    if (comment != std::string::npos) word->resize(comment);
    return true;
}

bool SkipWords(std::FILE* file, int64_t count) {
    std::string word;
    for (int64_t i = 0; i < count; ++i) {
        if (!ReadWord(file, &word)) return false;
    }
    return true;
}

// A count the table declares (N or M), bounded to the signed 32-bit range as it is read: the skips
// computed from it (class index times M) then stay far inside 64 bits, whatever the file says.
bool ReadCount(std::FILE* file, int32_t* count) {
    std::string word;
    if (!ReadTableWord(file, &word)) return false;
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    *count = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    return true;
}

std::string BlockClass(const DimFitLookupBlock* block) {
    return std::string(block->fitClass, strnlen(block->fitClass, sizeof block->fitClass));
}

// Steps shared by both readers: the signature, N and M, and the search of the class among the
// first min(N, 200) names. 0 with the class's index (from 1) and N and M; else the result code.
int32_t FindClass(std::FILE* file, const DimFitLookupBlock* block, bool exactSignature, int32_t* index, int32_t* n,
                  int32_t* m) {
    std::string word;
    if (!ReadWord(file, &word)) return -1;
    if (exactSignature ? word != kSignature : word.compare(0, kSignatureBytes, kSignature) != 0) return 2;
    if (!ReadCount(file, n) || !ReadCount(file, m)) return -1;
    const std::string wanted = BlockClass(block);
    for (int32_t i = 0;;) {
        if (i >= *n || i >= kMaxClasses || !ReadTableWord(file, &word)) return 3;
        ++i;
        if (word == wanted) {
            *index = i;
            return 0;
        }
    }
}

// One deviation: the value in micrometres formatted in millimetres into the 10-byte text, read
// back into the value and trimmed; a word that begins with "*" gives 0 and an empty text.
void FormatDeviation(const std::string& word, double* value, char* text) {
    const double u = std::atof(word.c_str());
    const double v = u != 0 ? u / 1000 : 0;
    std::snprintf(text, kDeviationBytes, u > 0 ? "%+7.5lf" : u < 0 ? "%-7.5lf" : "% 7.6lf", v);
    *value = std::atof(text);
    DimTrimDeviationText(text);
    if (!word.empty() && word[0] == '*') text[0] = '\0';
}

}  // namespace

const char* DimGetFitTablePath(int32_t table, char* path) {
    char name[20] = {};
    if (table == kDimFitTableCurrent) {
        DimGetFitTableFileName(name);
    } else if (table == kDimFitTableUser) {
        std::strcpy(name, "USERTOL1.DAT");
    } else if (table == kDimFitTableAngle) {
        std::strcpy(name, "ANGLETOL.DAT");
    }
    DimSystemDataPath(name, path, kDimFitPathSize);
    return path;
}

int32_t DimFitTableHasClass(std::FILE* file, const DimFitLookupBlock* block) {
    int32_t index = 0;
    int32_t n = 0, m = 0;
    return FindClass(file, block, true, &index, &n, &m);
}

int32_t DimReadFitClass(std::FILE* file, DimFitLookupBlock* block) {
    int32_t i = 0;
    int32_t n = 0, m = 0;
    const int32_t found = FindClass(file, block, false, &i, &n, &m);
    if (found != 0) return found;
    if (!SkipWords(file, static_cast<int64_t>(n) - i)) return -1;
    std::string word;
    for (int64_t k = 0;;) {
        if (k >= m || !ReadTableWord(file, &word)) return 4;
        const double lower = std::atof(word.c_str());
        if (k >= m || !ReadTableWord(file, &word)) return 4;
        const double upper = std::atof(word.c_str());
        k += 2;
        if (block->size > lower && block->size - upper < 1e-10) break;
    }
    if (!SkipWords(file, static_cast<int64_t>(i) * m - 2)) return -1;
    if (!ReadTableWord(file, &word)) return -1;
    FormatDeviation(word, &block->upper, block->upperText);
    if (!ReadTableWord(file, &word)) return -1;
    FormatDeviation(word, &block->lower, block->lowerText);
    return 0;
}

int32_t DimLookupFitClass(DimFitLookupBlock* block) {
    const std::string path(block->path, strnlen(block->path, sizeof block->path));
    std::FILE* file = std::fopen(Win32MapPath(path).c_str(), "r");
    if (file == nullptr) return 1;
    const int32_t result = DimReadFitClass(file, block);
    std::fclose(file);
    return result;
}

int32_t DimIsFitClassDefined(const char* fitClass) {
    DimFitLookupBlock block{};
    DimGetFitTablePath(kDimFitTableCurrent, block.path);
    std::strncpy(block.fitClass, fitClass != nullptr ? fitClass : "", sizeof block.fitClass - 1);
    std::FILE* file = std::fopen(Win32MapPath(block.path).c_str(), "r");
    if (file == nullptr) return 0;
    const int32_t result = DimFitTableHasClass(file, &block);
    std::fclose(file);
    return result == 0 ? 1 : 0;
}

void DimTrimDeviationText(char* text) {
    char copy[16] = {};
    std::strncpy(copy, text, 15);
    const bool zero = std::fabs(std::atof(copy)) <= 0;
    int n = 0;
    for (int i = 7; i >= 1; --i) {
        if (copy[i] == '.') {
            copy[i] = '\0';
            break;
        }
        if (n >= 2 || copy[i] != '0') {
            copy[i + 1] = '\0';
            break;
        }
        if (!zero) ++n;
    }
    std::strcpy(text, copy);
}

int32_t DimLookupFitDeviations(double value, const char* fitClass, char* upper, char* lower) {
    upper[0] = '\0';
    lower[0] = '\0';
    DimFitLookupBlock block{};
    DimGetFitTablePath(kDimFitTableCurrent, block.path);
    std::strncpy(block.fitClass, fitClass != nullptr ? fitClass : "", sizeof block.fitClass - 1);
    block.size = value;
    if (DimLookupFitClass(&block) != 0) return 1;
    std::memcpy(upper, block.upperText, kDeviationBytes);
    std::memcpy(lower, block.lowerText, kDeviationBytes);
    upper[kDeviationBytes - 1] = '\0';
    lower[kDeviationBytes - 1] = '\0';
    return 0;
}
