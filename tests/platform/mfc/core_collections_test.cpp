// Lists walked by POSITION and growable arrays: order after every kind of insertion and
// removal, searching, typed access to the pointer lists, and array growth and shifting.
#include <afx.h>
#include <afxtempl.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks the MFC collections by their observable results: lists walked by POSITION, typed pointer
// lists, and arrays that grow on demand. Ids, Values and Elements flatten a container into a
// std::vector, so one comparison covers both order and length. Within a test the steps build on
// each other, so an expectation depends on the state that earlier lines left behind. CTestItem
// gives a CObject an id, by which the tests recognise the pointers they get back.
class CTestItem : public CObject {
public:
    explicit CTestItem(int id) : m_id(id) {}
    int m_id;
};

std::vector<int> Ids(const CTypedPtrList<CObList, CTestItem*>& list) {
    std::vector<int> ids;
    // GetNext returns the element at pos and then advances pos, which turns null after the tail;
    // an empty list starts null and yields an empty vector.
    for (POSITION pos = list.GetHeadPosition(); pos;) ids.push_back(list.GetNext(pos)->m_id);
    return ids;
}

std::vector<int> Values(const CList<int, int>& list) {
    std::vector<int> values;
    for (POSITION pos = list.GetHeadPosition(); pos;) values.push_back(list.GetNext(pos));
    return values;
}

// The cast brings bytes and DWORDs to UINT, so one expected vector type serves the different array
// classes.
template <class ARRAY>
std::vector<UINT> Elements(const ARRAY& array) {
    std::vector<UINT> out;
    for (INT_PTR i = 0; i < array.GetSize(); ++i) out.push_back(static_cast<UINT>(array[i]));
    return out;
}

}  // namespace

TEST(CoreList, KeepsOrderThroughInsertionsAndRemovals) {
    CList<int, int> list;
    // Saved positions must stay valid while other nodes are linked in around them: two and four
    // are used again after later insertions.
    POSITION two = list.AddTail(2);
    list.AddHead(1);
    POSITION four = list.AddTail(4);
    list.InsertAfter(two, 3);
    list.InsertBefore(list.GetHeadPosition(), 0);
    list.InsertAfter(four, 5);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.GetCount(), 6);

    list.RemoveAt(two);
    list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(list.RemoveHead(), 0);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(list.GetHead(), 1);
    EXPECT_EQ(list.GetTail(), 4);
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(list.RemoveTail(), 3);
    EXPECT_EQ(list.RemoveTail(), 1);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
    list.AddTail(9);  // the list still links after being emptied
    EXPECT_EQ(Values(list), (std::vector<int>{9}));
}

TEST(CoreList, WalksBackwardsAndFinds) {
    CList<int, int> list;
    for (int v : {5, 6, 7, 6}) list.AddTail(v);
    std::vector<int> back;
    for (POSITION pos = list.GetTailPosition(); pos;) back.push_back(list.GetPrev(pos));
    EXPECT_EQ(back, (std::vector<int>{6, 7, 6, 5}));

    POSITION first = list.Find(6);
    ASSERT_NE(first, nullptr);
    // The search starts after the given position, so it passes the 6 at index 1 and finds the one
    // at index 3.
    POSITION second = list.Find(6, first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(list.Find(6, second), nullptr);
    EXPECT_EQ(list.Find(8), nullptr);
    EXPECT_EQ(list.FindIndex(2), list.Find(7));
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    list.SetAt(first, 60);
    EXPECT_EQ(list.GetAt(first), 60);
}

TEST(CoreList, TypedPointerListsHandOutTheElementType) {
    // The unique_ptrs own the items; the list only borrows them, and items is declared first so
    // that it outlives the list.
    std::vector<std::unique_ptr<CTestItem>> items;
    for (int i = 0; i < 4; ++i) items.push_back(std::make_unique<CTestItem>(i));
    // The 10 is the block size for allocating nodes, not a length; the list starts empty.
    CTypedPtrList<CObList, CTestItem*> list(10);
    for (auto& item : items) list.AddTail(item.get());
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.GetHead()->m_id, 0);
    EXPECT_EQ(list.GetTail()->m_id, 3);
    EXPECT_EQ(list.GetAt(list.Find(items[2].get()))->m_id, 2);
    EXPECT_EQ(list.RemoveHead()->m_id, 0);
    list.RemoveAll();  // the list never deletes its pointers
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(items[1]->m_id, 1);
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CObList)));

    CTypedPtrList<CPtrList, int*> ints;
    int a = 1, b = 2;
    ints.AddTail(&a);
    ints.AddHead(&b);
    EXPECT_EQ(*ints.GetHead(), 2);
    EXPECT_EQ(*ints.GetTail(), 1);
}

TEST(CoreArray, GrowsShiftsAndShrinks) {
    CUIntArray codes;
    // Size 0 with a growth step of 16: room is reserved in steps, but the first Add still returns
    // index 0.
    codes.SetSize(0, 16);
    EXPECT_EQ(codes.Add(201u), 0);
    EXPECT_EQ(codes.Add(102u), 1);
    codes.InsertAt(0, 101u);
    codes.InsertAt(2, 7u, 2);
    EXPECT_EQ(Elements(codes), (std::vector<UINT>{101, 201, 7, 7, 102}));
    codes.RemoveAt(2, 2);
    EXPECT_EQ(Elements(codes), (std::vector<UINT>{101, 201, 102}));
    // Index 5 lies past the three elements, so the size becomes 6 and slots 3 and 4 are filled
    // with zeros.
    codes.SetAtGrow(5, 9u);
    EXPECT_EQ(Elements(codes), (std::vector<UINT>{101, 201, 102, 0, 0, 9}));
    EXPECT_EQ(codes.GetUpperBound(), 5);
    // Inserting past the end also pads: from size 6, slots 6 and 7 become zero and the 4 lands at
    // 8.
    codes.InsertAt(8, 4u);
    EXPECT_EQ(codes.GetSize(), 9);
    EXPECT_EQ(codes[6], 0u);
    codes.SetSize(2);
    EXPECT_EQ(Elements(codes), (std::vector<UINT>{101, 201}));
    codes[1] = 5;
    codes.SetAt(0, 4u);
    EXPECT_EQ(Elements(codes), (std::vector<UINT>{4, 5}));
    codes.RemoveAll();
    EXPECT_TRUE(codes.IsEmpty());
    EXPECT_EQ(codes.GetUpperBound(), -1);
}

TEST(CoreArray, InsertingAnElementOfTheSameArrayCopiesItFirst) {
    CStringArray paths;
    paths.Add("a.jww");
    paths.Add(CString("b.jwc"));
    // The last element stays "b.jwc", so 20 copies go in front of the original two, pushing
    // "a.jww" to index 20.
    for (int i = 0; i < 20; ++i) paths.InsertAt(0, paths[paths.GetUpperBound()]);  // storage moves while inserting
    EXPECT_EQ(paths.GetSize(), 22);
    EXPECT_STREQ(paths[0], "b.jwc");
    EXPECT_STREQ(paths.GetAt(21), "b.jwc");
    EXPECT_STREQ(paths[20], "a.jww");
}

TEST(CoreArray, AppendCopyAndData) {
    CDWordArray a, b;
    for (DWORD v : {1u, 2u}) a.Add(v);
    b.Add(3u);
    // Append returns the index of the first element added, which is the old size, 2.
    EXPECT_EQ(a.Append(b), 2);
    EXPECT_EQ(Elements(a), (std::vector<UINT>{1, 2, 3}));
    b.Copy(a);
    EXPECT_EQ(Elements(b), (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(b.GetData()[2], 3u);

    CByteArray bytes;
    bytes.SetSize(3);
    EXPECT_EQ(Elements(bytes), (std::vector<UINT>{0, 0, 0}));
    CPtrArray pointers;
    pointers.Add(&a);
    EXPECT_EQ(pointers[0], &a);
}

TEST(CoreArrayDeathTest, IndexOutsideTheArrayStops) {
    CWordArray words;
    words.Add(1);
    // Index 1 equals the size, the first invalid index. Each death check runs its statement in a
    // child process, so words still holds one element for the next.
    EXPECT_DEATH(words.GetAt(1), "array index");
    EXPECT_DEATH(words.RemoveAt(0, 2), "array removal");
    CObList empty;
    EXPECT_DEATH(empty.GetHead(), "empty list");
}
