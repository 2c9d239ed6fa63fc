// Growable arrays indexed from 0: the template CArray and the arrays of pointers, numbers and
// strings built on it. An array of pointers does not own what they point to.
#pragma once

#include "mfc/core_list.h"
#include "mfc/core_object.h"
#include "mfc/core_string.h"

#include <algorithm>
#include <vector>

// Wraps a std::vector in a CObject with signed indices. Element access goes through Checked, while
// the calls that change the size test their arguments with AfxCheckValid before touching m_data.
// Add goes through SetAtGrow, and SetAtGrow through SetSize, so growth reaches Reserve, which
// applies the step in m_nGrowBy. Growing may move the storage, and then references and GetData
// pointers obtained earlier no longer hold.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // -1 when the array is empty.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New elements are zero (value-initialised). nGrowBy, when not -1, is how many elements
    // the storage grows by at a time.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        AfxCheckValid(nNewSize >= 0, "array size");
        // A negative nGrowBy keeps the step set earlier; 0 hands growth back to the vector.
        if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
        Reserve(static_cast<size_t>(nNewSize));
        m_data.resize(static_cast<size_t>(nNewSize));
    }
    // RemoveAll destroys the elements but keeps the capacity for reuse; this asks the vector to
    // give unused capacity back.
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    TYPE& GetAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        AfxCheckValid(nIndex >= 0, "array index");
        // Writing past the end fills the gap with zero elements: index 5 in an array of 2 makes
        // the size 6, with 2 to 4 zero.
        if (nIndex >= GetSize()) SetSize(nIndex + 1);
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    INT_PTR Add(ARG_TYPE newElement) {
        SetAtGrow(GetSize(), newElement);
        return GetUpperBound();
    }
    INT_PTR Append(const CArray& src) {
        INT_PTR first = GetSize();
        Reserve(m_data.size() + src.m_data.size());
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return first;
    }
    // Replaces the elements but leaves this array's own growth step as it was.
    void Copy(const CArray& src) { m_data = src.m_data; }

    // Inserting past the end first grows the array to nIndex with zero elements.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        AfxCheckValid(nIndex >= 0 && nCount >= 0, "array insertion");
        if (nIndex > GetSize()) SetSize(nIndex);
        TYPE value = newElement;  // newElement may refer into this array
        Reserve(m_data.size() + static_cast<size_t>(nCount));
        // The position is computed after Reserve, since a reallocation there would invalidate an
        // iterator taken before it.
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), value);
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        AfxCheckValid(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize(), "array removal");
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

private:
    size_t Checked(INT_PTR nIndex) const {
        AfxCheckValid(nIndex >= 0 && nIndex < GetSize(), "array index");
        return static_cast<size_t>(nIndex);
    }
    // Grows by at least m_nGrowBy elements: with capacity 10 and step 5, a size of 11 reserves 15
    // and a size of 20 reserves 20. Without a positive step the vector grows in its own way.
    void Reserve(size_t size) {
        if (size > m_data.capacity() && m_nGrowBy > 0)
            m_data.reserve(std::max(size, m_data.capacity() + static_cast<size_t>(m_nGrowBy)));
    }

    std::vector<TYPE> m_data;
    INT_PTR m_nGrowBy = -1;
};

// ARG_TYPE is how elements are passed in: by value for numbers and pointers, by const reference
// for CString, which saves a copy. DECLARE_DYNAMIC gives each class its own runtime class.
#define XANDREL_DECLARE_ARRAY(name, TYPE, ARG_TYPE) \
    class name : public CArray<TYPE, ARG_TYPE> {    \
        DECLARE_DYNAMIC(name)                       \
    };

XANDREL_DECLARE_ARRAY(CByteArray, BYTE, BYTE)
XANDREL_DECLARE_ARRAY(CWordArray, WORD, WORD)
XANDREL_DECLARE_ARRAY(CDWordArray, DWORD, DWORD)
XANDREL_DECLARE_ARRAY(CUIntArray, UINT, UINT)
XANDREL_DECLARE_ARRAY(CPtrArray, void*, void*)
XANDREL_DECLARE_ARRAY(CObArray, CObject*, CObject*)
XANDREL_DECLARE_ARRAY(CStringArray, CString, const CString&)

#undef XANDREL_DECLARE_ARRAY
