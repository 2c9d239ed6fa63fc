// The block elements of the Jw_cad model: CJwBlock, a block insert ("Block" record), and
// CJwList, a block definition ("List" record) whose member records follow it in the element
// section. The element section owns and deletes the members of a definition.
#pragma once

#include "jw/jw_common_elem.h"

class CJwBlock : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwBlock)
public:
    // The pen style (the letter A) of an insert whose members keep their own layers.
    static constexpr BYTE kKeepLayersStyle = 65;

    CJwBlock();
    explicit CJwBlock(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // 1, or 0 on a storing archive or when a scale is exactly 0 or the insertion point, a scale or
    // the angle is not finite (error 212).
    int Load(CCustomArchive* archive);
    // Common record, insertion point, scales, rotation and the block number.
    int Store(CFile* file);

    double GetInsertX() const { return m_insertX; }
    double GetInsertY() const { return m_insertY; }
    void SetInsertPoint(double x, double y) {
        m_insertX = x;
        m_insertY = y;
    }
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    void SetScales(double x, double y) {
        m_scaleX = x;
        m_scaleY = y;
    }
    double GetRotation() const { return m_rotation; }
    void SetRotation(double angle) { m_rotation = angle; }
    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    CString GetName() const { return m_name; }
    // An empty name is ignored.
    void SetName(const CString& name) {
        if (!name.IsEmpty()) m_name = name;
    }
    bool KeepsMemberLayers() const { return m_penStyle == kKeepLayersStyle; }
    CTypedPtrList<CObList, CJwCommonElem*>* GetMembers() const { return m_members; }
    void SetMembers(CTypedPtrList<CObList, CJwCommonElem*>* members) { m_members = members; }

private:
    double m_insertX = 0;
    double m_insertY = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    double m_rotation = 0;  // radians
    int32_t m_number = 0;
    CString m_name;
    CTypedPtrList<CObList, CJwCommonElem*>* m_members = nullptr;  // the linked definition's
};

class CJwList : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwList)
public:
    CJwList();
    explicit CJwList(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // Common record, number, reference flag, time stamp and name; 0 on a storing archive.
    // The member count and the members are read by the element section.
    int Load(CCustomArchive* archive);
    // Stamps the current time, then writes the record and the member count in the long form, as
    // room that the element section settles once the members are written (JwEndCount).
    int Store(CFile* file);

    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    int GetReferenceFlag() const { return m_referenceFlag; }
    void SetReferenceFlag(int flag) { m_referenceFlag = flag; }
    const CTime& GetTimeStamp() const { return m_timeStamp; }
    CString GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    int GetMemberCount() const { return m_memberCount; }
    void SetMemberCount(int count) { m_memberCount = count; }
    CTypedPtrList<CObList, CJwCommonElem*>& GetMembers() { return m_members; }

private:
    int32_t m_number = 0;
    int32_t m_referenceFlag = 0;
    CTime m_timeStamp;
    CString m_name;
    int32_t m_memberCount = 0;
    CTypedPtrList<CObList, CJwCommonElem*> m_members;
};

// The whole name of the JW block a host group was built from, kept on the group as the named
// attribute "JwCadBlockName" (id 10541), so that the export writes the block back under the name
// it was read with. An empty name keeps nothing; a group without the attribute reads as empty.
void JwKeepBlockName(uint64_t group, const CString& name);
CString JwKeptBlockName(uint64_t group);
