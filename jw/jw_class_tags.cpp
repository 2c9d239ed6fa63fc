// Registering, finding, reading and writing the class tags of the JWW element section.
#include "jw/jw_class_tags.h"

#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_run_link.h"

#include <cstring>
#include <string>

// Turns the class tag in front of an element record into an element kind and back.
// RegisterClassTag gives each new class an index worked out from the objects and classes met
// before it, and both reading and writing register through it, so the two sides number alike.
// ReadClassTag then finds a kind by its tag words, and WriteClassTag finds the words by kind.
// Records must be handled in file order with a true count of the earlier objects, or later
// references miss their class.
IMPLEMENT_DYNCREATE(CCode, CObject)

namespace {

constexpr const char* kClassPrefix = "CData";
// A word's index plus one is its kind, so the order must follow JwElementKind: Enko at index 2 is
// kind 3, an arc.
constexpr const char* kKindWords[] = {"Sen", "Ten", "Enko", "Moji", "Sunpou", "Solid", "Block", "List"};
constexpr int kKindCount = 8;
// Index 0x7FFF in the short form would give 0x8000 + 0x7FFF = 0xFFFF, the new-class tag, so short
// tags end at index 0x7FFE.
constexpr uint64_t kLongIndexStart = 0x7FFF;

// Cuts the prefix out wherever it stands, so CDataSen leaves Sen and gives 1, as a bare Sen does.
// The match is exact; any other remainder gives 0.
int KindOfClassName(const CString& className) {
    std::string rest(static_cast<LPCSTR>(className), size_t(className.GetLength()));
    for (size_t at = rest.find(kClassPrefix); at != std::string::npos; at = rest.find(kClassPrefix)) {
        rest.erase(at, std::strlen(kClassPrefix));
    }
    for (int i = 0; i < kKindCount; ++i) {
        if (rest == kKindWords[i]) return i + 1;
    }
    return 0;
}

}  // namespace

CString JwClassNameOfKind(int kind) {
    if (kind < 1 || kind > kKindCount) return CString();
    CString name;
    name.Format("%s%s", kClassPrefix, kKindWords[kind - 1]);
    return name;
}

CJwClassTagList::CJwClassTagList() : m_codes(10) {}

CJwClassTagList::~CJwClassTagList() { RemoveAll(); }

void CJwClassTagList::RemoveAll() {
    for (POSITION pos = m_codes.GetHeadPosition(); pos != nullptr;) {
        // The list holds plain pointers, so the records are deleted here; GetNext has already
        // moved pos on.
        delete m_codes.GetNext(pos);
    }
    m_codes.RemoveAll();
}

int CJwClassTagList::RegisterClassTag(uint64_t objectsBefore, const CString& className) {
    if (className.IsEmpty()) return 0;
    // Objects and classes share one numbering from 1: a class met first gets 1 (tag 0x8001), a
    // second class after three objects gets 1 + 3 + 1 = 5 (0x8005).
    const uint64_t index = 1 + objectsBefore + uint64_t(m_codes.GetCount());
    const int kind = KindOfClassName(className);
    if (kind == 0) return 0;
    CCode* code = new CCode;
    if (index < kLongIndexStart) {
        code->m_tagWord = kJwClassTagBit + index;
        code->m_lowWord = 0;
    } else {
        // Index 0x12345 splits into low word 0x2345 and tag word 0x8001.
        code->m_lowWord = index & 0xFFFF;
        code->m_tagWord = kJwClassTagBit + (index >> 16);
        code->m_longForm = true;
    }
    code->m_kind = int16_t(kind);
    m_codes.AddTail(code);
    return kind;
}

int CJwClassTagList::FindClassKind(uint64_t tag) const {
    for (POSITION pos = m_codes.GetHeadPosition(); pos != nullptr;) {
        const CCode* code = static_cast<const CCode*>(m_codes.GetNext(pos));
        if (!code->m_longForm && code->m_tagWord == tag) return code->m_kind;
    }
    return 0;
}

int CJwClassTagList::FindClassKindLong(uint64_t lowWord, uint64_t tagWord) const {
    for (POSITION pos = m_codes.GetHeadPosition(); pos != nullptr;) {
        const CCode* code = static_cast<const CCode*>(m_codes.GetNext(pos));
        if (code->m_longForm && code->m_lowWord == lowWord && code->m_tagWord == tagWord) {
            return code->m_kind;
        }
    }
    return 0;
}

// Takes the first record of the kind, as FindClassTag does, so the form and the words that
// WriteClassTag combines belong to one record.
bool CJwClassTagList::IsLongFormKind(int kind) const {
    for (POSITION pos = m_codes.GetHeadPosition(); pos != nullptr;) {
        const CCode* code = static_cast<const CCode*>(m_codes.GetNext(pos));
        if (code->m_kind == kind) return code->m_longForm;
    }
    return false;
}

int CJwClassTagList::FindClassTag(int kind, uint64_t* lowWord, uint64_t* tagWord) const {
    if (kind == 0 || lowWord == nullptr || tagWord == nullptr) return 0;
    for (POSITION pos = m_codes.GetHeadPosition(); pos != nullptr;) {
        const CCode* code = static_cast<const CCode*>(m_codes.GetNext(pos));
        if (code->m_kind == kind && code->m_tagWord != 0) {
            *lowWord = code->m_lowWord;
            *tagWord = code->m_tagWord;
            return 1;
        }
    }
    return 0;
}

int CJwClassTagList::ReadClassTag(CCustomArchive& archive, WORD tag, uint64_t objectsBefore) {
    // 0xFFFF carries kJwClassTagBit too, so it has to be tested before the short form.
    if (tag == kJwNewClassTag) {
        WORD schema = 0;
        WORD nameLength = 0;
        archive.ReadFields(schema, nameLength);
        // The length comes from the file, so it is checked before a buffer of that size is
        // requested.
        archive.RequireRemaining(nameLength);
        CString name;
        if (nameLength > 0) {
            LPSTR out = name.GetBuffer(nameLength);
            archive.Read(out, nameLength);
            // The name is stored without a terminator, so its length is passed explicitly.
            name.ReleaseBuffer(nameLength);
        }
        return RegisterClassTag(objectsBefore, name);
    }
    int kind = 0;
    // 0x7FFF lacks the class bit and would otherwise pass for an object reference. The low word
    // comes first, as WriteClassTag writes it.
    if (tag == kJwLongClassTag) {
        WORD low = 0;
        WORD high = 0;
        archive.ReadFields(low, high);
        kind = FindClassKindLong(low, high);
    } else if (tag & kJwClassTagBit) {
        kind = FindClassKind(tag);
    } else {
        return 0;  // an object reference or the null tag: not a class
    }
    if (kind == 0) JwReportError(ConversionErrorCode::FileBroken);
    return kind;
}

void CJwClassTagList::WriteClassTag(CFile& file, int kind, uint64_t objectsWritten) {
    uint64_t lowWord = 0;
    uint64_t tagWord = 0;
    if (FindClassTag(kind, &lowWord, &tagWord)) {
        if (IsLongFormKind(kind)) {
            JwWriteWord(file, kJwLongClassTag);
            JwWriteWord(file, WORD(lowWord));
        }
        JwWriteWord(file, WORD(tagWord));
        return;
    }
    const CString name = JwClassNameOfKind(kind);
    JwWriteWord(file, kJwNewClassTag);
    JwWriteWord(file, kJwSectionSchema);
    JwWriteWord(file, WORD(name.GetLength()));
    file.Write(static_cast<LPCSTR>(name), UINT(name.GetLength()));
    // Registered with the count before this record, so the next record of the kind finds its tag
    // above.
    RegisterClassTag(objectsWritten, name);
}
