// A file's pen conversion table: its colour, line-type and line-width parts, built once per
// file from the JW header on import or from the host drawing on export, then asked per element.
#pragma once

#include <afx.h>

#include <cstdint>

#include "conversion/color_conversion_table.h"
#include "conversion/line_type_conversion_table.h"
#include "conversion/line_width_conversion_table.h"

class CJwHeader;

class PenConversionTable {
public:
    void SetFormatFlag(int flag) { m_formatFlag = flag; }
    int GetFormatFlag() const { return m_formatFlag; }

    void BuildFromJw(const CJwHeader& header);
    void RegisterInHost(uint64_t drawing);
    void BuildFromHost(CJwHeader& header);

    // Import.
    int GetHostColor(int jwColor) const { return m_colors.GetHostColor(jwColor); }
    int GetHostLineType(int jwLineType) { return m_lineTypes.GetHostLineType(jwLineType); }
    int GetHostWidth(int jwColor) { return m_widths.GetHostWidth(jwColor); }
    int FindHostWidth(int width) { return m_widths.FindHostWidth(width); }
    // Export.
    int GetJwColor(int hostColor) const { return m_colors.GetJwColor(hostColor); }
    int GetJwLineType(CFile& file, CJwHeader& header, int hostLineType) {
        return m_lineTypes.GetJwLineType(file, header, hostLineType);
    }
    int GetJwWidth(int jwColor, int hostWidth) { return m_widths.GetJwWidth(jwColor, hostWidth); }

    ColorConversionTable& Colors() { return m_colors; }
    LineTypeConversionTable& LineTypes() { return m_lineTypes; }
    LineWidthConversionTable& Widths() { return m_widths; }

private:
    void CopyFormatFlag();

    int m_formatFlag = 1;
    ColorConversionTable m_colors;
    LineTypeConversionTable m_lineTypes;
    LineWidthConversionTable m_widths;
};
