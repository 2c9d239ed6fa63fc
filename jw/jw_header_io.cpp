// Reading and writing the JWW signature, version and header. One walk over the header's fields
// in file order serves both directions; the reader applies the version gates and decodings.
#include "jw/jw_header.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_layer.h"
#include "jw/jw_run_link.h"

#include "host/host_command_state.h"
#include "host/host_drawing_blocks.h"
#include "host/host_drawings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <type_traits>

namespace {

constexpr char kSignature[] = "JwwData.";
constexpr int kOldestVersion = 230;         // accepted alone
constexpr int kFirstVersion = 300;          // then every version from here
constexpr int kVersionFullSettings = 300;   // eight value records and the later settings
constexpr int kVersionExtendedCodes = 600;  // coded setting and mode value in their new forms
constexpr int kVersionSxfTables = 420;      // SXF pens and line types

bool IsAcceptedVersion(DWORD version) {
    return version == kOldestVersion || (version >= kFirstVersion && version <= kJwCurrentVersion);
}

bool SignatureMatches(const BYTE* bytes) {
    for (int i = 0; i < 7; ++i) {
        const int a = bytes[i] >= 'A' && bytes[i] <= 'Z' ? bytes[i] + 32 : bytes[i];
        const int b = kSignature[i] >= 'A' && kSignature[i] <= 'Z' ? kSignature[i] + 32 : kSignature[i];
        if (a != b) return false;
    }
    return true;
}

// A value times 100, truncated, as the DWORD that carries it; a value out of range gives 0.
DWORD HundredthsOf(double value) {
    const double scaled = std::trunc(value * 100);
    if (!(scaled > -2147483649.0 && scaled < 4294967296.0)) return 0;
    return scaled < 0 ? DWORD(int32_t(scaled)) : DWORD(scaled);
}

}  // namespace

// Header fields from a loading archive; skipped fields are read and dropped.
class CJwHeader::FieldReader {
public:
    static constexpr bool kLoading = true;
    FieldReader(CCustomArchive& archive, int version) : m_archive(archive), m_version(version) {}
    int Version() const { return m_version; }
    void Value(int32_t& v) {
        LONG raw = 0;
        m_archive >> raw;
        v = raw;
    }
    void Value(DWORD& v) { m_archive >> v; }
    void Value(double& v) { m_archive >> v; }
    void Value(CString& text) { m_archive.ReadString(text); }
    // Fixed-width fields that follow one another, checked and taken at once.
    template <class... T>
    void Fields(T&... values) {
        m_archive.ReadFields(values...);
    }
    template <class T, size_t N>
    void Values(T (&values)[N]) {
        if constexpr (std::is_arithmetic_v<T>) {
            m_archive.ReadFieldArray(values, N);
        } else {
            for (T& v : values) Value(v);
        }
    }
    void SkipDwords(int n) { Skip<DWORD>(n); }
    void SkipDoubles(int n) { Skip<double>(n); }
    void MarkSxfBlock(ULONGLONG&) {}
    // A field whose value the header could not write back: the header is damaged.
    void Refuse() { m_refused = true; }
    bool Refused() const { return m_refused; }

private:
    template <class T>
    void Skip(int n) {
        T dropped[16];
        for (; n > 0; n -= 16) m_archive.ReadFieldArray(dropped, size_t(std::min(n, 16)));
    }

    CCustomArchive& m_archive;
    int m_version;
    bool m_refused = false;
};

// Header fields to the output file; skipped fields are written as zeros.
class CJwHeader::FieldWriter {
public:
    static constexpr bool kLoading = false;
    explicit FieldWriter(CFile& file) : m_file(file) {}
    int Version() const { return kJwCurrentVersion; }
    void Value(int32_t& v) { JwWriteLong(m_file, v); }
    void Value(DWORD& v) { JwWriteDword(m_file, v); }
    void Value(double& v) { JwWriteDouble(m_file, v); }
    void Value(CString& text) { JwWriteString(m_file, text); }
    template <class... T>
    void Fields(T&... values) {
        (Value(values), ...);
    }
    template <class T, size_t N>
    void Values(T (&values)[N]) {
        for (T& v : values) Value(v);
    }
    void SkipDwords(int n) {
        for (; n > 0; --n) JwWriteDword(m_file, 0);
    }
    void SkipDoubles(int n) {
        for (; n > 0; --n) JwWriteDouble(m_file, 0);
    }
    // The line-type block is rewritten in place later, when user line types are met.
    void MarkSxfBlock(ULONGLONG& position) {
        position = m_file.GetPosition();
        JwSaveSxfLineTypePosition(m_file);
    }

private:
    CFile& m_file;
};

int CJwHeader::ReadJww(CCustomArchive& archive) {
    if (archive.IsStoring()) return 0;
    archive.RequireRemaining(sizeof m_signature);
    archive.Read(m_signature, sizeof m_signature);
    if (!SignatureMatches(m_signature)) {
        JwReportError(ConversionErrorCode::BadHeader);
        return 0;
    }
    DWORD version = 0;
    archive >> version;
    if (!IsAcceptedVersion(version)) {
        JwSetReadVersion(int(version));
        JwReportError(ConversionErrorCode::UnsupportedVersion);
        return 0;
    }
    m_version = int(version);
    archive.ReadString(m_memo);
    LONG paperCode = 0;
    archive >> paperCode;
    if (!SetPaperSize(paperCode)) {
        JwReportError(ConversionErrorCode::BadHeader);
        return 0;
    }
    FieldReader reader(archive, m_version);
    {
        CCustomArchive::ProgressBatch batch(archive);
        TransferFields(reader);
    }
    if (reader.Refused()) {
        JwReportError(ConversionErrorCode::BadHeader);
        return 0;
    }
    return 1;
}

int CJwHeader::WriteJww(CFile* file) {
    if (file == nullptr || HostGetCurrentDrawing() == 0) return 0;
    HostSetSizeMode(1);
    HostSetMode1774(2);
    HostDrawingSettings settings{};
    HostReadDrawingSettings(&settings);
    ChoosePaper(settings.paperWidth, settings.paperHeight);
    // The drawing's memo, which the import put into the host's settings: written empty, it was
    // lost at the first trip.
    m_memo = CString(settings.text1570, int(strnlen(settings.text1570, sizeof settings.text1570)));
    WriteJwwHeader(*file);
    return 1;
}

void CJwHeader::WriteJwwHeader(CFile& file) {
    m_version = kJwCurrentVersion;
    file.Write(kSignature, 8);
    JwWriteDword(file, DWORD(m_version));
    JwWriteString(file, m_memo);
    JwWriteLong(file, m_paperCode);
    FieldWriter writer(file);
    TransferFields(writer);
}

template <class Fields>
void CJwHeader::TransferFields(Fields& io) {
    io.Value(m_writeGroup);
    TransferGroupsAndLayers(io);
    TransferViewSettings(io);
    TransferPensAndLineTypes(io);
    TransferModeSettings(io);
    if (io.Version() >= kVersionSxfTables) TransferSxfTables(io);
    TransferTextKinds(io);
}

// Group records with their layers, then (after the settings between) the names.
template <class Fields>
void CJwHeader::TransferGroupsAndLayers(Fields& io) {
    for (int g = 0; g < kGroupCount; ++g) {
        GroupRecord& group = m_groups[g];
        io.Fields(group.state, group.writeLayer, group.scale, group.protect);
        if constexpr (Fields::kLoading) {
            // A scale of 0 or one that is not finite would make the drawing infinitely large, a
            // negative one would mirror every element of the group: none is a scale. One far
            // beyond any sheet's (1:1e12) gives host scales that no drawing holds. Group 0 comes
            // first, so each other group is judged on the drawing's final scale.
            if (!JwHeldGroupScale(g, group.scale, m_groups[0].scale)) {
                group.scale = 1.0;
                JwReportError(ConversionErrorCode::BadLayer);
            }
        }
        for (int l = 0; l < kLayersPerGroup; ++l) io.Fields(Layer(g, l).state, Layer(g, l).protect);
    }
}

template <class Fields>
void CJwHeader::TransferViewSettings(Fields& io) {
    io.SkipDwords(14);
    io.Values(m_settings);
    io.SkipDwords(1);
    int32_t coded = int32_t(EncodeCodedSetting());  // every decoded value encodes within 32 bits
    io.Value(coded);
    if constexpr (Fields::kLoading) DecodeCodedSetting(coded);
    io.Values(m_viewValues);
    io.Values(m_viewFlags);
    io.Values(m_markSizes);
    for (LayerRecord& layer : m_layers) io.Value(layer.name);
    for (GroupRecord& group : m_groups) io.Value(group.name);
    io.Value(m_shadowHeight);
    io.Value(m_shadowLatitude);
    io.Value(m_gridFlag);
    io.Value(m_gridSpacing);
    if (io.Version() >= kVersionFullSettings) {
        io.Value(m_secondSpacing);
        double twice = m_halfValue * 2;
        io.Value(twice);
        if constexpr (Fields::kLoading) m_halfValue = twice / 2;
    }
    io.Value(m_matrixFlag);
    io.Values(m_matrix);
    const bool full = io.Version() >= kVersionFullSettings;
    for (int i = 0; i < (full ? 8 : 4); ++i) {
        io.Values(m_valueRecords[i].values);
        if (full) io.Value(m_valueRecords[i].flag);
    }
    if (full) {
        io.SkipDoubles(3);
        io.SkipDwords(1);
        io.SkipDoubles(2);
        io.Value(m_extraValue);
        io.Value(m_extraFlag);
    }
    io.Values(m_factors);
    io.Value(m_factorExtra);
}

template <class Fields>
void CJwHeader::TransferPensAndLineTypes(Fields& io) {
    for (int pen = 0; pen < 10; ++pen) {
        io.Value(m_penColor[pen]);
        io.Value(m_penWidth[pen]);
    }
    for (int pen = 0; pen < 10; ++pen) {
        io.Value(m_printPenColor[pen]);
        io.Value(m_printPenWidth[pen]);
        io.Value(m_printPenWidthMm[pen]);
    }
    auto lineType = [&](int type) {
        io.Value(m_linePattern[type]);
        io.Value(m_lineDotCount[type]);
        io.Value(m_linePitch[type]);
        io.Value(m_linePrintPitch[type]);
    };
    for (int type = 2; type <= 9; ++type) lineType(type);
    for (int i = 0; i < kRandomLineCount; ++i) {
        io.Value(m_linePattern[11 + i]);
        io.Value(m_randomValue[i]);
        io.Value(m_linePitch[11 + i]);
        io.Value(m_randomPrintValue[i]);
        io.Value(m_linePrintPitch[11 + i]);
    }
    for (int type = 16; type <= 19; ++type) lineType(type);
}

template <class Fields>
void CJwHeader::TransferModeSettings(Fields& io) {
    io.Values(m_displayFlags);
    int32_t mode = int32_t(EncodeModeValue());
    io.Value(mode);
    if constexpr (Fields::kLoading) {
        if (!DecodeModeValue(mode)) io.Refuse();
    }
    io.Values(m_printFlags);
    for (double& hundredth : m_hundredths) {
        DWORD raw = HundredthsOf(hundredth);
        io.Value(raw);
        if constexpr (Fields::kLoading) hundredth = double(raw) / 100;
    }
    io.Values(m_printValues);
    io.Values(m_printScales);
    io.Values(m_printOptions);
}

template <class Fields>
void CJwHeader::TransferSxfTables(Fields& io) {
    for (int pen = 100; pen < kPenCount; ++pen) io.Fields(m_penColor[pen], m_penWidth[pen]);
    for (int i = 0; i < kSxfPenCount; ++i) {
        io.Value(m_sxfColorNames[i]);
        io.Fields(m_printPenColor[100 + i], m_printPenWidth[100 + i], m_printPenWidthMm[100 + i]);
    }
    io.MarkSxfBlock(m_sxfLineTypePosition);
    for (int type = 30; type <= 62; ++type) {
        io.Fields(m_linePattern[type], m_lineDotCount[type], m_linePitch[type], m_linePrintPitch[type]);
    }
    for (SxfLineType& entry : m_sxfLineTypes) {
        io.Value(entry.name);
        io.Value(entry.segmentCount);
        io.Values(entry.pitches);
    }
}

template <class Fields>
void CJwHeader::TransferTextKinds(Fields& io) {
    for (TextKind& kind : m_textKinds) {
        io.Value(kind.width);
        io.Value(kind.height);
        io.Value(kind.spacing);
        io.Value(kind.colour);
    }
    io.Values(m_tailValues);
    io.Values(m_tailFlags);
    io.Values(m_tailPair);
    io.Value(m_tailFlag);
    io.Values(m_tailTriple1);
    io.Values(m_tailTriple2);
}

void CJwHeader::DecodeCodedSetting(int32_t raw) {
    if (raw > -101) {
        m_codedExtendedFlag = 0;
        m_codedValue = raw;
        m_codedExtended = raw;
        return;
    }
    m_codedExtendedFlag = 1;
    if (m_version >= kVersionExtendedCodes) {
        m_codedExtended = raw <= -401 ? raw + 400 : std::abs(raw + 200);
    }
    m_codedValue = -101;
}

// In 64 bits: a value read as the 32-bit minimum and decoded comes back to it here.
int64_t CJwHeader::EncodeCodedSetting() const {
    if (!m_codedExtendedFlag) return m_codedValue;
    const int64_t extended = m_codedExtended;
    return extended > 0 ? -(extended + 200) : -(std::abs(extended) + 400);
}

// From version 600 the mode is coded in the value: below 20 mode 300 (value + 10), else mode 600
// (value + 20). Older versions store the value alone and keep the mode. The value is kept only
// when it writes back as the 32-bit value it came from.
bool CJwHeader::DecodeModeValue(int32_t raw) {
    int mode = m_mode;
    int64_t value = raw;
    if (m_version >= kVersionExtendedCodes) {
        mode = raw < 20 ? 300 : 600;
        value = int64_t(raw) - (mode == 300 ? 10 : 20);
    }
    const int64_t written = value + (mode == 300 ? 10 : 20);
    if (value < INT32_MIN || written > INT32_MAX) return false;
    m_modeValue = int(value);
    m_mode = mode;
    return true;
}

int64_t CJwHeader::EncodeModeValue() const { return int64_t(m_modeValue) + (m_mode == 300 ? 10 : 20); }
