// The colour part of a file's pen conversion table: JW pen colours to host colour indexes on
// import (registering missing colours in the host drawing) and host colours to JW pen colours
// on export (giving user SXF colours to values the standard pens do not hold).
#pragma once

#include <afx.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CJwHeader;
class CExtrCmdDLL;

class ColorConversionTable {
public:
    static constexpr int kColorCount = 357;  // JW colours 0 .. 356
    static constexpr uint32_t kNotGiven = 0xFFFFFFFF;
    static constexpr uint16_t kNone = 0xFFFF;

    ColorConversionTable();

    void SetFormatFlag(int flag) { m_formatFlag = flag; }
    void BuildFromJw(const CJwHeader& header);
    void RegisterInHost(uint64_t drawing);
    void BuildFromHost(CJwHeader& header);

    // Import. Inline: asked for every element; a colour outside the table goes out of line.
    int GetHostColor(int jwColor) const {
        return jwColor >= 0 && jwColor < kColorCount ? m_map[jwColor] : HostColorOutside(jwColor);
    }
    int GetJwColor(int hostColor) const;  // export
    uint32_t GetValue(int jwColor) const { return jwColor >= 0 && jwColor < kColorCount ? m_values[jwColor] : 0; }

    uint16_t FindNearestHostColor(uint64_t drawing, uint32_t colour, int threshold) const;
    uint16_t FindJwColor(uint32_t colour, int threshold) const;
    static int ColorDistance(uint32_t a, uint32_t b);
    static void SetSxfStandardColors(uint32_t values[kColorCount], CJwHeader* header);

private:
    int HostColorOutside(int jwColor) const;
    uint16_t ColorForValue(uint32_t colour, int threshold, CJwHeader& header);
    void GiveJwColor(int jwColor, uint32_t colour, CJwHeader* header);
    uint16_t RegisterOne(uint64_t drawing, uint32_t colour, uint32_t background, uint16_t& count, int threshold);
    uint16_t NearestInCache(uint64_t drawing, uint32_t colour, int threshold);
    static bool ReadHostEntries(uint64_t drawing, std::vector<uint16_t>& order,
                                std::unordered_map<uint16_t, uint32_t>& entries);
    static uint16_t NearestAmong(const std::vector<uint16_t>& order,
                                 const std::unordered_map<uint16_t, uint32_t>& entries, uint32_t colour, int threshold);

    int m_formatFlag = 1;
    uint32_t m_values[kColorCount];
    uint16_t m_map[kColorCount];
    int m_nextUserColor = 117;
    // Export: the first JW colour (1 .. 8, then 101 upward) of each given value, so that the
    // exact search costs no scan.
    std::unordered_map<uint32_t, uint16_t> m_exact;
    // Import: the host index each pen colour value was given, and the host's in-use entries
    // read once when its table is full.
    std::unordered_map<uint32_t, uint16_t> m_registered;
    std::vector<uint16_t> m_hostOrder;
    std::unordered_map<uint16_t, uint32_t> m_hostEntries;
    bool m_hostEntriesRead = false;
};

// The threshold of the nearest-colour search from key RESEMBLECOLORTHRESHOLD of the section;
// an absent key (or one holding 0xFFFF) is written as "60" and used as 60.
int ConvReadColorThreshold(const char* section, const CString& iniPath);
