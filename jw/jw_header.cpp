// The Jw_cad header's defaults, paper table and accessors with their quiet fallbacks.
#include "jw/jw_header.h"

#include "jw/jw_run_link.h"

#include <cmath>

// Keeps the header record consistent through range-checked access to its arrays. The setters that
// return int give 1 after storing and 0 when an index or value is refused, leaving the old value
// in place. Several setters keep only the low byte or low word and test that reduced value, not
// the full argument. The constructor and the paper choice both go through SetPaperSize, so code,
// width, height and host code change together. Pen colours have to be set before print pen
// colours, because the print setter looks at the pen colour stored at that moment.
IMPLEMENT_DYNCREATE(CJwHeader, CObject)

namespace {

// One row per paper code, the code being the index. Sizes are in millimetres, landscape.
struct PaperSize {
    double width;
    double height;
    int hostCode;
};

// JW paper codes 0 to 14; 5 to 7 are taken as 2 to 4.
constexpr PaperSize kPapers[15] = {
    {1189, 841, 16}, {841, 594, 17},  {594, 420, 18},   {420, 297, 19},    {297, 210, 20},
    {594, 420, 18},  {420, 297, 19},  {297, 210, 20},   {1682, 1189, 0},   {2378, 1682, 0},
    {3364, 2378, 0}, {4756, 3364, 0}, {10000, 7073, 0}, {50000, 35366, 0}, {100000, 70732, 0},
};

// The papers a written drawing may get, smallest first, with their JW codes.
constexpr int kChoiceCodes[12] = {4, 3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14};

constexpr DWORD kWhite = 0xFFFFFF;

// The higher bits are ignored: 0x0120 counts as 0x20, which is 32, and passes a test for 1 to 32.
// Callers must therefore store the masked byte, not the argument.
bool LowByteIn(DWORD value, DWORD low, DWORD high) {
    const DWORD b = value & 0xFF;
    return b >= low && b <= high;
}

}  // namespace

CJwHeader::CJwHeader() {
    // These two arrays and the text kinds have no initialisers in the class, so without this
    // constructor they would hold indeterminate values.
    for (int pen = 0; pen < kPenCount; ++pen) {
        m_printPenWidth[pen] = 18;
        m_printPenWidthMm[pen] = 0.18;
    }
    static constexpr TextKind kDefaultTextKinds[kTextKindCount] = {
        {2.0, 2.0, 0, 1},   {2.5, 2.5, 0, 1},   {3.0, 3.0, 0.5, 2}, {4.0, 4.0, 0.5, 2}, {5.0, 5.0, 0.5, 3},
        {6.0, 6.0, 1.0, 3}, {7.0, 7.0, 1.0, 4}, {8.0, 8.0, 1.0, 4}, {9.0, 9.0, 1.0, 5}, {10.0, 10.0, 1.0, 5},
    };
    for (int i = 0; i < kTextKindCount; ++i) m_textKinds[i] = kDefaultTextKinds[i];
    // Replaces the zero paper size with code 0, 1189 by 841.
    SetPaperSize(0);
}

CJwHeader::~CJwHeader() = default;

int CJwHeader::SetPaperSize(int code) {
    // Must come before the table lookup; a refused code leaves all four paper fields as they were.
    if (code < 0 || code > 14) return 0;
    m_paperCode = code;
    m_paperWidth = kPapers[code].width;
    m_paperHeight = kPapers[code].height;
    m_hostPaperCode = kPapers[code].hostCode;
    return 1;
}

void CJwHeader::ChoosePaper(double width, double height) {
    int i = 0;
    // Stops at 11 so that the last choice, code 14, is taken untested when nothing smaller holds
    // the drawing.
    while (i < 11) {
        const PaperSize& paper = kPapers[kChoiceCodes[i]];
        // Width and height are compared without turning the sheet. A drawing of 210 by 297 is too
        // high for code 4 (297 by 210) and gets code 3 (420 by 297). An exact fit is accepted.
        if (!(width > paper.width) && !(height > paper.height)) break;
        ++i;
    }
    SetPaperSize(kChoiceCodes[i]);
}

void CJwHeader::SetCodedSetting(int value, int extended, int flag) {
    m_codedValue = value;
    m_codedExtended = extended;
    m_codedExtendedFlag = flag;
}

DWORD CJwHeader::GetPenColor(int pen) const { return IsPen(pen) ? m_penColor[pen] : 0x00FF00; }

int CJwHeader::SetPenColor(int pen, DWORD colour) {
    if (!IsPen(pen)) return 0;
    m_penColor[pen] = colour;
    return 1;
}

DWORD CJwHeader::GetPenWidth(int pen) const { return IsPen(pen) ? (m_penWidth[pen] & 0xFF) : 0; }

int CJwHeader::SetPenWidth(int pen, DWORD width) {
    // A width such as 0x100 is refused, since its low byte is zero.
    if (!IsPen(pen) || (width & 0xFF) == 0) return 0;
    m_penWidth[pen] = width & 0xFF;
    return 1;
}

// A white print pen on a white pen prints black unless the drawing uses a white background.
int CJwHeader::SetPrintPenColor(int pen, DWORD colour) {
    if (!IsPen(pen)) return 0;
    CExtrCmdDLL* app = ConvGetApp();
    // Without an application object the background counts as not white, so white on white becomes
    // black.
    const bool whiteBackground = app != nullptr && app->GetIsWhiteBgUsed();
    // The whole DWORD is compared, so a colour with bits set above the low 24 is not taken as
    // white.
    const bool whiteOnWhite = m_penColor[pen] == kWhite && colour == kWhite;
    m_printPenColor[pen] = whiteOnWhite && !whiteBackground ? 0 : colour;
    return 1;
}

int CJwHeader::SetPrintPenWidth(int pen, DWORD width) {
    if (!IsPen(pen) || (width & 0xFFFF) == 0) return 0;
    m_printPenWidth[pen] = width & 0xFFFF;
    return 1;
}

int CJwHeader::SetPrintPenWidthMm(int pen, double width) {
    // Written as a negated comparison so that NaN is refused along with zero and negative widths.
    if (!IsPen(pen) || !(width > 0)) return 0;
    m_printPenWidthMm[pen] = width;
    return 1;
}

DWORD CJwHeader::GetLineTypePattern(int type) const { return IsLineType(type) ? m_linePattern[type] : 0; }

int CJwHeader::SetLineTypePattern(int type, DWORD pattern) {
    if (!IsLineType(type)) return 0;
    m_linePattern[type] = pattern;
    return 1;
}

int CJwHeader::SetLineTypeDotCount(int type, DWORD count) {
    if (!IsLineType(type) || !LowByteIn(count, 1, 32)) return 0;
    m_lineDotCount[type] = count & 0xFF;
    return 1;
}

// A bad line type gives 1 here, where the pattern getter gives 0.
DWORD CJwHeader::GetLineTypePitch(int type) const { return IsLineType(type) ? (m_linePitch[type] & 0xFF) : 1; }

int CJwHeader::SetLineTypePitch(int type, DWORD pitch) {
    if (!IsLineType(type) || !LowByteIn(pitch, 1, 16)) return 0;
    m_linePitch[type] = pitch & 0xFF;
    return 1;
}

int CJwHeader::SetLineTypePrintPitch(int type, DWORD pitch) {
    if (!IsLineType(type) || !LowByteIn(pitch, 1, 160)) return 0;
    m_linePrintPitch[type] = pitch & 0xFF;
    return 1;
}

int CJwHeader::SetRandomLineParam(int index, DWORD value) {
    if (index < 0 || index >= kRandomLineCount || !LowByteIn(value, 1, 16)) return 0;
    m_randomValue[index] = value & 0xFF;
    return 1;
}

int CJwHeader::SetRandomLinePrintParam(int index, DWORD value) {
    if (index < 0 || index >= kRandomLineCount || !LowByteIn(value, 1, 16)) return 0;
    m_randomPrintValue[index] = value & 0xFF;
    return 1;
}

CString CJwHeader::GetSxfColorName(int entry) const {
    return entry >= 0 && entry < kSxfPenCount ? m_sxfColorNames[entry] : CString();
}

int CJwHeader::SetSxfColorName(int entry, const CString& name) {
    if (entry < 0 || entry >= kSxfPenCount || name.IsEmpty()) return 0;
    m_sxfColorNames[entry] = name;
    return 1;
}

namespace {
// Line types 31 to 62 reach their SXF entry by their number minus 30; 30 itself is not reached.
bool IsSxfLineType(int type) { return type >= 31 && type <= 62; }
bool IsSxfEntry(int entry) { return entry >= 0 && entry < CJwHeader::kSxfLineTypeCount; }
}  // namespace

CString CJwHeader::GetSxfLineTypeName(int type) const {
    // The getters take a line type, the setters a table entry: a name stored with entry 1 is read
    // back with type 31, and type 62 reaches the last entry, 32.
    return IsSxfLineType(type) ? m_sxfLineTypes[type - 30].name : CString();
}

int CJwHeader::SetSxfLineTypeName(int entry, const CString& name) {
    if (!IsSxfEntry(entry) || name.IsEmpty()) return 0;
    m_sxfLineTypes[entry].name = name;
    return 1;
}

DWORD CJwHeader::GetSxfLineTypeSegmentCount(int type) const {
    return IsSxfLineType(type) ? DWORD(m_sxfLineTypes[type - 30].segmentCount) & 0xFFFF : 0;
}

int CJwHeader::SetSxfLineTypeSegmentCount(int entry, DWORD count) {
    const DWORD low = count & 0xFFFF;
    // Only these four counts are accepted, judged on the low word.
    if (!IsSxfEntry(entry) || !(low == 2 || low == 4 || low == 6 || low == 8)) return 0;
    m_sxfLineTypes[entry].segmentCount = int32_t(low);
    return 1;
}

double CJwHeader::GetSxfLineTypePitch(int type, int pitch) const {
    if (!IsSxfLineType(type) || pitch < 0 || pitch >= kSxfPitchCount) return 0;
    return m_sxfLineTypes[type - 30].pitches[pitch];
}

int CJwHeader::SetSxfLineTypePitch(int entry, int pitch, double value) {
    if (!IsSxfEntry(entry) || pitch < 0 || pitch >= kSxfPitchCount) return 0;
    // Both limits are allowed; NaN fails the test and is refused.
    if (!(value >= 0 && value <= 1000)) return 0;
    m_sxfLineTypes[entry].pitches[pitch] = value;
    return 1;
}

int CJwHeader::SetWriteGroup(int group) {
    // Masking turns -1 into 65535, which is refused, while 0x10003 becomes group 3.
    const int low = group & 0xFFFF;
    if (low > 15) return 0;
    m_writeGroup = low;
    return 1;
}

// A bad group reads group 0 instead of giving a fixed value, as do the state and protect getters
// below.
int CJwHeader::GetWriteLayer(int group) const { return m_groups[IsGroup(group) ? group : 0].writeLayer; }

int CJwHeader::SetWriteLayer(int group, int layer) {
    if (!IsGroup(group)) return 0;
    m_groups[group].writeLayer = layer & 0xFFFF;
    return 1;
}

int CJwHeader::GetGroupState(int group) const { return m_groups[IsGroup(group) ? group : 0].state; }

int CJwHeader::SetGroupState(int group, int state) {
    if (!IsGroup(group)) return 0;
    m_groups[group].state = state & 0xFFFF;
    return 1;
}

int CJwHeader::GetGroupProtect(int group) const { return m_groups[IsGroup(group) ? group : 0].protect; }

int CJwHeader::SetGroupProtect(int group, int protect) {
    if (!IsGroup(group)) return 0;
    m_groups[group].protect = protect & 0xFFFF;
    return 1;
}

double CJwHeader::GetGroupScale(int group) const { return IsGroup(group) ? m_groups[group].scale : 1.0; }

int CJwHeader::SetGroupScale(int group, double scale) {
    // Zero must stay out because the host drawing scale is 1 divided by the scale of group 0.
    if (!IsGroup(group) || !(scale > 0)) return 0;
    m_groups[group].scale = scale;
    return 1;
}

CString CJwHeader::GetGroupName(int group) const { return IsGroup(group) ? m_groups[group].name : CString(); }

int CJwHeader::SetGroupName(int group, LPCSTR name) {
    // Null is refused, but an empty string is accepted and clears the name, unlike the SXF names.
    if (!IsGroup(group) || name == nullptr) return 0;
    m_groups[group].name = name;
    return 1;
}

int CJwHeader::SetLayerState(int group, int layer, int state) {
    // Both indexes need checking because the layers lie in one flat array: group 0 with layer 16
    // would land on index 16, which is layer 0 of group 1.
    if (!IsLayer(group, layer)) return 0;
    Layer(group, layer).state = state & 0xFFFF;
    return 1;
}

int CJwHeader::SetLayerProtect(int group, int layer, int protect) {
    if (!IsLayer(group, layer)) return 0;
    Layer(group, layer).protect = protect & 0xFFFF;
    return 1;
}

CString CJwHeader::GetLayerName(int group, int layer) const {
    return IsLayer(group, layer) ? Layer(group, layer).name : CString();
}

int CJwHeader::SetLayerName(int group, int layer, LPCSTR name) {
    if (!IsLayer(group, layer) || name == nullptr) return 0;
    Layer(group, layer).name = name;
    return 1;
}
