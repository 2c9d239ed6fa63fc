// CJwHeader: the header of one Jw_cad drawing as a JWW file carries it: memo, paper, layer
// groups and layers with their names, pens, line types, SXF pens and line types, text kinds and
// the settings kept as read. It reads the signature, version and header of a JWW file and writes
// them (always version 700), and reads the fixed-layout header of a JWC file with its comma lists,
// point table and flag tables; the accessors fall back quietly for an index out of range.
#pragma once

#include <afx.h>

#include <cstdint>
#include <vector>

#include "geometry/geo_records.h"

class CCustomArchive;

class CJwHeader : public CObject {
    DECLARE_DYNCREATE(CJwHeader)
public:
    static constexpr int kGroupCount = 16;
    static constexpr int kLayersPerGroup = 16;
    static constexpr int kPenCount = 357;         // pens 0 to 356
    static constexpr int kLineTypeCount = 63;     // line types 0 to 62
    static constexpr int kRandomLineCount = 5;    // line types 11 to 15
    static constexpr int kSxfPenCount = 257;      // pens 100 to 356
    static constexpr int kSxfLineTypeCount = 33;  // line types 30 to 62
    static constexpr int kSxfPitchCount = 10;
    static constexpr int kTextKindCount = 10;

    CJwHeader();
    ~CJwHeader() override;

    // Signature, version and header of a JWW file: 1, or 0 after reporting 103 (signature,
    // paper code) or 104 (version). A short file raises the archive's end-of-file exception.
    int ReadJww(CCustomArchive& archive);
    // The fixed-layout JWC header: 1, or 0 after reporting 103 (signature). A short file raises
    // the archive's end-of-file exception.
    int ReadJwc(CCustomArchive& archive);
    // The paper and the JWC unit from the paper code and the unit divisor of the first list;
    // 1 when a paper was set, 0 when the code is missing or refused (nothing changes then).
    int SetPaperFromJwc();
    // Import: reads the header of the header's format and creates the new host drawing with its
    // paper and scale; the drawing's handle, or 0 when the header is refused, a stop is
    // requested, the archive stores or the host gives no drawing.
    uint64_t Read(CCustomArchive& archive);
    // The new host drawing and its window, from the header; its handle, or 0.
    uint64_t CreateHostDrawing();
    // Activates the view that shows a drawing: in the active frame, and with onlyActiveFrame 0
    // in any other frame too. 1 when a view was activated.
    static int ActivateDrawingWindow(uint64_t drawing, int onlyActiveFrame);
    // The host drawing scale of this header: 1 over the scale of layer group 0.
    double GetHostDrawingScale() const;

    // Signature, version 700 and the header for the current host drawing, on paper chosen for
    // its size; 1, or 0 without a file or a current drawing (nothing written, nothing reported).
    int WriteJww(CFile* file);
    // Signature, version 700 and the header as it stands. The position of the SXF line-type
    // block is remembered here and handed to the application object.
    void WriteJwwHeader(CFile& file);
    // The paper for a drawing of this size in millimetres: the smallest of A4 to A0 and the
    // larger sizes that holds it, the largest when none does.
    void ChoosePaper(double width, double height);
    // 1 and the paper's size and host paper code, or 0 for a code outside 0 to 14.
    int SetPaperSize(int code);

    int GetFormatFlag() const { return m_formatFlag; }
    void SetFormatFlag(int flag) { m_formatFlag = flag; }
    int GetVersion() const { return m_version; }
    const CString& GetMemo() const { return m_memo; }
    void SetMemo(const CString& memo) { m_memo = memo; }
    int GetPaperCode() const { return m_paperCode; }
    int GetHostPaperCode() const { return m_hostPaperCode; }
    double GetPaperWidth() const { return m_paperWidth; }
    double GetPaperHeight() const { return m_paperHeight; }
    ULONGLONG GetSxfLineTypePosition() const { return m_sxfLineTypePosition; }

    // The coded setting: value, extended value and extended flag.
    int GetCodedValue() const { return m_codedValue; }
    int GetCodedExtended() const { return m_codedExtended; }
    int GetCodedExtendedFlag() const { return m_codedExtendedFlag; }
    void SetCodedSetting(int value, int extended, int flag);
    // The mode value: value and mode (300 or 600).
    int GetModeValue() const { return m_modeValue; }
    int GetMode() const { return m_mode; }
    void SetModeValue(int value, int mode) {
        m_modeValue = value;
        m_mode = mode;
    }
    double GetHalfValue() const { return m_halfValue; }
    void SetHalfValue(double value) { m_halfValue = value; }
    double GetHundredth(int i) const { return i >= 0 && i < 3 ? m_hundredths[i] : 0; }
    void SetHundredth(int i, double value) {
        if (i >= 0 && i < 3) m_hundredths[i] = value;
    }

    DWORD GetPenColor(int pen) const;
    int SetPenColor(int pen, DWORD colour);
    DWORD GetPenWidth(int pen) const;
    int SetPenWidth(int pen, DWORD width);
    DWORD GetPrintPenColor(int pen) const { return IsPen(pen) ? m_printPenColor[pen] : 0; }
    int SetPrintPenColor(int pen, DWORD colour);
    DWORD GetPrintPenWidth(int pen) const { return IsPen(pen) ? m_printPenWidth[pen] : 0; }
    int SetPrintPenWidth(int pen, DWORD width);
    double GetPrintPenWidthMm(int pen) const { return IsPen(pen) ? m_printPenWidthMm[pen] : 0; }
    int SetPrintPenWidthMm(int pen, double width);

    DWORD GetLineTypePattern(int type) const;
    int SetLineTypePattern(int type, DWORD pattern);
    DWORD GetLineTypeDotCount(int type) const { return IsLineType(type) ? m_lineDotCount[type] : 0; }
    int SetLineTypeDotCount(int type, DWORD count);
    DWORD GetLineTypePitch(int type) const;
    int SetLineTypePitch(int type, DWORD pitch);
    DWORD GetLineTypePrintPitch(int type) const { return IsLineType(type) ? m_linePrintPitch[type] : 0; }
    int SetLineTypePrintPitch(int type, DWORD pitch);
    int SetRandomLineParam(int index, DWORD value);
    int SetRandomLinePrintParam(int index, DWORD value);

    CString GetSxfColorName(int entry) const;
    int SetSxfColorName(int entry, const CString& name);
    CString GetSxfLineTypeName(int type) const;
    int SetSxfLineTypeName(int entry, const CString& name);
    DWORD GetSxfLineTypeSegmentCount(int type) const;
    int SetSxfLineTypeSegmentCount(int entry, DWORD count);
    double GetSxfLineTypePitch(int type, int pitch) const;
    int SetSxfLineTypePitch(int entry, int pitch, double value);

    int GetWriteGroup() const { return m_writeGroup; }
    int SetWriteGroup(int group);
    int GetWriteLayer(int group) const;
    int SetWriteLayer(int group, int layer);
    int GetGroupState(int group) const;
    int SetGroupState(int group, int state);
    int GetGroupProtect(int group) const;
    int SetGroupProtect(int group, int protect);
    double GetGroupScale(int group) const;
    int SetGroupScale(int group, double scale);
    CString GetGroupName(int group) const;
    int SetGroupName(int group, LPCSTR name);
    // Inline: the import reads the 256 layers' states and protect values of every file.
    int GetLayerState(int group, int layer) const {
        return IsLayer(group, layer) ? Layer(group, layer).state : Layer(0, 0).state;
    }
    int SetLayerState(int group, int layer, int state);
    int GetLayerProtect(int group, int layer) const {
        return IsLayer(group, layer) ? Layer(group, layer).protect : Layer(0, 0).protect;
    }
    int SetLayerProtect(int group, int layer, int protect);
    CString GetLayerName(int group, int layer) const;
    int SetLayerName(int group, int layer, LPCSTR name);

    double GetTextKindWidth(int kind) const { return IsTextKind(kind) ? m_textKinds[kind].width : 0; }
    double GetTextKindHeight(int kind) const { return IsTextKind(kind) ? m_textKinds[kind].height : 0; }
    double GetTextKindSpacing(int kind) const { return IsTextKind(kind) ? m_textKinds[kind].spacing : 0; }
    int GetTextKindColor(int kind) const { return IsTextKind(kind) ? m_textKinds[kind].colour : 0; }

    // JWC header: the items of the comma lists, the point table, text kinds, group scales and the
    // flag tables. Indexes out of range give the fallback quietly.
    static constexpr int kJwcTextKindCount = 11;
    static constexpr int kJwcTablePointCount = 101;
    static constexpr int kJwcLayerCount = kGroupCount * kLayersPerGroup;
    int GetJwcLineCount() const { return JwcItemInt(m_jwcFirstList, 0); }
    int GetJwcArcCount() const { return JwcItemInt(m_jwcFirstList, 1); }
    int GetJwcTextCount() const { return JwcItemInt(m_jwcFirstList, 2); }
    int GetJwcPointCount() const { return JwcItemInt(m_jwcFirstList, 3); }
    int GetJwcTablePointCount() const { return JwcItemInt(m_jwcFirstList, 4); }
    bool HasJwcPointCounts() const { return m_jwcFirstList.size() > 3; }
    int GetJwcCurrentLayer() const { return JwcItemInt(m_jwcFirstList, 10); }
    int GetJwcFirstListSize() const { return int(m_jwcFirstList.size()); }
    int GetJwcThirdListSize() const { return int(m_jwcThirdList.size()); }
    CString GetJwcTextBlockItem(int i) const;
    int GetJwcTextKindColor(int kind) const { return IsJwcTextKind(kind) ? m_jwcTextKinds[kind].colour : 1; }
    double GetJwcTextKindWidth(int kind) const { return IsJwcTextKind(kind) ? m_jwcTextKinds[kind].width * 0.1 : 2.0; }
    double GetJwcTextKindHeight(int kind) const {
        return IsJwcTextKind(kind) ? m_jwcTextKinds[kind].height * 0.1 : 2.0;
    }
    double GetJwcTextKindSpacing(int kind) const {
        return IsJwcTextKind(kind) ? m_jwcTextKinds[kind].spacing * 0.1 : 0;
    }
    GeoPoint GetJwcTablePoint(int i) const;
    int GetJwcTablePointLayer(int i) const { return IsJwcTablePoint(i) ? m_jwcPointLayers[i] : 0; }
    double GetJwcGroupScaleFloat(int group) const { return IsGroup(group) ? m_jwcScaleFloat[group] : 1.0; }
    double GetJwcGroupScaleWord(int group) const { return IsGroup(group) ? m_jwcScaleWord[group] : 1.0; }
    int GetJwcGroupSecondFlag(int group) const { return IsGroup(group) ? m_jwcGroupSecond[group] : 0; }
    int GetJwcGroupShownFlag(int group) const { return IsGroup(group) ? m_jwcGroupShown[group] : 0; }
    int GetJwcGroupWriteLayer(int group) const { return IsGroup(group) ? m_jwcGroupWriteLayer[group] : 0; }
    int GetJwcLayerSecondFlag(int layer) const { return IsJwcLayer(layer) ? m_jwcLayerSecond[layer] : 0; }
    int GetJwcLayerShownFlag(int layer) const { return IsJwcLayer(layer) ? m_jwcLayerShown[layer] : 0; }
    bool IsJwcFloatScale() const { return m_jwcIdentification[kJwcScaleMarkerAt] == 'f'; }
    // The JWC unit s: a JWC coordinate times s is millimetres on the paper.
    double GetJwcUnit() const { return m_jwcUnit; }
    // The identification block as kept: its byte 39 is 0.
    const BYTE* GetJwcIdentification() const { return m_jwcIdentification; }
    const CString& GetJwcText() const { return m_jwcText; }
    const std::vector<CString>& GetJwcSecondList() const { return m_jwcSecondList; }

private:
    static constexpr int kJwcScaleMarkerAt = 22;
    struct JwcTextKind {
        WORD colour = 0;
        WORD width = 10;
        WORD height = 10;
        WORD spacing = 0;
    };
    static int JwcItemInt(const std::vector<CString>& list, size_t i);
    static bool IsJwcTextKind(int kind) { return kind >= 0 && kind < kJwcTextKindCount; }
    static bool IsJwcTablePoint(int i) { return i >= 0 && i < kJwcTablePointCount; }
    static bool IsJwcLayer(int layer) { return layer >= 0 && layer < kJwcLayerCount; }
    void ReadJwcTables(CCustomArchive& archive);

    struct GroupRecord {
        int32_t state = 2;
        int32_t writeLayer = 0;
        double scale = 1.0;
        int32_t protect = 0;
        CString name;
    };
    struct LayerRecord {
        int32_t state = 2;
        int32_t protect = 0;
        CString name;
    };
    struct ValueRecord {
        double values[3] = {1.0, 0, 0};
        int32_t flag = -1;
    };
    struct SxfLineType {
        CString name;
        int32_t segmentCount = 0;
        double pitches[kSxfPitchCount] = {};
    };
    struct TextKind {
        double width;
        double height;
        double spacing;
        int32_t colour;
    };
    class FieldReader;
    class FieldWriter;

    static bool IsPen(int pen) { return pen >= 0 && pen < kPenCount; }
    static bool IsLineType(int type) { return type >= 0 && type < kLineTypeCount; }
    static bool IsGroup(int group) { return group >= 0 && group < kGroupCount; }
    static bool IsLayer(int group, int layer) { return IsGroup(group) && layer >= 0 && layer < kLayersPerGroup; }
    static bool IsTextKind(int kind) { return kind >= 0 && kind < kTextKindCount; }
    LayerRecord& Layer(int group, int layer) { return m_layers[group * kLayersPerGroup + layer]; }
    const LayerRecord& Layer(int group, int layer) const { return m_layers[group * kLayersPerGroup + layer]; }

    // The header from the write group (after memo and paper code) to its last field, in file
    // order, for reading and writing alike.
    template <class Fields>
    void TransferFields(Fields& io);
    template <class Fields>
    void TransferGroupsAndLayers(Fields& io);
    template <class Fields>
    void TransferViewSettings(Fields& io);
    template <class Fields>
    void TransferPensAndLineTypes(Fields& io);
    template <class Fields>
    void TransferModeSettings(Fields& io);
    template <class Fields>
    void TransferSxfTables(Fields& io);
    template <class Fields>
    void TransferTextKinds(Fields& io);
    void DecodeCodedSetting(int32_t raw);
    int64_t EncodeCodedSetting() const;
    bool DecodeModeValue(int32_t raw);  // false for a value that could not be written back
    int64_t EncodeModeValue() const;

    int m_formatFlag = 1;
    BYTE m_signature[8] = {};
    int m_version = 700;
    CString m_memo;
    int m_paperCode = 0;
    int m_hostPaperCode = 0;
    double m_paperWidth = 0;
    double m_paperHeight = 0;
    ULONGLONG m_sxfLineTypePosition = 0;

    int32_t m_writeGroup = 0;
    GroupRecord m_groups[kGroupCount];
    LayerRecord m_layers[kGroupCount * kLayersPerGroup];

    // Settings whose meaning is Jw_cad's own: kept as read and written back, in file order.
    int32_t m_settings[5] = {};
    int m_codedValue = 100;
    int m_codedExtended = 100;
    int m_codedExtendedFlag = 1;
    double m_viewValues[3] = {0, 0, 1.0};
    int32_t m_viewFlags[2] = {};
    double m_markSizes[5] = {5.0, 9.0, 9.0, 0, 0};
    // The shadow study's measuring height, then its latitude: Jw_cad's drawings hold 36 degrees.
    double m_shadowHeight = 0;
    double m_shadowLatitude = 36.0;
    int32_t m_gridFlag = 0;
    double m_gridSpacing = 10.0;
    double m_secondSpacing = 10.0;
    double m_halfValue = 15.0;
    int32_t m_matrixFlag = 0;
    double m_matrix[6] = {1.0, 0, 0, 1.0, 0, 0};
    ValueRecord m_valueRecords[8];
    double m_extraValue = 0;
    int32_t m_extraFlag = 0;
    double m_factors[10] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    double m_factorExtra = 0;

    DWORD m_penColor[kPenCount] = {};
    DWORD m_penWidth[kPenCount] = {};
    DWORD m_printPenColor[kPenCount] = {};
    DWORD m_printPenWidth[kPenCount];
    double m_printPenWidthMm[kPenCount];
    DWORD m_linePattern[kLineTypeCount] = {};
    DWORD m_lineDotCount[kLineTypeCount] = {};
    DWORD m_linePitch[kLineTypeCount] = {};
    DWORD m_linePrintPitch[kLineTypeCount] = {};
    DWORD m_randomValue[kRandomLineCount] = {1, 1, 1, 1, 1};
    DWORD m_randomPrintValue[kRandomLineCount] = {1, 1, 1, 1, 1};

    int32_t m_displayFlags[10] = {};
    int m_modeValue = 0;
    int m_mode = 300;
    int32_t m_printFlags[2] = {};
    double m_hundredths[3] = {};
    double m_printValues[5] = {};
    double m_printScales[4] = {1.0, 1.0, 1.0, 1.0};
    int32_t m_printOptions[2] = {};

    CString m_sxfColorNames[kSxfPenCount];
    SxfLineType m_sxfLineTypes[kSxfLineTypeCount];
    TextKind m_textKinds[kTextKindCount];

    double m_tailValues[3] = {1.0, 1.0, 0};
    int32_t m_tailFlags[2] = {};
    double m_tailPair[2] = {};
    int32_t m_tailFlag = 0;
    double m_tailTriple1[3] = {};
    double m_tailTriple2[3] = {};

    // JWC header.
    BYTE m_jwcIdentification[40] = {};
    CString m_jwcText;
    std::vector<CString> m_jwcFirstList;
    std::vector<CString> m_jwcSecondList;
    std::vector<CString> m_jwcThirdList;
    double m_jwcUnit = 1.0;
    double m_jwcPointX[kJwcTablePointCount] = {};
    double m_jwcPointY[kJwcTablePointCount] = {};
    BYTE m_jwcPointLayers[kJwcTablePointCount] = {};
    JwcTextKind m_jwcTextKinds[kJwcTextKindCount];
    double m_jwcScaleFloat[kGroupCount] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                                           1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    double m_jwcScaleWord[kGroupCount] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                                          1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    BYTE m_jwcGroupSecond[kGroupCount] = {};
    BYTE m_jwcLayerSecond[kJwcLayerCount] = {};
    BYTE m_jwcGroupShown[kGroupCount] = {};
    BYTE m_jwcLayerShown[kJwcLayerCount] = {};
    BYTE m_jwcGroupWriteLayer[kGroupCount] = {};
};
