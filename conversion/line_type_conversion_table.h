// The line-type part of a file's pen conversion table, export side: host line types turned
// into JW line types, standard dash patterns recognised, and host line types Jw_cad does not
// know written as SXF user line types into the already written header, in place.
#pragma once

#include <afx.h>

#include <cstdint>
#include <vector>

class CJwHeader;

class LineTypeConversionTable {
public:
    static constexpr int kRowCount = 63;
    static constexpr int kUserLineTypes = 16;
    static constexpr int kNameBytes = 110;   // a user line type's name field in the file
    static constexpr int kFilePitches = 10;  // pitches a user line type's file record holds
    static constexpr int kUserPitches = 8;   // pitches a JW user line type has at most

    void SetFormatFlag(int flag) { m_formatFlag = flag; }

    void AllocRow(int row, int count);
    int GetRowCount(int row) const;
    void SetPitch(int row, int j, double value);
    const double* GetRowPitches(int row) const;
    void FreeRow(int row);
    void FreeRows();

    // Import.
    void BuildFromJw(const CJwHeader& header);
    // Inline: asked for every element. A type whose answer is settled (found or created before,
    // settled as solid, an SXF standard type, or always the auxiliary type) is answered here;
    // any other goes the whole way, which may ask the host.
    int GetHostLineType(int jwLineType) {
        const int t = jwLineType;
        if (t >= 0 && t < kRowCount && ((kAlwaysAuxiliary >> t) & 1) != 0) {
            m_map[t] = kAuxiliaryHostType;
            return kAuxiliaryHostType;
        }
        if (t >= 0 && t < kRowCount && ((kRuleDependent >> t) & 1) == 0 &&
            (m_map[t] != 0 || m_settled[t] || ((kSxfStandard >> t) & 1) != 0)) {
            return m_map[t];
        }
        return ResolveHostLineType(t);
    }
    void CreateHostLineType(int jwLineType);
    int MapSxfLineType(int jwLineType);
    void BuildRow(int jwLineType, const CJwHeader& header);
    static int NormalizePattern(DWORD in, DWORD* out);
    // Export.
    void BuildFromHost(CJwHeader& header);  // the JW line-type definitions of the header
    int GetJwLineType(CFile& file, CJwHeader& header, int hostLineType);
    int MatchStandardPattern(int hostLineType, int* jwLineType) const;
    int WriteUserLineType(CFile& file, CJwHeader& header, int hostLineType);
    int EncodePattern(int hostLineType, DWORD* pattern, DWORD* bits, DWORD* pitch, DWORD* printPitch) const;
    int GetUserCount() const { return m_userCount; }

private:
    // JW types 9 and 30 are always the host's auxiliary line type; 16 .. 19 follow the automatic
    // conversion rule; the SXF standard types 31 .. 46 are mapped when the table is built.
    static constexpr uint64_t kAlwaysAuxiliary = (uint64_t(1) << 9) | (uint64_t(1) << 30);
    static constexpr uint64_t kRuleDependent = uint64_t(0xF) << 16;
    static constexpr uint64_t kSxfStandard = uint64_t(0xFFFF) << 31;
    static constexpr uint8_t kAuxiliaryHostType = 15;

    int ResolveHostLineType(int jwLineType);
    int AutomaticLineType(CFile& file, CJwHeader& header, int h);
    static bool HasNoDashes(int h);
    void RewriteUserRecord(CFile& file, const CJwHeader& header, int h, int k) const;

    int m_formatFlag = 1;
    uint8_t m_map[kRowCount] = {};
    // Types whose host line type is settled as solid (0) for the run: the rules or the type
    // itself say so, so that asking the host again would give the same answer.
    bool m_settled[kRowCount] = {};
    std::vector<double> m_rows[kRowCount];
    // The names the file gives its SXF user line types (47 to 62), without the padding blanks.
    CString m_userNames[kRowCount];
    int m_userCount = 0;
};

// The first bytes of a Shift-JIS name that fit in `limit` bytes without splitting a character.
int ConvShiftJisCut(const char* text, int length, int limit);
