// The line-width part of a file's pen conversion table: JW pen widths to host line-width
// indexes on import, and the JW widths of the written pens and elements on export. The host's
// width table is read once per table and every answer is kept, so a lookup costs no message.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class CJwHeader;

class LineWidthConversionTable {
public:
    static constexpr int kColorCount = 357;

    LineWidthConversionTable();
    void SetFormatFlag(int flag) { m_formatFlag = flag; }

    void BuildFromJw(const CJwHeader& header);
    int GetHostWidth(int jwColor);
    int FindHostWidth(int width);  // width in 1/100 mm

    void BuildFromHost(CJwHeader& header);
    int GetJwWidth(int jwColor, int hostWidth);  // 1/100 mm

private:
    struct HostWidth {
        int index;
        double width;
    };
    int ComputeHostWidth(int jwColor);
    int NearestHostWidth(int width) const;
    bool ReadHostWidths(uint64_t drawing);

    int m_formatFlag = 1;
    uint8_t m_hostWidths[kColorCount];
    double m_widths[kColorCount];
    uint16_t m_recorded[16] = {};
    bool m_hostRead = false;
    uint16_t m_hostCount = 0;
    std::vector<HostWidth> m_hostEntries;     // in use, index 9 left out
    std::unordered_map<int, int> m_found;     // width in 1/100 mm -> host index
    std::unordered_map<int, int> m_jwWidths;  // host width index -> JW width, export
};
