// Reading and writing the text record, and the text kind's 10000 and 20000 offsets.
#include "jw/jw_string.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_run_link.h"

#include <cstring>

// Reads a text record, prepares it for the import and writes it back with its kind number
// restored. Load splits the kind into a base number and offset flags, rejects unusable texts,
// strips line-end codes and only then adjusts and places what is left. Store joins number and
// flags again through KindWithOffsets.
IMPLEMENT_DYNCREATE(CJwString, CJwCommonElem)

namespace {

constexpr WORD kFlag10000 = 0x0001;
constexpr WORD kFlag20000 = 0x0010;
constexpr WORD kVerticalBit = 0x0020;
constexpr const char* kDefaultFont = "MS Gothic";
constexpr const char* kImagePrefix = "^@BM";

}  // namespace

CJwString::CJwString() : CJwString(kJwCurrentVersion) {}

CJwString::CJwString(int version) : CJwCommonElem(version), m_fontName(kDefaultFont) {}

bool JwHasCaretByte(const CString& text) {
    // The search goes byte by byte, so a double-byte character whose second byte equals '^' counts
    // too.
    return std::memchr(static_cast<LPCSTR>(text), '^', size_t(text.GetLength())) != nullptr;
}

void CJwString::SplitKindOffsets(DWORD kindInFile) {
    int32_t kind = int32_t(kindInFile);
    m_textFlags = 0;
    // The 20000 offset must be taken off first: 30005 becomes 10005 and then 5 with both flags
    // set. Testing 10000 first would turn 20005 into 10005 with the wrong flag.
    if (kind > 19999) {
        m_textFlags |= kFlag20000;
        kind -= 20000;
    }
    if (kind > 9999) {
        m_textFlags |= kFlag10000;
        kind -= 10000;
    }
    m_textKind = kind % 10000;
}

// The kind as the file carries it. A text read from a file gets back the offsets its flags
// recorded; a kind that already carries them (SetFlag10000, SetFlag20000) is left as it is.
DWORD CJwString::KindWithOffsets() const {
    int32_t kind = m_textKind;
    if ((m_textFlags & kFlag20000) && kind < 20000) kind += 20000;
    // The remainder ignores a 20000 already present: kind 5 with both flags becomes 20005, whose
    // remainder 5 lets it grow to 30005.
    if ((m_textFlags & kFlag10000) && kind % 20000 < 10000) kind += 10000;
    return DWORD(kind);
}

int CJwString::Load(CCustomArchive* archive, int quiet) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    CJwCommonElem::Load(*archive);
    // The width is kept before the import steps below run, and Store puts it back before writing
    // the common record.
    m_savedPenWidth = m_penWidth;
    DWORD kind = 0;
    archive->ReadFields(m_startX, m_startY, m_endX, m_endY, kind, m_charWidth, m_charHeight, m_spacing, m_angle);
    archive->ReadString(m_fontName);
    archive->ReadString(m_text);
    SplitKindOffsets(kind);
    if (m_charWidth == 0 || m_charHeight == 0 || m_text.IsEmpty()) {
        if (!quiet) JwReportError(ConversionErrorCode::BadText);
        return 0;
    }
    RemoveLineEndCodes(m_text);
    // A text made of line-end codes alone ends here, without a report even when quiet is 0.
    if (m_text.IsEmpty()) return 0;
    m_kind = kJwKindText;
    // The clean-up mostly walks the text as it stays: the placement measures with that walk.
    TextWalk walk;
    const bool walked = AdjustImportedText(walk);
    PlaceImported(walked ? &walk : nullptr);
    return 1;
}

int CJwString::Store(CFile* file) {
    if (file == nullptr) return 0;
    m_penWidth = m_savedPenWidth;
    CJwCommonElem::Store(*file);
    for (double value : {m_startX, m_startY, m_endX, m_endY}) JwWriteDouble(*file, value);
    JwWriteDword(*file, KindWithOffsets());
    for (double value : {m_charWidth, m_charHeight, m_spacing, m_angle}) JwWriteDouble(*file, value);
    JwWriteString(*file, m_fontName);
    JwWriteString(*file, m_text);
    return 1;
}

int CJwString::SetText(const CString& text) {
    m_text = text;
    RemoveLineEndCodes(m_text);
    return m_text.IsEmpty() ? 0 : 1;
}

int CJwString::IsImageString() const {
    // The length test comes first so that memcmp stays within the string.
    return m_text.GetLength() >= 4 && std::memcmp(static_cast<LPCSTR>(m_text), kImagePrefix, 4) == 0 ? 1 : 0;
}

int CJwString::IsVertical(WORD word) const {
    // A nonzero word is judged instead of the object's own flags: 0x0001 gives 0 even for a
    // vertical text.
    if (word != 0) return (word & kVerticalBit) ? 1 : 0;
    return (m_flags & kVerticalBit) ? 1 : 0;
}

void CJwString::SetFlag20000() {
    if (m_textKind < 20000) m_textKind += 20000;
    m_textFlags |= kFlag20000;
}

void CJwString::SetFlag10000() {
    // The second range admits a kind that already has the 20000 offset, so both setters turn 5
    // into 30005 in either order, and repeating one changes nothing.
    if (m_textKind < 10000 || (m_textKind >= 20000 && m_textKind <= 29999)) m_textKind += 10000;
    m_textFlags |= kFlag10000;
}

void CJwString::SetVertical() {
    m_vertical = 1;
    // IsVertical reads this bit and not m_vertical, so both have to be set.
    m_flags |= kVerticalBit;
}
