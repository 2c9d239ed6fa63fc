// The class tags of the JWW element section: the CCode records that map the archive's class tags
// to the eight element kinds, registered in the order the classes are met, and the reading and
// writing of a tag in front of each element record.
#pragma once

#include <afx.h>

#include <cstdint>

#include "jw/jw_archive_forms.h"

class CCustomArchive;

// Element kinds as they appear in files (1 to 8); 9 to 11 exist only on objects.
enum JwElementKind : int {
    kJwKindNone = 0,
    kJwKindLine = 1,
    kJwKindPoint = 2,
    kJwKindArc = 3,
    kJwKindText = 4,
    kJwKindDimension = 5,
    kJwKindSolid = 6,
    kJwKindBlockInsert = 7,
    kJwKindBlockDefinition = 8,
    kJwKindCircle = 9,
    kJwKindEllipse = 10,
    kJwKindEllipticArc = 11,
};

inline constexpr WORD kJwNewClassTag = 0xFFFF;               // a class met for the first time
inline constexpr WORD kJwLongClassTag = 0x7FFF;              // a class met before, long form
inline constexpr WORD kJwClassTagBit = 0x8000;               // short form: 0x8000 + map index
inline constexpr WORD kJwSectionSchema = kJwCurrentVersion;  // schema of every new class

// The class name of a kind ("CData" and its word), empty for a kind outside 1 to 8.
CString JwClassNameOfKind(int kind);

// One registered class: its tag word and low word as the archive refers to it, and its kind.
class CCode : public CObject {
    DECLARE_DYNCREATE(CCode)
public:
    CCode() = default;
    uint64_t m_tagWord = 0;  // 0x8000 + index; long form: 0x8000 + (index >> 16)
    uint64_t m_lowWord = 0;  // long form: the low 16 bits of the index; else 0
    int16_t m_kind = 0;
    // The two words alone cannot tell a long-form index 0x10000 from the short tag 0x8001.
    bool m_longForm = false;
};

// The class-tag list of one element section; owns its CCode records.
class CJwClassTagList {
public:
    CJwClassTagList();
    ~CJwClassTagList();
    CJwClassTagList(const CJwClassTagList&) = delete;
    CJwClassTagList& operator=(const CJwClassTagList&) = delete;

    // Registers a class met after objectsBefore element objects; the kind, or 0 (nothing
    // registered) for an empty or unknown name.
    int RegisterClassTag(uint64_t objectsBefore, const CString& className);
    int FindClassKind(uint64_t tag) const;
    int FindClassKindLong(uint64_t lowWord, uint64_t tagWord) const;
    // 1 with both words of a registered kind; 0 for kind 0, a missing output or an unknown kind.
    int FindClassTag(int kind, uint64_t* lowWord, uint64_t* tagWord) const;
    // Deletes every record.
    void RemoveAll();
    int GetCount() const { return int(m_codes.GetCount()); }

    // Resolves a tag the section reader met (0xFFFF, 0x7FFF or 0x8000 to 0xFFFE), reading what
    // follows it; the kind, or 0. A reference to a class never registered reports 101; any
    // other tag is no class and yields 0 without a report.
    int ReadClassTag(CCustomArchive& archive, WORD tag, uint64_t objectsBefore);
    // Writes the tag of a record of this kind, registering the class when it is new.
    void WriteClassTag(CFile& file, int kind, uint64_t objectsWritten);

private:
    bool IsLongFormKind(int kind) const;

    CObList m_codes;
};
