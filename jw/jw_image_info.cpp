// The image-string grammar: prefixes, comma-separated fields and their numbers.
#include "jw/jw_image_info.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kLinkedPrefix = "^@BM";
constexpr const char* kEmbeddedPrefix = "^@BM%temp%";

std::string RemoveAll(std::string text, const std::string& what) {
    // The search resumes at the cut. The text to remove must not be empty, or the loop would not
    // end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

// The fields between commas, a run of commas counting as one separator.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        // An empty field is dropped and the later ones move up: "a.bmp,,50" gives two fields, so
        // 50 is read as the width.
        if (comma > start) fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

// The C library's reading of a decimal number; no number reads as 0.
double Number(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

void Take(double& target, double value, bool zeroKeepsDefault) {
    if (!std::isfinite(value) || (zeroKeepsDefault && value == 0.0)) return;
    target = value;
}

}  // namespace

int CJwImageInfo::ParseImageString(CJwImageInfo& info, const CString& text) {
    std::string body(static_cast<LPCSTR>(text), size_t(text.GetLength()));
    // The longer prefix is tested first because it begins with the shorter one: taking only "^@BM"
    // out of "^@BM%temp%a.bmp" would leave "%temp%a.bmp" as the path.
    const bool embedded = body.find(kEmbeddedPrefix) != std::string::npos;
    body = RemoveAll(body, embedded ? kEmbeddedPrefix : kLinkedPrefix);
    const std::vector<std::string> fields = Fields(body);
    // Without a single field the info stays as it was. A text with neither prefix is read like a
    // linked path.
    if (fields.empty()) return 0;
    info.m_width = info.m_height = 100.0;
    info.m_cropX = info.m_cropY = info.m_angle = 0.0;
    info.m_cropSize = 1.0;
    info.m_embedded = embedded ? 1 : 0;
    info.m_path = CString(fields[0].c_str());
    double* const targets[6] = {&info.m_width, &info.m_height,   &info.m_cropX,
                                &info.m_cropY, &info.m_cropSize, &info.m_angle};
    // Same order as targets. BuildImageRecord divides by the width and the crop size, so neither
    // may become 0. From "a.bmp,200,0,5" the width is 200, the height stays 100 and crop x is 5.
    const bool zeroKeepsDefault[6] = {true, true, false, false, true, false};
    for (size_t i = 1; i < fields.size() && i <= 6; ++i) {
        Take(*targets[i - 1], Number(fields[i]), zeroKeepsDefault[i - 1]);
    }
    return 1;
}

void CJwImageInfo::SetScale(double x, double y) {
    // Only the size of the scale is kept: -2 becomes 2.
    m_scaleX = x > 0 ? x : -x;
    m_scaleY = y > 0 ? y : -y;
}
