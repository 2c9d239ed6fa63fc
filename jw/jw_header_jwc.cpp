// The JWC header: a fixed layout of texts, comma lists, the point table, text kinds, group scales
// and flag tables, read once; the paper and the JWC unit come from its first list.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "jw/custom_archive.h"
#include "jw/jw_header.h"
#include "jw/jw_layer.h"
#include "jw/jw_run_link.h"

namespace {

constexpr char kJwcSignature[] = "jw_cad(c)data";
constexpr size_t kJwcSignatureLength = sizeof kJwcSignature - 1;
constexpr int kMemoBytes = 64;
constexpr int kTextBytes = 96;
constexpr int kListBytes = 200;
constexpr int kPaperItem = 11;
constexpr int kUnitItem = 30;
constexpr double kDefaultUnitDivisor = 518;

bool JwcSignatureMatches(const BYTE* block) {
    for (size_t i = 0; i < kJwcSignatureLength; ++i) {
        const BYTE b = block[i];
        const BYTE lower = b >= 'A' && b <= 'Z' ? BYTE(b - 'A' + 'a') : b;
        if (lower != BYTE(kJwcSignature[i])) return false;
    }
    return true;
}

// A text of fixed width: up to its first zero byte, at most the width.
CString ReadFixedText(CCustomArchive& archive, int width) {
    BYTE bytes[kListBytes] = {};
    archive.RequireRemaining(UINT(width));
    archive.Read(bytes, UINT(width));
    return CString(reinterpret_cast<const char*>(bytes),
                   int(strnlen(reinterpret_cast<const char*>(bytes), size_t(width))));
}

// The items of a comma list that are not empty, in order.
std::vector<CString> SplitCommaList(const CString& text) {
    std::vector<CString> items;
    int start = 0;
    for (;;) {
        const int comma = text.Find(',', start);
        const CString item = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
        if (!item.IsEmpty()) items.push_back(item);
        if (comma < 0) return items;
        start = comma + 1;
    }
}

template <class Value, int N>
void ReadBytes(CCustomArchive& archive, Value (&values)[N]) {
    for (Value& value : values) {
        BYTE b = 0;
        archive >> b;
        value = b;
    }
}

}  // namespace

int CJwHeader::JwcItemInt(const std::vector<CString>& list, size_t i) {
    if (i >= list.size()) return 0;
    const long value = std::strtol(list[i], nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int(value);
}

CString CJwHeader::GetJwcTextBlockItem(int i) const {
    if (i < 0 || i > 1 || size_t(i) >= m_jwcThirdList.size()) return CString();
    return m_jwcThirdList[size_t(i)];
}

GeoPoint CJwHeader::GetJwcTablePoint(int i) const {
    if (!IsJwcTablePoint(i)) return {0, 0};
    return {m_jwcPointX[i], m_jwcPointY[i]};
}

int CJwHeader::ReadJwc(CCustomArchive& archive) {
    if (archive.IsStoring()) return 0;
    archive.RequireRemaining(sizeof m_jwcIdentification);
    archive.Read(m_jwcIdentification, sizeof m_jwcIdentification);
    if (!JwcSignatureMatches(m_jwcIdentification)) {
        JwReportError(ConversionErrorCode::BadHeader);
        return 0;
    }
    m_jwcIdentification[39] = 0;
    m_formatFlag = 0;
    m_memo = ReadFixedText(archive, kMemoBytes);
    m_jwcText = ReadFixedText(archive, kTextBytes);
    m_jwcFirstList = SplitCommaList(ReadFixedText(archive, kListBytes));
    SetPaperFromJwc();
    m_jwcSecondList = SplitCommaList(ReadFixedText(archive, kListBytes));
    m_jwcThirdList = SplitCommaList(ReadFixedText(archive, kListBytes));
    ReadJwcTables(archive);
    return 1;
}

namespace {

// A group scale the host takes. A JWC file leaves the scale of a group it does not use at 0, which
// stands for 1:1 and is taken as 1 without a word, in both forms. A float scale that is not
// finite, a negative one and one whose host scale no drawing holds (1e30) are reported (204) and
// taken as 1. Words of 1 to 65535 always give held scales.
double HeldJwcScale(int group, double scale, double sheetScale) {
    if (scale == 0) return 1.0;
    if (JwHeldGroupScale(group, scale, sheetScale)) return scale;
    JwReportError(ConversionErrorCode::BadLayer);
    return 1.0;
}

}  // namespace

void CJwHeader::ReadJwcTables(CCustomArchive& archive) {
    for (double* table : {m_jwcPointX, m_jwcPointY}) {
        for (int i = 0; i < kJwcTablePointCount; ++i) {
            float value = 0;
            archive >> value;
            table[i] = value;
        }
    }
    ReadBytes(archive, m_jwcPointLayers);
    for (WORD JwcTextKind::*field :
         {&JwcTextKind::colour, &JwcTextKind::width, &JwcTextKind::height, &JwcTextKind::spacing}) {
        for (JwcTextKind& kind : m_jwcTextKinds) archive >> kind.*field;
    }
    for (int g = 0; g < kGroupCount; ++g) {
        if (IsJwcFloatScale()) {
            float scale = 0;
            archive >> scale;
            m_jwcScaleFloat[g] = HeldJwcScale(g, scale, m_jwcScaleFloat[0]);
        } else {
            WORD scale = 0;
            archive >> scale;
            m_jwcScaleWord[g] = HeldJwcScale(g, scale, m_jwcScaleWord[0]);
        }
    }
    ReadBytes(archive, m_jwcGroupSecond);
    ReadBytes(archive, m_jwcLayerSecond);
    ReadBytes(archive, m_jwcGroupShown);
    ReadBytes(archive, m_jwcLayerShown);
    ReadBytes(archive, m_jwcGroupWriteLayer);
}

int CJwHeader::SetPaperFromJwc() {
    if (m_jwcFirstList.size() <= size_t(kPaperItem)) return 0;
    const int code = JwcItemInt(m_jwcFirstList, kPaperItem);
    if (code < 0 || code > 14 || (code >= 5 && code <= 7)) return 0;
    SetPaperSize(code);
    double divisor = kDefaultUnitDivisor;
    if (m_jwcFirstList.size() > size_t(kUnitItem)) {
        const double item = std::strtod(m_jwcFirstList[kUnitItem], nullptr);
        if (item > 0 && std::isfinite(item)) divisor = item;
    }
    m_jwcUnit = m_paperWidth / divisor;
    return 1;
}
