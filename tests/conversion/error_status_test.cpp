// The error list: codes kept once per file in report order, a new entry per file, the walk
// over the entries, the message texts, and that nothing is sent without a progress dialog.
#include "conversion/error_status.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"

namespace {

std::string Sjis(const char* utf8) { return Win32Utf8ToSjis(utf8); }

std::string Bytes(const CString& text) {
    return std::string(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
}

// Sets the current file of the application object and gives it back afterwards.
class ErrorStatusTest : public testing::Test {
protected:
    void SetUp() override {
        // Makes the module's own object the one that ConvGetApp returns, before its path and
        // version are saved. The error list reads both from there, so a test that changes them
        // would affect later ones without TearDown.
        ConvSetApp(ConvGetModuleApp());
        m_savedPath = App().GetCurrentFilePath();
        m_savedVersion = App().GetReadVersion();
    }
    void TearDown() override {
        App().SetCurrentFilePath(m_savedPath);
        App().SetReadVersion(m_savedVersion);
    }
    static CExtrCmdDLL& App() { return *ConvGetApp(); }

private:
    CString m_savedPath;
    int m_savedVersion = 700;
};

TEST_F(ErrorStatusTest, KeepsEachCodeOnceInTheOrderOfItsFirstReport) {
    CErrorStatusCtl errors;
    App().SetCurrentFilePath("C:\\a.jww");
    // Repeats are dropped and the first position counts: 205, 202, 205, 226, 202 leaves 205, 202,
    // 226.
    for (UINT code : {205u, 202u, 205u, 226u, 202u}) {
        errors.Report(code);
    }
    ASSERT_EQ(errors.GetInfoCount(), 1);
    CErrorStatusInfo* info = errors.GetNextInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Bytes(info->GetFilePath()), "C:\\a.jww");
    ASSERT_EQ(info->GetCodeCount(), 3);
    EXPECT_EQ(info->GetCodeAt(0), 205u);
    EXPECT_EQ(info->GetCodeAt(1), 202u);
    EXPECT_EQ(info->GetCodeAt(2), 226u);
    // An index past the end or below zero gives 0 instead of a code, so callers need not check the
    // range first.
    EXPECT_EQ(info->GetCodeAt(3), 0u);
    EXPECT_EQ(info->GetCodeAt(-1), 0u);
}

// Codes are unique within an entry, not over the whole list, which is why 205 may appear again
// under the second file. The entry takes its path from the application object, so the new path has
// to be set before the first report for that file.
TEST_F(ErrorStatusTest, EachFileOpensANewEntryAfterTheCurrentOneIsForgotten) {
    CErrorStatusCtl errors;
    App().SetCurrentFilePath("C:\\one.jww");
    errors.Report(205);
    errors.ClearCurrentInfo();
    App().SetCurrentFilePath("C:\\two.jww");
    errors.Report(205);
    errors.Report(101);
    ASSERT_EQ(errors.GetInfoCount(), 2);
    EXPECT_EQ(Bytes(errors.GetNextInfo()->GetFilePath()), "C:\\one.jww");
    // Each call moves the walk on by one, so the pointer is kept for the two checks; a second call
    // would already be past this entry.
    CErrorStatusInfo* second = errors.GetNextInfo();
    EXPECT_EQ(Bytes(second->GetFilePath()), "C:\\two.jww");
    EXPECT_EQ(second->GetCodeCount(), 2);
}

TEST_F(ErrorStatusTest, TheWalkEndsWithOneNullAndThenStartsAgain) {
    CErrorStatusCtl errors;
    // An empty list gives null on every call, since there is no entry to start again from.
    EXPECT_EQ(errors.GetNextInfo(), nullptr);
    EXPECT_EQ(errors.GetNextInfo(), nullptr);
    errors.Report(201);
    errors.ClearCurrentInfo();
    errors.Report(202);
    CErrorStatusInfo* first = errors.GetNextInfo();
    CErrorStatusInfo* second = errors.GetNextInfo();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The null is given once and resets the walk: with two entries the calls return first, second,
    // null, first.
    EXPECT_EQ(errors.GetNextInfo(), nullptr);
    EXPECT_EQ(errors.GetNextInfo(), first);
}

TEST_F(ErrorStatusTest, AFileLevelCodeWithoutADialogIsOnlyRecorded) {
    CErrorStatusCtl errors;
    // The setting is compared with its earlier value and not with a fixed one, as it lives in the
    // shared object.
    const int ask = App().GetAskOnError();
    errors.Report(101);
    EXPECT_EQ(errors.GetInfoCount(), 1);
    EXPECT_EQ(App().GetAskOnError(), ask);
}

TEST_F(ErrorStatusTest, AnEmptyPathIsNotTaken) {
    CErrorStatusInfo info;
    EXPECT_TRUE(info.SetFilePath("x.jww"));
    // The refusal is reported by the return value, and the path set before stays in place.
    EXPECT_FALSE(info.SetFilePath(""));
    EXPECT_EQ(Bytes(info.GetFilePath()), "x.jww");
}

struct TextCase {
    UINT code;
    const char* utf8;
};

// Takes the fixture as well as the parameter, because the texts can depend on state of the
// application object such as the read version.
class ErrorTexts : public ErrorStatusTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ErrorTexts, AreTheJapaneseTextsInShiftJis) {
    CErrorStatusInfo info;
    // An entry gives texts only for codes it holds, so the code has to be added before its text is
    // asked for.
    info.AddCode(GetParam().code);
    EXPECT_EQ(Bytes(info.GetCodeText(GetParam().code)), Sjis(GetParam().utf8));
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorTexts,
                         testing::Values(TextCase{101, "指定したファイルが破損しています。"},
                                         TextCase{102, "指定したファイルが開けません。"},
                                         TextCase{105, "変換後のファイルパスが255バイトを超えています。"},
                                         TextCase{205, "直線のパラメータが異常です。"},
                                         TextCase{216,
                                                  "ユーザー定義線種数の上限に達しました。\n"
                                                  "登録できない線種を未定義線種で置き換えました。"},
                                         TextCase{226, "ラスターデータが取得出来ません。"}));

TEST_F(ErrorStatusTest, TheVersionTextShowsTheReadVersionOverAHundred) {
    CErrorStatusInfo info;
    info.AddCode(104);
    // The version is set after the code was added: the text is put together when it is asked for,
    // and 800 is shown as 8.00.
    App().SetReadVersion(800);
    EXPECT_EQ(Bytes(info.GetCodeText(104)), Sjis("JWWの当バージョン（8.00）は、未対応です。"));
}

TEST_F(ErrorStatusTest, ACodeThatTheEntryDoesNotHoldHasNoText) {
    CErrorStatusInfo info;
    info.AddCode(205);
    EXPECT_TRUE(info.GetCodeText(206).IsEmpty());
}

TEST(ConversionErrorCodes, EveryCodeHasItsTextAndOnlyTheFileCodesEndTheFile) {
    int codes = 0;
    // Runs through every number below 300, so a code with no text and a text with no code both
    // show up. Among the known codes, those below 200 end the file and the rest do not.
    for (UINT code = 0; code < 300; ++code) {
        const bool known = IsConversionErrorCode(code);
        EXPECT_EQ(!ConvLoadString(code).IsEmpty(), known) << code;
        if (known) {
            ++codes;
            EXPECT_EQ(IsFileLevelError(code), code < 200) << code;
        }
    }
    // The loop compares the code list with the texts only; a code missing from both would pass it,
    // and the fixed total catches that. Adding a code means raising this number.
    EXPECT_EQ(codes, 31);
}

TEST(ConversionStrings, AreCutBeforeADoubleByteCharacterThatDoesNotFit) {
    // "エラー" is three double-byte characters; 5 bytes (4 and the zero) keep two of them.
    EXPECT_EQ(Bytes(ConvLoadString(kStrErrorCaption, 5)), Sjis("エラ"));
    // The limit counts the zero: 6 leaves 5 bytes, where the third character would be cut in half
    // and is dropped whole, while 7 leaves the 6 bytes that all three need.
    EXPECT_EQ(Bytes(ConvLoadString(kStrErrorCaption, 6)), Sjis("エラ"));
    EXPECT_EQ(Bytes(ConvLoadString(kStrErrorCaption, 7)), Sjis("エラー"));
}

}  // namespace
