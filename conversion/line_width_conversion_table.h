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
    static constexpr int kMostJwWidth = 0xFFFF;  // an element's width, 1/100 mm in 16 bits

    LineWidthConversionTable();
    void SetFormatFlag(int flag);

    void BuildFromJw(const CJwHeader& header);
    // Inline: asked for every element whose width follows its pen. A kept answer is given here:
    // any width found, and a width of 0 worked out without the host. A 0 that the host's table
    // gave is worked out again at every call, which asks the host again as before.
    int GetHostWidth(int jwColor) {
        const int c = jwColor > 999 ? jwColor - 1000 : jwColor;
        if (c >= 0 && c < kColorCount && (m_hostWidths[c] != 0 || m_zeroKept[c])) {
            return m_hostWidths[c];
        }
        return ComputeAndKeep(c);
    }
    int FindHostWidth(int width);  // width in 1/100 mm

    void BuildFromHost(CJwHeader& header);
    int GetJwWidth(int jwColor, int hostWidth);  // 1/100 mm

private:
    struct HostWidth {
        int index;
        double width;
    };
    int ComputeAndKeep(int jwColor);
    // The width index of a pen; asked sets whether the host was asked on the way.
    int ComputeHostWidth(int jwColor, bool& asked);
    // Forgets the widths of 0 kept for pens whose width the header or the rules give.
    void ForgetKeptZeros();
    int NearestHostWidth(int width) const;
    bool ReadHostWidths(uint64_t drawing);

    int m_formatFlag = 1;
    uint8_t m_hostWidths[kColorCount];
    // Pens whose width index is 0 for the table as built: pen 0 and pens 9 .. 99 always, others
    // once worked out without asking the host.
    bool m_zeroKept[kColorCount];
    double m_widths[kColorCount];
    uint16_t m_recorded[16] = {};
    bool m_hostRead = false;
    uint16_t m_hostCount = 0;
    std::vector<HostWidth> m_hostEntries;     // in use, index 9 left out
    std::unordered_map<int, int> m_found;     // width in 1/100 mm -> host index
    std::unordered_map<int, int> m_jwWidths;  // host width index -> JW width, export
};
