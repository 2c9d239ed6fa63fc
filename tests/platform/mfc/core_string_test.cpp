// CString behaviours the system relies on: byte lengths with embedded NULs, double-byte aware
// case folding and searching of Shift-JIS text, clamped extraction, editing and formatting.
#include <afx.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// "表" is 0x95 0x5C: its trail byte is a backslash. "ア" (full width) is 0x83 0x41: its trail
// byte is the letter 'A'. "ソ" is 0x83 0x5C.
const char kHyo[] = "\x95\x5C";
// The lead byte 0x83 claims the next byte, so the 0x41 here is half of a character and must not be
// taken for a letter by searches, folding or replacement.
const char kKataA[] = "\x83\x41";

}  // namespace

TEST(CoreString, ConstructionKeepsEveryByte) {
    // The explicit length makes the NUL an ordinary byte. The string holds a, b, NUL, c, d, so
    // index 3 is 'c'. Without the length, construction would stop at the NUL after two bytes.
    CString withNul("ab\0cd", 5);
    EXPECT_EQ(withNul.GetLength(), 5);
    EXPECT_EQ(withNul.GetAt(3), 'c');
    EXPECT_EQ(CString(static_cast<LPCSTR>(nullptr)).GetLength(), 0);
    EXPECT_EQ(CString('x', 3), CString("xxx"));
    EXPECT_EQ(CString('x', -2).GetLength(), 0);
    EXPECT_EQ(CString("abc", 0).GetLength(), 0);
    CString s("abc");
    // Reading at the length or at a negative index gives NUL.
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    // Index 5 lies outside the three characters, so this call changes nothing; only the write at
    // index 1 shows in the result.
    s.SetAt(5, 'z');
    s.SetAt(1, 'X');
    EXPECT_STREQ(s, "aXc");
}

TEST(CoreString, ComparesBytesUnsigned) {
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_LT(CString("ab").Compare("abc"), 0);
    EXPECT_GT(CString("\x95").Compare("a"), 0);  // 0x95 sorts after 'a'
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE("abd" != CString("abc"));
    // The two strings differ only after the embedded NUL, so equality has to compare all three
    // bytes and not stop at the terminator.
    EXPECT_NE(CString("a\0b", 3), CString("a\0c", 3));
}

TEST(CoreString, CompareNoCaseFoldsSingleByteLettersOnly) {
    EXPECT_EQ(CString("Jww.JWW").CompareNoCase("jww.jww"), 0);
    // "ア" ends in 'A' and "" + 0x83 0x61 ends in 'a': trail bytes are not letters.
    EXPECT_NE(CString(kKataA).CompareNoCase("\x83\x61"), 0);
}

// Folding walks the text by characters: a lead byte and its trail byte are copied as a pair, and
// only single bytes are folded. In 0x83 0x61 'x' the upper case changes the 'x' but leaves 0x61,
// although that byte alone would be 'a'. A lead byte with nothing after it stays as it is.
TEST(CoreString, CaseFoldingNeverTouchesATrailByte) {
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"abcXYZ", "ABCXYZ", "abcxyz"},
        {"\x83\x61x", "\x83\x61X", "\x83\x61x"},  // trail byte 'a' stays
        {"\x83\x41Q\x83\x41", "\x83\x41Q\x83\x41", "\x83\x41q\x83\x41"},
        {"\x83", "\x83", "\x83"},  // lone lead byte at the end
        {"a\xE0\x7A"
         "b",
         "A\xE0\x7A"
         "B",
         "a\xE0\x7A"
         "b"},
        {"\xB1z", "\xB1Z", "\xB1z"},  // half-width kana is single-byte
    };
    for (const Case& c : cases) {
        // MakeUpper and MakeLower change the string in place, so each direction needs its own copy
        // of the input.
        CString up(c.in), low(c.in);
        EXPECT_STREQ(up.MakeUpper(), c.upper) << c.in;
        EXPECT_STREQ(low.MakeLower(), c.lower) << c.in;
    }
}

TEST(CoreString, SearchesStartAtCharacterBoundaries) {
    // The byte offsets are 0 to 2 for "C:\", 3 and 4 for the double-byte character, 5 for the
    // separator, 6 for 'a' and 7 for the dot. Results are byte offsets, not character counts.
    CString path = CString("C:\\") + kHyo + "\\a.jww";  // C:\表\a.jww
    EXPECT_EQ(path.Find('\\'), 2);
    EXPECT_EQ(path.Find('\\', 3), 5);  // not the trail byte of 表 at 4
    EXPECT_EQ(path.ReverseFind('\\'), 5);
    EXPECT_EQ(CString(kHyo).ReverseFind('\\'), -1);
    EXPECT_EQ(CString(kHyo).Find('\\'), -1);
    EXPECT_EQ(path.Find(".jww"), 7);
    EXPECT_EQ(path.Find("\\a"), 5);
    EXPECT_EQ(CString(kKataA).Find("A"), -1);
    EXPECT_EQ(path.FindOneOf("./"), 7);
    EXPECT_EQ(path.FindOneOf("\\"), 2);
    EXPECT_EQ(CString(kHyo).FindOneOf("\\"), -1);
    // A double-byte character in the set matches as a whole: the same text that holds no backslash
    // does hold this character, at offset 0.
    EXPECT_EQ(CString(kHyo).FindOneOf(kHyo), 0);
}

TEST(CoreString, SearchBoundsGiveMinusOne) {
    CString s("abcabc");
    EXPECT_EQ(s.Find('a', 1), 3);
    EXPECT_EQ(s.Find('a', 6), -1);
    // A negative start is refused, not treated as 0; otherwise the answer would be 0.
    EXPECT_EQ(s.Find('a', -1), -1);
    EXPECT_EQ(s.Find("bc", 5), -1);
    // An empty text is found at the start itself, even when the start equals the length of 6. A
    // start of 7 is past the end and gives -1.
    EXPECT_EQ(s.Find("", 6), 6);
    EXPECT_EQ(s.Find("bc", 7), -1);
    EXPECT_EQ(s.Find("abcabcd"), -1);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    EXPECT_EQ(CString().Find('a'), -1);
}

TEST(CoreString, ExtractionClampsToTheString) {
    struct Case {
        int first, count;
        const char* mid;
    } cases[] = {{0, 3, "abc"}, {2, 2, "cd"}, {4, 10, "ef"}, {6, 1, ""}, {9, 1, ""}, {-3, 2, "ab"}, {2, -1, ""}};
    CString s("abcdef");
    // The start is clamped first and the count then applies from there: (-3, 2) starts at 0 and
    // still takes two characters, "ab". (4, 10) is cut to the two characters left, and a negative
    // count or a start at or past the end gives an empty string.
    for (const Case& c : cases) EXPECT_STREQ(s.Mid(c.first, c.count), c.mid) << c.first << "," << c.count;
    EXPECT_STREQ(s.Mid(4), "ef");
    EXPECT_STREQ(s.Mid(7), "");
    EXPECT_STREQ(s.Left(2), "ab");
    EXPECT_STREQ(s.Left(99), "abcdef");
    EXPECT_STREQ(s.Left(-1), "");
    EXPECT_STREQ(s.Right(2), "ef");
    EXPECT_STREQ(s.Right(99), "abcdef");
    EXPECT_STREQ(s.Right(-1), "");
}

TEST(CoreString, ReplaceAndRemoveSkipTrailBytes) {
    CString path = CString("a\\") + kHyo + "\\b";
    // The bytes of path hold 0x5C three times, but the middle one is a trail byte. Two
    // replacements are counted, and the double-byte character survives.
    EXPECT_EQ(path.Replace('\\', '/'), 2);
    EXPECT_EQ(path, CString("a/") + kHyo + "/b");

    CString text = CString("x") + kHyo + "x\\";
    EXPECT_EQ(text.Remove('\\'), 1);
    EXPECT_EQ(text, CString("x") + kHyo + "x");

    CString words("one two two");
    EXPECT_EQ(words.Replace("two", "2"), 2);
    EXPECT_STREQ(words, "one 2 2");
    // An empty search text matches nowhere here and reports 0, which also keeps the replacement
    // from looping without progress.
    EXPECT_EQ(words.Replace("", "z"), 0);
    EXPECT_EQ(words.Replace(" 2", ""), 2);
    EXPECT_STREQ(words, "one");

    // The bytes are 0x83 0x41 0x41. Only the last 0x41 stands alone as the letter 'A', so one
    // replacement is made.
    CString kana = CString(kKataA) + "A";
    EXPECT_EQ(kana.Replace("A", "B"), 1);
    EXPECT_EQ(kana, CString(kKataA) + "B");
}

TEST(CoreString, InsertDeleteAndTrim) {
    CString s("abc");
    // Insert and Delete return the new length, not a position: three characters plus two give 5.
    EXPECT_EQ(s.Insert(1, "XY"), 5);
    EXPECT_STREQ(s, "aXYbc");
    // An index past the end appends.
    EXPECT_EQ(s.Insert(99, '!'), 6);
    EXPECT_STREQ(s, "aXYbc!");
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_STREQ(s, "abc!");
    // The count is cut to what follows index 3, the single '!'. A start past the end, as in the
    // next call, removes nothing and returns the unchanged length.
    EXPECT_EQ(s.Delete(3, 10), 3);
    EXPECT_EQ(s.Delete(9, 1), 3);
    EXPECT_STREQ(s, "abc");

    CString padded(" \t x y \r\n");
    EXPECT_STREQ(padded.Trim(), "x y");
    CString quoted("\"\"val\"");
    EXPECT_STREQ(quoted.Trim('"'), "val");
    CString zeros("00120");
    EXPECT_STREQ(zeros.TrimLeft('0'), "120");
    // TrimLeft has already changed zeros in place to "120", so only the final zero is left to
    // remove.
    EXPECT_STREQ(zeros.TrimRight("0"), "12");
    // A trailing double-byte character whose trail byte is in the set stays whole.
    CString hyo = CString("a") + kHyo;
    EXPECT_EQ(hyo.TrimRight("\\"), CString("a") + kHyo);
}

TEST(CoreString, BufferAccess) {
    CString s;
    // GetBuffer hands out the string's own storage with room for 16 characters. After writing
    // directly, ReleaseBuffer must be called so that the length is set again; without an argument
    // it measures up to the first NUL.
    char* buf = s.GetBuffer(16);
    std::strcpy(buf, "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_STREQ(s, "hello");

    // A minimum of 0 keeps the present text, so one byte can be edited in place. ReleaseBuffer(3)
    // then cuts "hEllo" to "hEl".
    buf = s.GetBuffer(0);
    buf[1] = 'E';
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "hEl");

    // Here the length becomes 4 at once, so the embedded NUL counts even before the buffer is
    // released.
    buf = s.GetBufferSetLength(4);
    std::memcpy(buf, "ab\0d", 4);
    EXPECT_EQ(s.GetLength(), 4);
    // A length beyond the present one cannot lengthen the string: it stays at 4. The next release,
    // without an argument, stops at the NUL after "ab" and gives 2.
    s.ReleaseBuffer(99);
    EXPECT_EQ(s.GetLength(), 4);
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "ab");
}

TEST(CoreString, FormatAndAppendFormat) {
    CString s;
    s.Format("KVN_GROUP_%d", 12);
    EXPECT_STREQ(s, "KVN_GROUP_12");
    CString name("CData");
    // The cast passes a plain char pointer through the variable arguments. The width in %5.2f pads
    // "3.14" to five characters, which is the blank after the first bar.
    s.Format("%s%s|%5.2f|%%|%c", static_cast<LPCSTR>(name), "Sen", 3.14159, 'z');
    EXPECT_STREQ(s, "CDataSen| 3.14|%|z");
    s.AppendFormat("-%03X", 0x2a);
    EXPECT_STREQ(s, "CDataSen| 3.14|%|z-02A");
    CString big;
    // The result is far longer than a small fixed buffer would hold, so Format has to size its
    // storage by the output.
    big.Format("%s", std::string(5000, 'q').c_str());
    EXPECT_EQ(big.GetLength(), 5000);
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CoreString, Concatenation) {
    CString a("ab");
    a += "cd";
    a += CString("e");
    a += 'f';
    EXPECT_STREQ(a, "abcdef");
    EXPECT_STREQ("x" + a + 'y', "xabcdefy");
    EXPECT_STREQ(CString("a\0b", 3) + "c", CString("a\0bc", 4));
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(CoreString, LoadStringReadsTheResourceModuleInShiftJis) {
    // The handle is only a key under which the strings are registered; no module is loaded for it.
    HMODULE module = reinterpret_cast<HMODULE>(0x5A00);  // a module known to the resources only
    std::string longText(1000, 'w');
    const Win32StringEntry entries[] = {
        {2003, "%d%%変換済"},
        {2004, longText.c_str()},
    };
    ASSERT_TRUE(Win32AddStrings(module, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), entries, 2));
    // The resource handle is shared state, so the previous one is kept and put back at the end for
    // later tests.
    HINSTANCE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(module);

    CString text("unchanged");
    // A missing identifier returns FALSE and leaves the old text alone.
    EXPECT_FALSE(text.LoadString(2005));
    EXPECT_STREQ(text, "unchanged");
    ASSERT_TRUE(text.LoadString(2003));
    // The entry is written in this source's encoding but arrives as Shift-JIS bytes. The percent
    // signs come through untouched, because loading does no formatting.
    EXPECT_EQ(text, CString("%d%%\x95\xCF\x8A\xB7\x8D\xCF"));
    ASSERT_TRUE(text.LoadString(2004));
    EXPECT_EQ(text.GetLength(), 1000);

    AfxSetResourceHandle(saved);
    Win32RemoveModuleResources(module);
}
