// The plug-in's Japanese string table (error texts 101 to 105 and 201 to 226, the texts of the
// progress dialog and its error list), the loading of a string as Shift-JIS, and the loading of
// a dialog template in the host's language.
#include "conversion/conversion_strings.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "conversion/extr_cmd_dll.h"
#include "host/host_command_state.h"
#include "host/host_language.h"
#include "host/host_transport.h"

namespace {

// Turns string ids into Shift-JIS text for the rest of the plug-in. ConvRegisterStrings files the
// table below in a module under the Japanese language id; ConvLoadString looks a text up as a
// string resource in the language the host reports at that moment. Its path runs from the id to a
// block of 16 strings, to one UTF-16 entry in that block, to Shift-JIS bytes and last to a cut at
// the caller's limit. A failure at any step gives an empty string, so callers see no separate
// error.
const Win32StringEntry kJapaneseStrings[] = {
    {101, "指定したファイルが破損しています。"},
    {102, "指定したファイルが開けません。"},
    {103, "ヘッダー情報が異常です。"},
    {104, "JWWの当バージョン（%.2f）は、未対応です。"},
    {105, "変換後のファイルパスが255バイトを超えています。"},
    {201, "線種情報が異常です。"},
    {202, "線色情報が異常です。"},
    {203, "線幅情報が異常です。"},
    {204, "レイヤー情報が異常です。"},
    {205, "直線のパラメータが異常です。"},
    {206, "円のパラメータが異常です。"},
    {207, "円弧のパラメータが異常です。"},
    {208, "楕円のパラメータが異常です。"},
    {209, "楕円弧のパラメータが異常です。"},
    {210, "文字のパラメータが異常です。"},
    {211, "ソリッド図形のパラメータが異常です。"},
    {212, "ブロック図形のパラメータが異常です。"},
    {213, "ブロック図形の図形リストが異常です。"},
    {214, "同梱画像が破損しています。"},
    {215, "画像ファイルが開けません。"},
    {216, "ユーザー定義線種数の上限に達しました。\n登録できない線種を未定義線種で置き換えました。"},
    {217, "変換できない線種を未定義線種で置き換えました。"},
    {218, "画像を保存できないファイル形式で保存されました。\n画像データを破棄して保存しました。"},
    {219, "同梱画像が存在しません。"},
    {220, "同梱用画像を一時保存できません。"},
    {221, "一時保存された同梱用画像が開けません。"},
    {222, "同梱用画像を保存できません。"},
    {223, "リンク用画像を保存できません。"},
    {224, "ソリッド図形に変換できません。\nハッチングに置き換えました。"},
    {225, "要素形状が異常です。"},
    {226, "ラスターデータが取得出来ません。"},
    {2003, "%d%%変換済"},
    {2004, "ID"},
    {2005, "エラー内容"},
    {2006, "ファイルパス"},
    {2007, "エラー内容一覧"},
    {2008, "エラー"},
    {2010, "終了"},
    {2019, "単独要素の処理を実行中です。"},
    {2020, "ブロック要素の処理を実行中です。"},
    {2021, "画像要素の処理を実行中です。"},
    {2022, "処理を終了しました。"},
    {2011, "ＱＵＯＲＥＬ ゴシック"},
    {2034, "ＭＳ ゴシック"},
    {2016, "・"},
    {2017, "･"},
    {2023, "エラーが発生した場合は %s 以下にログファイルを出力します。"},
    {2026, "完了"},
    {2000, "変換条件設定"},
    {2012, "完了"},
    {2013, "取消"},
    {2014, "保存"},
    {2015, "ヘルプ"},
    {2024, "Jw_cad図面を開く"},
    {2025, "Jw_cad図面形式による保存"},
    {2029, "軸傾中です。\n軸傾を解除してください。"},
    {2030, "出力範囲を指定    "},
    {2031, "範囲指定"},
    {2032, "始点を指示して下さい"},
    {2033, "終点を指示して下さい"},
    {2035, "標準全初期値"},
    {2036, "SXF全初期値"},
    {2037, "ユーザー設定%d"},
    {2038, "実線"},
    {2039, "破線"},
    {2040, "跳び破線"},
    {2041, "一点長鎖線"},
    {2042, "二点長鎖線"},
    {2043, "三点長鎖線"},
    {2044, "点線"},
    {2045, "一点鎖線"},
    {2046, "二点鎖線"},
    {2047, "一点短鎖線"},
    {2048, "一点二短鎖線"},
    {2049, "二点短鎖線"},
    {2050, "二点二短鎖線"},
    {2051, "三点短鎖線"},
    {2052, "三点二短鎖線"},
    {2053, "線種%d"},
    {2054, "補助線種"},
    {2055, "要素属性変換表"},
    {2056, "相対パス"},
    {2057, "絶対パス"},
};

// Cuts a Shift-JIS text to at most `limit` bytes without splitting a double-byte character.
size_t CutLength(const std::string& text, size_t limit) {
    // i moves by whole characters, so it stands on a character boundary at each test. Three
    // double-byte characters with a limit of 5 take i through 0, 2 and 4; 4 + 2 exceeds 5, and the
    // result is 4.
    size_t i = 0;
    while (i < text.size()) {
        const size_t width = ::IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
        if (i + width > limit) {
            break;
        }
        i += width;
    }
    return i;
}

// The UTF-16 text of string `id` in a string-table block (16 entries of a 16-bit length and
// that many units); false when the block is too short or the entry empty.
bool TextInBlock(const BYTE* block, DWORD size, UINT id, std::u16string& text) {
    // Entries vary in length and have no index, so the walk must step over those before the wanted
    // one. Id 201 is entry 9 (201 % 16), reached after entries 0 to 8.
    DWORD offset = 0;
    for (UINT entry = 0; entry < 16; ++entry) {
        if (offset + 2 > size) {
            return false;
        }
        // The length is put together from single bytes, low byte first, so the block needs no
        // alignment.
        const WORD length = static_cast<WORD>(block[offset] | (block[offset + 1] << 8));
        offset += 2;
        // The length counts 16-bit units, hence the doubling. Skipped entries are checked too,
        // which keeps offset within the block for the next round.
        if (offset + 2u * length > size) {
            return false;
        }
        if (entry == id % 16) {
            text.resize(length);
            for (WORD i = 0; i < length; ++i) {
                const DWORD at = offset + 2u * i;
                text[i] = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
            }
            // An id without a text can share a block with ids that have one, as 2009 does with
            // 2008; its empty entry counts as not found.
            return length > 0;
        }
        offset += 2u * length;
    }
    return false;
}

// The Shift-JIS form of a UTF-16 text.
std::string ToShiftJis(const std::u16string& text) {
    const int units = static_cast<int>(text.size());
    // The first call only measures. The explicit unit count means that no terminating null is
    // counted or written, so size is exactly the text's bytes.
    const int size = ::WideCharToMultiByte(932, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::string();
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(932, 0, text.data(), units, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace

WORD ConvHostLanguage() { return g_hostWindow != nullptr ? static_cast<WORD>(HostGetUiLanguage()) : 0; }

void ConvRegisterStrings(HMODULE module) {
    ::Win32AddStrings(module, kLanguageJapanese, kJapaneseStrings, std::size(kJapaneseStrings));
}

CString ConvLoadString(UINT id, int maxBytes) {
    const HMODULE module = ConvGetResourceModule();
    // Blocks are numbered from 1 and hold 16 ids each: 201 / 16 + 1 gives block 13, and 2003 lies
    // in block 126 as entry 3.
    const HRSRC found = ::FindResourceExA(module, RT_STRING, MAKEINTRESOURCE(id / 16 + 1), ConvHostLanguage());
    const void* block = found != nullptr ? ::LockResource(::LoadResource(module, found)) : nullptr;
    std::u16string text;
    // A maxBytes of 1 or less leaves no room for text, and 0 or less would make maxBytes - 1
    // negative and huge once cast to size_t. The null test comes first so that TextInBlock gets a
    // real block.
    if (block == nullptr || maxBytes <= 1 ||
        !TextInBlock(static_cast<const BYTE*>(block), ::SizeofResource(module, found), id, text)) {
        return CString();
    }
    const std::string bytes = ToShiftJis(text);
    const size_t length = CutLength(bytes, static_cast<size_t>(maxBytes - 1));
    return CString(bytes.data(), static_cast<int>(length));
}

// The language is not passed here, unlike in ConvLoadString: choosing it is left to the host's
// loader.
LPCDLGTEMPLATEA ConvLoadDialogTemplate(UINT id) {
    return HostLoadLangDialog(ConvGetResourceModule(), MAKEINTRESOURCEA(id));
}
