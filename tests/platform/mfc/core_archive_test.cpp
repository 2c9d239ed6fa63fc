// The archive's byte forms, byte-exact: fixed-width values, counts, strings in every length
// form (and UTF-16 read into Shift-JIS), times, and the object protocol with its class tags,
// back-references and long-index escape; misuse and truncation throw the right cause.
#include <afx.h>

#include <gtest/gtest.h>

#include "platform/mfc/core_thrown_cause.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Stores values through CArchive into memory, compares the bytes with ones written out by hand,
// and reads such bytes back. Store and Load wrap the memory file and the archive, and ThrownCause
// gives the cause of a failure as a number to compare. The three small classes cover the object
// protocol: a node with a value and a child pointer, a leaf that accepts other schemas, and a
// plain class that cannot be stored. Classes and objects share one run of indexes from 1, in the
// order they first appear, so the expected tags depend on the order of writing.
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    LONG m_value = 0;
    CObject* m_pChild = nullptr;  // not owned
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << m_value << m_pChild;
        else
            ar >> m_value >> m_pChild;
    }
};
// Schema 1 without the versionable flag: a node stored under schema 2 is refused with badSchema.
IMPLEMENT_SERIAL(CTestNode, CObject, 1)

class CTestLeaf : public CObject {
    // The leaf has no Serialize of its own and so stores no body. After the first one, a new leaf
    // takes two bytes, its class tag, on which the offsets in the index test rely.
    DECLARE_SERIAL(CTestLeaf)
};
IMPLEMENT_SERIAL(CTestLeaf, CObject, 2 | VERSIONABLE_SCHEMA)

class CTestPlain : public CObject {
    // Dynamic creation alone gives the class a name and a factory but no schema to store it under,
    // so the archive refuses it in both directions.
    DECLARE_DYNCREATE(CTestPlain)
};
IMPLEMENT_DYNCREATE(CTestPlain, CObject)

Bytes Store(const std::function<void(CArchive&)>& write) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    // Closing moves the buffered bytes into the file; the length taken before that could be short.
    ar.Close();
    ULONGLONG length = file.GetLength();
    // Detach hands the block over and leaves the file empty, so the length is read first. The
    // block comes from the C heap and is released with free.
    BYTE* data = file.Detach();
    Bytes out(data, data + length);
    std::free(data);
    return out;
}

// The bytes are taken by value because the memory file works on the caller's writable block
// without copying it, and the copy must live as long as the archive. A small bufferSize makes
// reads cross refills.
void Load(Bytes bytes, const std::function<void(CArchive&)>& read, int bufferSize = 4096) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, bufferSize);
    read(ar);
    ar.Close();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Neither a length nor a NUL is added: in a class record the name's length stands in the WORD
// before it.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(CoreArchive, FixedWidthValuesAreLittleEndian) {
    Bytes bytes = Store([](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << SHORT(-2) << DWORD(0x789ABCDE) << LONG(-3) << 1.5f << -2.0 << LONGLONG(-4)
           << ULONGLONG(0x0102030405060708ull) << true << 'z';
    });
    // Low byte first: the WORD 0x3456 becomes 56 34, and 1.5f, which is 0x3FC00000, becomes 00 00
    // C0 3F. The bool takes a single byte.
    Bytes expected = {0x12, 0x56, 0x34, 0xFE, 0xFF, 0xDE, 0xBC, 0x9A, 0x78, 0xFD,
                      0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F,        // 1.5f
                      0,    0,    0,    0,    0,    0,    0x00, 0xC0,  // -2.0
                      0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // -4
                      8,    7,    6,    5,    4,    3,    2,    1,    0x01, 'z'};
    EXPECT_EQ(bytes, expected);

    Load(bytes, [](CArchive& ar) {
        BYTE b;
        WORD w;
        SHORT s;
        DWORD dw;
        LONG l;
        float f;
        double d;
        LONGLONG ll;
        ULONGLONG ull;
        bool flag;
        char ch;
        ar >> b >> w >> s >> dw >> l >> f >> d >> ll >> ull >> flag >> ch;
        EXPECT_EQ(b, 0x12);
        EXPECT_EQ(w, 0x3456);
        EXPECT_EQ(s, -2);
        EXPECT_EQ(dw, 0x789ABCDEu);
        EXPECT_EQ(l, -3);
        EXPECT_EQ(f, 1.5f);
        EXPECT_EQ(d, -2.0);
        EXPECT_EQ(ll, -4);
        EXPECT_EQ(ull, 0x0102030405060708ull);
        EXPECT_TRUE(flag);
        EXPECT_EQ(ch, 'z');
    });
}

TEST(CoreArchive, CountsEscapeToADwordFrom0xFFFF) {
    // 0xFFFF in the WORD is the escape, so the largest count in two bytes is 0xFFFE. The count
    // 0xFFFF itself already needs the escape and a DWORD, six bytes in all.
    struct Case {
        DWORD count;
        Bytes bytes;
    } cases[] = {
        {0, {0x00, 0x00}},
        {5, {0x05, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345, {0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
        Load(c.bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

TEST(CoreArchive, StringLengthPrefixesByLength) {
    // Lengths up to 254 take one byte; 0xFF announces a WORD, and 0xFFFF in that WORD a DWORD. The
    // WORD form ends at 0xFFFD, since FF FE FF is the mark of UTF-16 text, so 0xFFFE moves on to
    // the DWORD. For 70000, which is 0x11170, the DWORD reads 70 11 01 00.
    struct Case {
        int length;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CString text;
        for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        // The byte after the text shows on reading that the string took exactly its own bytes.
        Bytes bytes = Store([&](CArchive& ar) { ar << text << BYTE(0xEE); });
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length + 1) << c.length;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.length;
        Load(bytes, [&](CArchive& ar) {
            CString back;
            BYTE after;
            ar >> back >> after;
            EXPECT_EQ(back, text) << c.length;
            EXPECT_EQ(after, 0xEE) << c.length;
        });
    }
}

TEST(CoreArchive, StringsKeepEmbeddedNulsAndShiftJisBytes) {
    // The length is given because the text holds a NUL, at which a plain C string would end after
    // two bytes.
    CString text("\x95\x5C\0\x83\x41", 5);
    Bytes bytes = Store([&](CArchive& ar) { ar << text; });
    EXPECT_EQ(bytes, (Bytes{0x05, 0x95, 0x5C, 0x00, 0x83, 0x41}));
    Load(bytes, [&](CArchive& ar) {
        CString back;
        ar >> back;
        EXPECT_EQ(back, text);
    });
}

TEST(CoreArchive, ReadsTheLongerLengthForms) {
    // After the 32-bit field is all ones too, eight bytes of length follow. Both strings would fit
    // the one-byte form, so the reader must accept a longer form than the length needs. Reading
    // the second string also proves that the first took its 18 bytes and no more.
    Bytes sixtyFour = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
    Bytes thirtyTwo = {0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'x', 'y'};
    Load(Concat({sixtyFour, thirtyTwo}), [](CArchive& ar) {
        CString a, b;
        ar >> a >> b;
        EXPECT_STREQ(a, "abc");
        EXPECT_STREQ(b, "xy");
    });
}

TEST(CoreArchive, Utf16StringsReadAsShiftJis) {
    // FF FE FF marks UTF-16; the length prefix follows again and counts 2-byte characters.
    Bytes shortForm = {0xFF, 0xFE, 0xFF, 0x03, 0x68, 0x88, 0x41, 0x00, 0xA2, 0x30};  // 表 A ア
    Load(shortForm, [](CArchive& ar) {
        CString s;
        ar >> s;
        // The literal is split because A is a hexadecimal digit and would be drawn into the escape
        // before it. The three characters become five bytes, as the two Japanese ones take two
        // each.
        EXPECT_EQ(s, CString("\x95\x5C"
                             "A"
                             "\x83\x41"));
    });
    Bytes wordForm = {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};                        // 300 characters
    for (int i = 0; i < 300; ++i) wordForm.insert(wordForm.end(), {0x42, 0x30});  // あ (U+3042) = 0x82 0xA0
    Load(wordForm, [](CArchive& ar) {
        CString s;
        ar >> s;
        // The prefix counts 300 characters, each of which becomes two bytes in Shift-JIS.
        ASSERT_EQ(s.GetLength(), 600);
        EXPECT_EQ(s.Left(4), CString("\x82\xA0\x82\xA0"));
    });
    Bytes empty = {0xFF, 0xFE, 0xFF, 0x00, 0x07};
    Load(empty, [](CArchive& ar) {
        // Starts filled, so that reading an empty string must clear it.
        CString s("x");
        BYTE next;
        ar >> s >> next;
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_EQ(next, 7);
    });
}

TEST(CoreArchive, TimesAre32BitOrEscapedTo64Bit) {
    Bytes bytes = Store([](CArchive& ar) { ar << CTime(static_cast<time_t>(0x5F5E1000)); });
    EXPECT_EQ(bytes, (Bytes{0x00, 0x10, 0x5E, 0x5F}));

    // The DWORD 0x8000000A announces a 64-bit time, and the eight bytes after it hold 0x100000000.
    Bytes escaped = {0x0A, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    // A plain 32-bit time, read as signed: it gives -1, not 4294967295.
    Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF};
    Load(Concat({bytes, escaped, negative}), [](CArchive& ar) {
        CTime a, b, c;
        ar >> a >> b >> c;
        EXPECT_EQ(a.GetTime(), 0x5F5E1000);
        EXPECT_EQ(b.GetTime(), 0x100000000LL);
        EXPECT_EQ(c.GetTime(), -1);
    });
}

TEST(CoreArchive, NewClassThenClassReferenceThenObjectReference) {
    CTestNode a, b;
    a.m_value = 10;
    b.m_value = 20;
    b.m_pChild = &a;  // a back-reference inside b
    Bytes bytes = Store([&](CArchive& ar) { ar << &a << &b << &a << static_cast<CObject*>(nullptr); });
    // In a tag the high bit marks a class: 0x8001 means a new object of class 1, while 0x0002
    // without it refers back to object 2. The first use of a class writes 0xFFFF, the schema, the
    // length of the name and the name.
    Bytes expected = Concat({
        {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00},
        Text("CTestNode"),                     // class, map index 1
        {0x0A, 0x00, 0x00, 0x00, 0x00, 0x00},  // a (index 2): value, null child
        {0x01, 0x80},                          // class of index 1; b is index 3
        {0x14, 0x00, 0x00, 0x00, 0x02, 0x00},  // b: value, child a by index 2
        {0x02, 0x00},                          // a again
        {0x00, 0x00},                          // null
    });
    EXPECT_EQ(bytes, expected);

    Load(bytes, [](CArchive& ar) {
        CObject *a2, *b2, *again, *null;
        ar >> a2 >> b2 >> again >> null;
        // The archive creates the objects and the caller owns them. There are two, since the third
        // pointer is the first again, and they are taken before the assertions, which may leave
        // the lambda early.
        std::unique_ptr<CObject> ownA(a2), ownB(b2);
        ASSERT_TRUE(a2->IsKindOf(RUNTIME_CLASS(CTestNode)));
        ASSERT_TRUE(b2->IsKindOf(RUNTIME_CLASS(CTestNode)));
        EXPECT_EQ(static_cast<CTestNode*>(a2)->m_value, 10);
        EXPECT_EQ(static_cast<CTestNode*>(b2)->m_value, 20);
        EXPECT_EQ(static_cast<CTestNode*>(b2)->m_pChild, a2);
        EXPECT_EQ(again, a2);
        EXPECT_EQ(null, nullptr);
    });
}

TEST(CoreArchive, IndexesFrom0x7FFFUseTheLongForm) {
    // One class (index 1) and 0x7FFD leaves fill indexes up to 0x7FFE; the next leaf is 0x7FFF.
    std::vector<std::unique_ptr<CTestLeaf>> leaves;
    // Leaf i has index i + 2, since the class holds 1 and the first leaf 2. Leaf 0x7FFC is thus
    // the last with a short index, and leaf 0x7FFD gets 0x7FFF, the value that serves as escape.
    for (int i = 0; i < 0x7FFE; ++i) leaves.push_back(std::make_unique<CTestLeaf>());
    CTestNode node;
    Bytes bytes = Store([&](CArchive& ar) {
        for (auto& leaf : leaves) ar << leaf.get();
        ar << leaves[0x7FFC].get() << leaves[0x7FFD].get();  // indexes 0x7FFE and 0x7FFF
        ar << &node;                                         // new class 0x8000, object 0x8001
        ar.WriteClass(RUNTIME_CLASS(CTestNode));
        ar.WriteClass(RUNTIME_CLASS(CTestLeaf));
    });
    // Skips the class record of 6 + 9 bytes, which brings the first leaf, and a two-byte class tag
    // for each of the other 0x7FFD leaves.
    size_t leavesEnd = 6 + 9 + (0x7FFE - 1) * 2;
    Bytes tail(bytes.begin() + leavesEnd, bytes.end());
    Bytes expected = Concat({
        {0xFE, 0x7F},                          // object 0x7FFE: short form
        {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00},  // object 0x7FFF: long form
        {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00},
        Text("CTestNode"),
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // node: value 0, null child
        {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80},  // class 0x8000: long form
        {0x01, 0x80},                          // class 1: short form
    });
    EXPECT_EQ(tail, expected);

    Load(bytes, [&](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> read;
        for (size_t i = 0; i < leaves.size(); ++i) read.emplace_back(ar.ReadObject(RUNTIME_CLASS(CTestLeaf)));
        // Back-references return objects already held in read, so they are compared and not added,
        // or they would be deleted twice.
        EXPECT_EQ(ar.ReadObject(nullptr), read[0x7FFC].get());
        EXPECT_EQ(ar.ReadObject(nullptr), read[0x7FFD].get());
        read.emplace_back(ar.ReadObject(RUNTIME_CLASS(CTestNode)));
        EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CTestNode));
        EXPECT_EQ(ar.ReadClass(), RUNTIME_CLASS(CTestLeaf));
    });
}

TEST(CoreArchive, VersionableSchemaIsHandedToTheObject) {
    // CTestLeaf is versionable: an object stored with schema 9 is read, and its schema seen.
    Bytes bytes = Concat({{0xFF, 0xFF, 0x09, 0x00, 0x09, 0x00}, Text("CTestLeaf"), {0x01, 0x80}});
    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<CObject> a(ar.ReadObject(nullptr));
        std::unique_ptr<CObject> b(ar.ReadObject(nullptr));
        EXPECT_TRUE(b->IsKindOf(RUNTIME_CLASS(CTestLeaf)));
        // Once ReadObject has returned, no schema is pending and the call gives -1.
        EXPECT_EQ(ar.GetObjectSchema(), static_cast<UINT>(-1));
    });
    Bytes classOnly = Concat({{0xFF, 0xFF, 0x09, 0x00, 0x09, 0x00}, Text("CTestLeaf")});
    Load(classOnly, [](CArchive& ar) {
        // Reads the class record alone, so the schema is still there to be asked for. The first
        // call returns 9 and clears it, and the second gets -1.
        ar.SerializeClass(RUNTIME_CLASS(CTestLeaf));
        EXPECT_EQ(ar.GetObjectSchema(), 9u);
        EXPECT_EQ(ar.GetObjectSchema(), static_cast<UINT>(-1));
    });
    // The stored schema goes out as a WORD, without the versionable bit.
    EXPECT_EQ(Store([](CArchive& ar) { ar.SerializeClass(RUNTIME_CLASS(CTestLeaf)); }),
              Concat({{0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Text("CTestLeaf")}));
}

TEST(CoreArchive, BadTagsAndClassesThrowTheirCause) {
    // Each entry is built to reach its own check. The name with a NUL begins with the nine letters
    // of a known class, so a comparison stopping at the NUL would accept it. The reference to a
    // class is a complete node whose child index 1 is the class's own entry. The last entry has a
    // schema the versionable leaf accepts, so what fails is its class against the node asked for.
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    } cases[] = {
        {"unknown class name", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00}, Text("CNoSuchX")}),
         CArchiveException::badClass},
        {"class name with a NUL", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Text(std::string("CTestNode\0", 10))}),
         CArchiveException::badClass},
        {"class not serializable", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Text("CTestPlain")}),
         CArchiveException::badClass},
        {"schema differs", Concat({{0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Text("CTestNode")}),
         CArchiveException::badSchema},
        {"class tag beyond the map", {0x05, 0x80}, CArchiveException::badIndex},
        {"class tag 0", {0x00, 0x80}, CArchiveException::badIndex},
        {"long class tag beyond the map", {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80}, CArchiveException::badIndex},
        {"object reference beyond the map", {0x03, 0x00}, CArchiveException::badIndex},
        {"long object reference beyond the map", {0xFF, 0x7F, 0x01, 0x00, 0x01, 0x00}, CArchiveException::badIndex},
        {"object reference to a class",
         Concat({{0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Text("CTestNode"), {0, 0, 0, 0, 0x01, 0x00}}),
         CArchiveException::badIndex},
        {"object of another class than asked", Concat({{0xFF, 0xFF, 0x09, 0x00, 0x09, 0x00}, Text("CTestLeaf")}),
         CArchiveException::badClass},
    };
    for (const Case& c : cases) {
        // If a read succeeds against expectation, the object is deleted and the comparison of
        // causes fails.
        int cause = ThrownCause<CArchiveException>(
            [&] { Load(c.bytes, [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CTestNode)); }); });
        EXPECT_EQ(cause, c.cause) << c.what;
    }
}

TEST(CoreArchive, AClassTagWhereAnObjectIsExpectedByReadClass) {
    // The tag 0x0001 lacks the high bit, so it is an object reference where ReadClass needs a
    // class.
    EXPECT_EQ(ThrownCause<CArchiveException>([] {
                  Load({0x01, 0x00}, [](CArchive& ar) { ar.ReadClass(); });
              }),
              CArchiveException::badIndex);
}

TEST(CoreArchive, WrongDirectionAndUnserializableClassesThrow) {
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    BYTE b;
    EXPECT_EQ(ThrownCause<CArchiveException>([&] { storing >> b; }), CArchiveException::writeOnly);
    EXPECT_EQ(ThrownCause<CArchiveException>([&] { storing.ReadObject(nullptr); }), CArchiveException::writeOnly);
    CTestPlain plain;
    // The refused object leaves the storing archive usable: it is closed normally below.
    EXPECT_EQ(ThrownCause<CArchiveException>([&] { storing << &plain; }), CArchiveException::badClass);
    storing.Close();

    Bytes data = {1, 2, 3};
    CMemFile input(data.data(), 3);
    CArchive loading(&input, CArchive::load);
    EXPECT_EQ(ThrownCause<CArchiveException>([&] { loading << BYTE(1); }), CArchiveException::readOnly);
    EXPECT_EQ(ThrownCause<CArchiveException>([&] { loading.Write("x", 1); }), CArchiveException::readOnly);
}

TEST(CoreArchive, RawReadsStopAtTheEndOfTheData) {
    Bytes data(1000);
    // Steps of 7 do not repeat within 256 bytes, so bytes from a wrong place in the 128-byte
    // buffer would not match.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7);
    Load(
        data,
        [&](CArchive& ar) {
            BYTE first[3];
            EXPECT_EQ(ar.Read(first, 3), 3u);
            Bytes rest(2000);
            // Read returns a short count at the end of the data, 1000 - 3 = 997, and then 0, where
            // the >> operators throw endOfFile.
            EXPECT_EQ(ar.Read(rest.data(), 2000), 997u);
            EXPECT_TRUE(std::equal(data.begin() + 3, data.end(), rest.begin()));
            EXPECT_EQ(ar.Read(rest.data(), 10), 0u);
        },
        128);
}

TEST(CoreArchive, EveryTruncationThrowsEndOfFile) {
    CTestNode a, b;
    a.m_value = 1;
    b.m_pChild = &a;
    CString longText('q', 300);
    Bytes whole = Store([&](CArchive& ar) {
        ar << BYTE(1) << WORD(2) << DWORD(3) << 4.0 << LONGLONG(5);
        ar << CString("abc") << longText << CString('r', 70000);
        ar.WriteCount(0x10000);
        ar << CTime(static_cast<time_t>(77)) << &a << &b << &a;
    });
    // The UTF-16 string and the 64-bit time are written by hand and appended, so that their longer
    // forms are cut as well.
    Bytes wide = {0xFF, 0xFE, 0xFF, 0x02, 0x42, 0x30, 0x41, 0x00};
    Bytes escapedTime = {0x0A, 0x00, 0x00, 0x80, 1, 2, 3, 4, 5, 6, 7, 8};
    whole = Concat({whole, wide, escapedTime});

    // The reads follow the order of the writes above, then the two appended pieces; a value added
    // to one side needs its partner on the other.
    auto readAll = [](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> objects;
        BYTE by;
        WORD w;
        DWORD dw;
        double d;
        LONGLONG ll;
        CString s1, s2, s3, s4;
        CTime t1, t2;
        ar >> by >> w >> dw >> d >> ll >> s1 >> s2 >> s3;
        ar.ReadCount();
        ar >> t1;
        for (int i = 0; i < 2; ++i) objects.emplace_back(ar.ReadObject(nullptr));
        // The third object is a again, already owned by the vector, so its pointer is dropped.
        ar.ReadObject(nullptr);
        ar >> s4 >> t2;
    };
    Load(whole, readAll);  // the whole stream reads cleanly
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Bytes part(whole.begin(), whole.begin() + cut);
        // With 128 bytes the end is met after many refills, with 4096 often in the first fill.
        for (int bufferSize : {128, 4096}) {
            int cause = ThrownCause<CArchiveException>([&] { Load(part, readAll, bufferSize); });
            ASSERT_EQ(cause, CArchiveException::endOfFile) << "cut at " << cut << " of " << whole.size();
        }
        // With the loop's own step the cuts here lie 998 apart: 401, 1399 and so on. The stream
        // has 70398 bytes, and the last jump lands at 70261, before the 61 bytes that follow the
        // long string, which are then cut one by one. Another stream length moves that landing
        // point.
        if (cut > 400 && cut < whole.size() - 200)
            cut += 997;  // the middle of the 70000-byte string needs only a few cuts
    }
}

TEST(CoreArchive, HugeLengthOnShortDataFailsWithoutAllocatingIt) {
    Bytes lie = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};  // 0x7FFFFFFF bytes
    EXPECT_EQ(ThrownCause<CArchiveException>([&] {
                  Load(lie, [](CArchive& ar) {
                      CString s;
                      ar >> s;
                  });
              }),
              CArchiveException::endOfFile);
    // The 64-bit length is 0x100000000, whose low 32 bits are zero: cut down to 32 bits it would
    // pass as an empty string. The check accepts every cause but -1.
    Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_NE(ThrownCause<CArchiveException>([&] {
                  Load(huge, [](CArchive& ar) {
                      CString s;
                      ar >> s;
                  });
              }),
              -1);
}

TEST(CoreArchive, BuffersAcrossAFileAndGivesBackUnreadBytes) {
    char dir[] = "/tmp/mfccore_archiveXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    CString path = CString(dir) + "/data.bin";
    {
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        // The 4000 bytes pass through a buffer of 128, so storing has to write to the file many
        // times before Close.
        CArchive ar(&out, CArchive::store, 128);
        for (DWORD i = 0; i < 1000; ++i) ar << i;
        ar.Close();
        EXPECT_EQ(out.GetLength(), 4000u);
    }
    {
        CFile in(path, CFile::modeRead);
        CArchive ar(&in, CArchive::load, 128);
        EXPECT_EQ(ar.GetFile(), &in);
        EXPECT_EQ(ar.m_strFileName, path);
        DWORD v = 0;
        for (DWORD i = 0; i < 10; ++i) {
            ar >> v;
            ASSERT_EQ(v, i);
        }
        ar.Flush();  // the file is put back where the archive stopped reading
        // Ten DWORDs make 40 bytes, although the archive had read further ahead into its buffer.
        EXPECT_EQ(in.GetPosition(), 40u);
        ar.Close();
        EXPECT_EQ(ar.GetFile(), nullptr);
    }
    CFile::Remove(path);
    rmdir(dir);
}

TEST(CoreArchive, AbortDropsWhatIsBuffered) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << DWORD(1);
        // After Abort the destructor has nothing to write, so the file stays empty and serves the
        // second archive from its start.
        ar.Abort();
    }
    EXPECT_EQ(file.GetLength(), 0u);
    {
        CArchive ar(&file, CArchive::store);
        ar << DWORD(1);
    }  // the destructor flushes
    EXPECT_EQ(file.GetLength(), 4u);
}

TEST(CoreArchive, WorksThroughACallersSmallBuffer) {
    BYTE storeBuffer[16], loadBuffer[16];
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, sizeof storeBuffer, storeBuffer);
        for (LONG i = 0; i < 100; ++i) ar << i << CString('s', i % 20);
        ar.Close();
    }
    // A hundred values of 4 bytes, a length byte for each string, and the text: lengths 0 to 19
    // add up to 190, five times over. The strings above 16 bytes are longer than the whole buffer.
    EXPECT_EQ(file.GetLength(), 100u * 4 + 100 + 950);
    // Storing left the file at its end, and the loading archive reads from the current position.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, sizeof loadBuffer, loadBuffer);
    for (LONG i = 0; i < 100; ++i) {
        LONG v;
        CString s;
        ar >> v >> s;
        ASSERT_EQ(v, i);
        ASSERT_EQ(s, CString('s', i % 20));
    }
    BYTE extra;
    EXPECT_EQ(ar.Read(&extra, 1), 0u);
}

// Bytes taken in place: across the end of a small buffer (the held bytes move to its start and
// the rest follows from the file), none when more are asked than the buffer holds or the data
// has, and a plain read still gets what was left.
TEST(CoreArchive, TakeBufferedHandsOutBytesInPlaceAcrossRefills) {
    Bytes bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = BYTE(i);
    Load(
        bytes,
        [](CArchive& ar) {
            const BYTE* first = ar.TakeBuffered(120);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first[0], 0);
            EXPECT_EQ(first[119], 119);
            // A refill reuses the buffer, so the bytes behind the earlier pointer are checked
            // before this call.
            const BYTE* straddling = ar.TakeBuffered(16);  // 8 held, 8 from the file
            ASSERT_NE(straddling, nullptr);
            EXPECT_EQ(straddling[0], 120);
            EXPECT_EQ(straddling[15], 135);
            EXPECT_EQ(ar.TakeBuffered(129), nullptr);  // more than the 128-byte buffer
            const BYTE* next = ar.TakeBuffered(100);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next[0], 136);
            // A refused request consumes nothing: the plain read below still gets the 64 bytes,
            // 300 less the 120, 16 and 100 taken.
            EXPECT_EQ(ar.TakeBuffered(65), nullptr);  // 64 left
            BYTE rest[80] = {};
            EXPECT_EQ(ar.Read(rest, sizeof rest), 64u);
            EXPECT_EQ(rest[0], 236);
            EXPECT_EQ(rest[63], 43);  // 299 as a byte
            EXPECT_EQ(ar.TakeBuffered(1), nullptr);
        },
        128);
}

TEST(CoreArchive, TakeBufferedRefusesAStoringArchive) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << BYTE(1);
    // The refusal is thrown, not returned as null, and the archive can still be closed afterwards.
    EXPECT_EQ(ThrownCause<CArchiveException>([&] { ar.TakeBuffered(1); }), CArchiveException::writeOnly);
    ar.Close();
}
