// The export's SXF user line types: a host line type's dash pattern encoded as a JW bit
// pattern, and its records rewritten in place in the header already written to the file.
#include <cmath>
#include <cstring>

#include "conversion/extr_cmd_dll.h"
#include "conversion/line_type_conversion_table.h"
#include "conversion/line_type_host_records.h"
#include "conversion/trans_rule_ini.h"
#include "geometry/geo_vector.h"
#include "host/host_drawings.h"
#include "host/host_style_tables.h"
#include "jw/jw_header.h"

namespace {

constexpr ULONGLONG kRecordBlockBytes = 16 * 33;  // pattern, bits, pitch, print pitch of 30 .. 62

// The patterns of the host's own line types 1 .. 15: pattern, bits, print pitch.
constexpr DWORD kOwnPatterns[16][3] = {
    {0, 8, 18},           {0xE3E3E3E3, 8, 36},  {0xFC1FFC1F, 16, 28}, {0xFFFC1FFF, 32, 24},
    {0xC1C1C1C1, 8, 44},  {0xF1C7F1C7, 16, 48}, {0xFF83E0FF, 32, 48}, {0xE667E667, 16, 64},
    {0xFC3C3C3F, 32, 64}, {0xFE318C7F, 32, 53}, {0xC9C9C9C9, 8, 84},  {0xF07F0707, 32, 34},
    {0xC631C631, 16, 58}, {0xE1F86187, 32, 42}, {0xF0E1C387, 32, 37}, {0xC1C1C1C1, 8, 28}};

DWORD RotateLeft(DWORD value, int bits) {
    bits &= 31;
    return bits == 0 ? value : (value << bits) | (value >> (32 - bits));
}

// Shares of B bits per segment, corrected one bit at a time on the largest share.
bool Shares(const double* pitches, int count, int* bitsOut, int shares[12]) {
    // Lengths of dashes and gaps: a pitch below 0 or not finite (a drawing's own) gives no pattern,
    // for its share of the bits would not lie within them.
    double total = 0;
    for (int i = 0; i < count; ++i) {
        if (!(pitches[i] >= 0) || !std::isfinite(pitches[i])) {
            return false;
        }
        total += pitches[i];
    }
    if (GeoValuesEqual(total, 0.0)) {
        return false;
    }
    const int bits = total > 16 ? 32 : (total > 8 ? 16 : 8);
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        shares[i] = ConvRoundDecimals(pitches[i] / total * bits, 1);
        sum += shares[i];
    }
    while (sum != bits) {
        int largest = 0;
        for (int i = 1; i < count; ++i) {
            largest = shares[i] > shares[largest] ? i : largest;
        }
        shares[largest] += sum > bits ? -1 : 1;
        sum += sum > bits ? -1 : 1;
    }
    *bitsOut = bits;
    return true;
}

}  // namespace

int LineTypeConversionTable::EncodePattern(int h, DWORD* pattern, DWORD* bits, DWORD* pitch, DWORD* printPitch) const {
    *pattern = 0;
    *bits = 8;
    *pitch = 1;
    *printPitch = 18;
    const int count = GetRowCount(m_userCount);
    if (count == 0) {
        return 0;
    }
    if (h >= 0 && h < 16) {
        *pattern = kOwnPatterns[h][0];
        *bits = kOwnPatterns[h][1];
        *printPitch = kOwnPatterns[h][2];
        return 1;
    }
    int shares[12] = {};
    int total = 0;
    if (!Shares(GetRowPitches(m_userCount), count, &total, shares)) {
        return 0;
    }
    DWORD value = 0;
    for (int i = 0; i < count; ++i) {
        for (int b = 0; b < shares[i]; ++b) {
            value = (value << 1) | (i % 2 == 0 ? 1u : 0u);
        }
    }
    if (value == 0) {
        return 0;
    }
    if (total == 16) {
        value = value * 65536 + (value & 0xFFFF);
    } else if (total == 8) {
        value &= 0xFF;
        value = value | (value << 8) | (value << 16) | (value << 24);
    }
    *pattern = RotateLeft(value, shares[0] - ConvRoundDecimals(shares[0] / 2.0, 1));
    *bits = static_cast<DWORD>(total);
    *printPitch = 10;
    return 1;
}

int LineTypeConversionTable::WriteUserLineType(CFile& file, CJwHeader& header, int h) {
    uint16_t count = 0;
    double pitches[12] = {};
    if (m_userCount >= kUserLineTypes || !ConvReadHostLineType(h, &count, pitches)) {
        return 0;
    }
    if (count == 0 || count > kUserPitches) {
        // A JW user line type has at most 8 pitches: the file record has room for 10, but a
        // reader takes a type of 9 or 10 back as undefined, without its pattern.
        return 0;
    }
    const int k = ++m_userCount;
    AllocRow(k, count);
    for (int j = 0; j < count; ++j) {
        SetPitch(k, j, pitches[j]);
    }
    DWORD pattern = 0, bits = 0, pitch = 0, printPitch = 0;
    if (!EncodePattern(h, &pattern, &bits, &pitch, &printPitch)) {
        FreeRow(k);
        --m_userCount;
        return 0;
    }
    CExtrCmdDLL* app = ConvGetApp();
    app->SeekSxfLineTypePosition(file);
    file.Seek(16 * (k + 16), CFile::current);
    ConvWriteDword(file, pattern);
    ConvWriteDword(file, bits);
    ConvWriteDword(file, pitch);
    ConvWriteDword(file, printPitch);
    RewriteUserRecord(file, header, h, k);
    file.SeekToEnd();
    return 1;
}

// The name, segment count and pitches of JW line type 46 + k, after the names of 30 .. 45 + k.
void LineTypeConversionTable::RewriteUserRecord(CFile& file, const CJwHeader& header, int h, int k) const {
    ConvGetApp()->SeekSxfLineTypePosition(file);
    ULONGLONG skip = kRecordBlockBytes;
    for (int type = 30; type <= 45 + k; ++type) {
        skip += 1 + static_cast<ULONGLONG>(header.GetSxfLineTypeName(type).GetLength()) + 4 + 80;
    }
    file.Seek(static_cast<LONGLONG>(skip), CFile::current);
    char name[257] = {};
    uint8_t inUse = 0;
    const uint64_t drawing = HostGetCurrentDrawing();
    if (HostGetLineTypeName(drawing, static_cast<uint8_t>(h), &inUse, name) && inUse) {
        const int length = static_cast<int>(strnlen(name, 256));
        char field[kNameBytes + 1];
        std::memset(field, ' ', kNameBytes);
        std::memcpy(field, name, static_cast<size_t>(ConvShiftJisCut(name, length, kNameBytes)));
        field[kNameBytes] = 0;
        const uint8_t size = kNameBytes;
        file.Write(&size, 1);
        file.Write(field, kNameBytes);
    } else {
        uint8_t size = 0;
        file.Read(&size, 1);
        file.Seek(size, CFile::current);
    }
    ConvWriteDword(file, static_cast<DWORD>(GetRowCount(k)));
    for (int j = 0; j < kFilePitches; ++j) {
        ConvWriteDouble(file, j < GetRowCount(k) ? GetRowPitches(k)[j] : 0.0);
    }
}
