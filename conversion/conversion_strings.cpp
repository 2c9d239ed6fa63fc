// The plug-in's Japanese string table (error texts 101 to 105 and 201 to 226, the texts of the
// progress dialog and its error list) and the loading of a string as Shift-JIS.
#include "conversion/conversion_strings.h"

#include <windows.h>

#include <string>

namespace {

struct StringEntry {
    UINT id;
    const char16_t* text;
};

const StringEntry kJapaneseStrings[] = {
    {101, u"指定したファイルが破損しています。"},
    {102, u"指定したファイルが開けません。"},
    {103, u"ヘッダー情報が異常です。"},
    {104, u"JWWの当バージョン（%.2f）は、未対応です。"},
    {105, u"変換後のファイルパスが255バイトを超えています。"},
    {201, u"線種情報が異常です。"},
    {202, u"線色情報が異常です。"},
    {203, u"線幅情報が異常です。"},
    {204, u"レイヤー情報が異常です。"},
    {205, u"直線のパラメータが異常です。"},
    {206, u"円のパラメータが異常です。"},
    {207, u"円弧のパラメータが異常です。"},
    {208, u"楕円のパラメータが異常です。"},
    {209, u"楕円弧のパラメータが異常です。"},
    {210, u"文字のパラメータが異常です。"},
    {211, u"ソリッド図形のパラメータが異常です。"},
    {212, u"ブロック図形のパラメータが異常です。"},
    {213, u"ブロック図形の図形リストが異常です。"},
    {214, u"同梱画像が破損しています。"},
    {215, u"画像ファイルが開けません。"},
    {216, u"ユーザー定義線種数の上限に達しました。\n登録できない線種を未定義線種で置き換えました。"},
    {217, u"変換できない線種を未定義線種で置き換えました。"},
    {218, u"画像を保存できないファイル形式で保存されました。\n画像データを破棄して保存しました。"},
    {219, u"同梱画像が存在しません。"},
    {220, u"同梱用画像を一時保存できません。"},
    {221, u"一時保存された同梱用画像が開けません。"},
    {222, u"同梱用画像を保存できません。"},
    {223, u"リンク用画像を保存できません。"},
    {224, u"ソリッド図形に変換できません。\nハッチングに置き換えました。"},
    {225, u"要素形状が異常です。"},
    {226, u"ラスターデータが取得出来ません。"},
    {2003, u"%d%%変換済"},
    {2004, u"ID"},
    {2005, u"エラー内容"},
    {2006, u"ファイルパス"},
    {2007, u"エラー内容一覧"},
    {2008, u"エラー"},
    {2010, u"終了"},
    {2019, u"単独要素の処理を実行中です。"},
    {2020, u"ブロック要素の処理を実行中です。"},
    {2021, u"画像要素の処理を実行中です。"},
    {2022, u"処理を終了しました。"},
    {2023, u"エラーが発生した場合は %s 以下にログファイルを出力します。"},
    {2026, u"完了"},
};

const char16_t* FindText(UINT id)
{
    for (const StringEntry& entry : kJapaneseStrings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return nullptr;
}

// The Shift-JIS form of a UTF-16 text.
std::string ToShiftJis(const char16_t* text)
{
    const auto* wide = reinterpret_cast<LPCWSTR>(text);
    const int size = ::WideCharToMultiByte(932, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::string();
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(932, 0, wide, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size - 1));
    return bytes;
}

// Cuts a Shift-JIS text to at most `limit` bytes without splitting a double-byte character.
size_t CutLength(const std::string& text, size_t limit)
{
    size_t i = 0;
    while (i < text.size()) {
        const size_t width = ::IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
        if (i + width > limit) {
            break;
        }
        i += width;
    }
    return i < text.size() ? i : text.size();
}

}  // namespace

void ConvRegisterStrings() {}

CString ConvLoadString(UINT id, int maxBytes)
{
    const char16_t* text = FindText(id);
    if (text == nullptr || maxBytes <= 1) {
        return CString();
    }
    const std::string bytes = ToShiftJis(text);
    const size_t length = CutLength(bytes, static_cast<size_t>(maxBytes - 1));
    return CString(bytes.data(), static_cast<int>(length));
}
