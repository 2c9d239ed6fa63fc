// The agent's dialog templates (progress, update offer, no update) in Japanese with the font
// ＭＳ Ｐゴシック at 9 points, its two manifests, and its message texts.
#include "updater/agent_resources.h"

#include <afx.h>

#include <string>

namespace {

// Builds the agent's dialogs and manifests in memory, hands them to the system as resources at run
// time, and supplies the wording the rest of the agent shows. WinMain registers the resources
// after AfxWinInit and before the update check runs. The literals are UTF-8; a message text
// becomes Shift-JIS as it leaves through AgentGetText, ready for CString and the ANSI calls.
// Several texts are format strings or halves of a sentence, so a text and the code that fills or
// joins it must change together.
const char* const kFont = "ＭＳ Ｐゴシック";

// Sets what the three dialogs share. Sizes and positions are in dialog units, which scale with the
// font, so another face or point size resizes the whole layout.
Win32DialogTemplate Dialog(const char* caption, DWORD style, int cx, int cy) {
    Win32DialogTemplate t;
    t.caption = caption;
    t.style = style;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = kFont;
    t.pointSize = 9;
    return t;
}

Win32DialogTemplate ProgressTemplate() {
    // Of the three templates only this one has WS_VISIBLE: a modeless dialog made from it shows
    // without a ShowWindow call, while a modal one is shown either way.
    Win32DialogTemplate t = Dialog("更新をダウンロードしています",
                                   WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_SETFOREGROUND, 279, 68);
    // The bar spans 7 to 272 (7 + 265), which leaves the same margin of 7 in the width of 279. The
    // size text (185 + 87) and the button (222 + 50) end at 272 too, so a new width means moving
    // all of them.
    t.items.push_back({PROGRESS_CLASSA, "", kIdcProgressBar, PBS_SMOOTH | WS_BORDER, 7, 32, 265, 14});
    // The texts of this item and the next two are placeholders, to be replaced through their ids
    // while the download runs.
    t.items.push_back({"STATIC", "file name", kIdcFileName, SS_LEFT, 7, 7, 265, 8});
    t.items.push_back({"STATIC", "size", kIdcSizeText, SS_RIGHT, 185, 21, 87, 8});
    t.items.push_back({"STATIC", "%", kIdcPercentText, SS_RIGHT, 145, 21, 18, 8});
    // This label is in half-width katakana, unlike the full-width one of the update offer, so a
    // comparison by text has to tell the two apart.
    t.items.push_back({"BUTTON", "ｷｬﾝｾﾙ", kIdcProgressCancel, BS_PUSHBUTTON | WS_TABSTOP, 222, 50, 50, 14});
    return t;
}

Win32DialogTemplate ConfirmTemplate() {
    Win32DialogTemplate t =
        Dialog("Valdrisプログラム更新", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 226, 124);
    // An SS_ICON static takes its icon's resource name from its text; the empty text names none,
    // so the icon has to be set at run time. The static carries the id IDOK, which is how code
    // reaches it.
    t.items.push_back({"STATIC", "", IDOK, SS_ICON, 5, 5, 18, 21});
    // Fixed wording has the id -1, which more than one item shares, so these controls cannot be
    // looked up singly by id.
    t.items.push_back({"STATIC", "次のプログラム更新があります", -1, SS_LEFT, 40, 7, 157, 8});
    // Filled at run time, as the description below it is. A height of 8 units is one line of the
    // dialog's font: SS_LEFT wraps a longer text, and what wraps is cut off.
    t.items.push_back({"STATIC", "", kIdcProductText, SS_LEFT, 40, 25, 157, 8});
    t.items.push_back({"STATIC", "", kIdcDescription, SS_LEFT, 40, 37, 157, 8});
    t.items.push_back({"STATIC", "更新ファイルをダウンロードしてインストールしますか？", -1, SS_LEFT, 40, 54, 170, 8});
    // The order of the items is the tab order: this check box comes first, then download, then
    // cancel. Moving an item changes where the keyboard goes.
    t.items.push_back(
        {"BUTTON", "起動時に更新をチェックしない", kIdcSkipCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 40, 75, 155, 10});
    t.items.push_back({"BUTTON", "更新をダウンロード", kIdDownload, BS_DEFPUSHBUTTON | WS_TABSTOP, 72, 103, 89, 14});
    t.items.push_back({"BUTTON", "キャンセル", kIdCancelUpdate, BS_PUSHBUTTON | WS_TABSTOP, 168, 103, 50, 14});
    return t;
}

Win32DialogTemplate NoUpdateTemplate() {
    // The caption is written out here, in the update offer and as AgentText::updateCaption; a new
    // wording has to go into all three.
    Win32DialogTemplate t = Dialog("Valdrisプログラム更新", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 226, 82);
    t.items.push_back({"STATIC", "", IDOK, SS_ICON, 5, 5, 20, 20});
    t.items.push_back({"STATIC", "プログラムは最新の状態です", -1, SS_LEFT, 41, 7, 178, 8});
    t.items.push_back({"STATIC", "インストールすべき更新はありません", -1, SS_LEFT, 41, 21, 178, 8});
    // Same id as the check box of the update offer, so the same code can read either dialog's
    // answer.
    t.items.push_back(
        {"BUTTON", "起動時に更新をチェックしない", kIdcSkipCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 40, 43, 179, 10});
    t.items.push_back({"BUTTON", "閉じる", kIdCloseNoUpdate, BS_PUSHBUTTON | WS_TABSTOP, 169, 61, 50, 14});
    return t;
}

// Turns the template into the binary form a dialog resource has and files it under its integer id,
// so a lookup must use MAKEINTRESOURCE with the same id.
void AddTemplate(UINT id, const Win32DialogTemplate& t) {
    const std::vector<BYTE> bytes = Win32BuildDialogTemplate(t);
    Win32AddResource(nullptr, RT_DIALOG, MAKEINTRESOURCE(id), kLangJapanese, bytes.data(),
                     static_cast<DWORD>(bytes.size()));
}

// The level goes into the XML attribute as it is, without escaping, so it must be a plain word
// such as "asInvoker".
std::string Manifest(const char* level, bool dpiAware) {
    std::string m =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
        "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>\r\n"
        "    <requestedExecutionLevel level=\"";
    m += level;
    m += "\" uiAccess=\"false\"/>\r\n  </requestedPrivileges></security></trustInfo>\r\n";
    // Without DPI awareness the whole application element is left out, rather than written with
    // the value false.
    if (dpiAware)
        m += "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>\r\n"
             "    <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>\r\n"
             "  </windowsSettings></application>\r\n";
    return m + "</assembly>\r\n";
}

// Type 24 is RT_MANIFEST. Both manifests have the name 1, so the language is all that tells them
// apart.
void AddManifest(WORD language, const std::string& text) {
    Win32AddResource(nullptr, MAKEINTRESOURCE(24), MAKEINTRESOURCE(1), language, text.data(),
                     static_cast<DWORD>(text.size()));
}

// The conversions in a text fix the number, order and types of its caller's arguments.
// tempPathTooLong takes an unsigned and then an int: when GetTempPathA asks for 300 bytes,
// terminator included, AgentTempFolder passes 299 and 259 (MAX_PATH - 1).
const char* Utf8Text(AgentText text) {
    switch (text) {
        case AgentText::updateCaption:
            return "Valdrisプログラム更新";
        case AgentText::checkFailed:
            return "プログラムの更新を確認できませんでした。\n";
        case AgentText::checkConnection:
            return "インターネットに接続されているかどうかを確認してください。";
        case AgentText::closeHostCaption:
            return "Valdris更新";
        case AgentText::closeHost:
            return "更新ファイルをインストールするため、Valdrisを終了します。\n\nValdrisを終了する場合には「はい」、\n"
                   "更新ファイルをインストールせず、Valdrisを継続する場合には「いいえ」を押してください。";
        case AgentText::jisCaption:
            return "JIS更新情報チェック";
        case AgentText::jisNotice:
            return "JIS機械パーツのデータが更新されています。\n\n更新情報をチェックしますか？";
        case AgentText::insecureInfoUrl:
            return "更新情報のURLがhttpsではないため、更新を確認しません。\n";
        case AgentText::insecureInstallerUrl:
            return "更新ファイルのURLがhttpsではないため、ダウンロードしません。\n";
        case AgentText::badInstallerName:
            return "更新ファイルの名前が正しくないため、ダウンロードしません。\n";
        case AgentText::installerMismatch:
            return "ダウンロードした更新ファイルが更新情報と一致しないため、インストールしません。";
        case AgentText::infoUnreadable:
            return "更新情報を読み取れないため、更新を確認できませんでした。\n";
        case AgentText::infoNoSection:
            return "更新情報の形式ではありません（[セクション] の行がありません）。";
        case AgentText::infoNoKey:
            return "更新情報の形式ではありません（セクションに キー=値 の行がありません）。";
        case AgentText::infoByteOrderMark:
            return "更新情報の形式ではありません（先頭に UTF-8 の BOM があります）。";
        case AgentText::infoBadByte:
            // The doubled backslash puts a literal "\x" before two hex digits, so a byte of value
            // 5 is shown as \x05.
            return "更新情報の形式ではありません（%u バイト目に Shift-JIS のテキストにないバイト \\x%02X "
                   "があります）。";
        case AgentText::badSha256:
            return "%s の値が 64 桁の 16 進数ではありません。";
        case AgentText::settingsUnreadable:
            return "設定を読み取れないため、更新を確認しません。\n";
        case AgentText::valueTooLong:
            return "%s の値が長すぎます（%d バイトまで）。";
        case AgentText::downloadFailed:
            return "更新ファイルをダウンロードできませんでした。\n";
        case AgentText::installerEmpty:
            return "更新ファイルが空です。";
        case AgentText::tooLarge:
            return "%u バイトを超えています。";
        case AgentText::badUrl:
            return "このURLからはダウンロードできません。";
        case AgentText::serverStatus:
            return "サーバーの応答は %u でした。";
        case AgentText::certificate:
            return "サーバーの証明書を確認できませんでした。";
        case AgentText::redirectRefused:
            return "転送先に移れませんでした（httpsからhttpへの転送は受け付けません）。";
        case AgentText::redirectScheme:
            return "転送先に移れませんでした（http、https以外への転送は受け付けません）。";
        case AgentText::redirectLoop:
            return "転送先に移れませんでした（転送が繰り返され、終わりません）。";
        case AgentText::deadlinePassed:
            // Takes a double and then an unsigned 64-bit count; a DWORD passed for %llu needs a
            // cast first.
            return "受信が %.1f 秒以内に終わりませんでした（%llu バイト受信）。";
        case AgentText::noAnswer:
            return "サーバーが応答しませんでした。";
        case AgentText::cannotConnect:
            return "サーバーに接続できませんでした。";
        case AgentText::otherNetwork:
            return "通信できませんでした。";
        case AgentText::tooManyFiles:
            return "このプロセスが開けるファイルの数の上限に達したため、通信できませんでした。";
        case AgentText::brokenAnswer:
            return "サーバーの応答が壊れていました。";
        case AgentText::bodyCut:
            return "受信が途中で終わりました（%llu / %llu バイト）。";
        case AgentText::bodyStalled:
            return "サーバーからの受信が途絶えました（%llu バイト受信）。";
        case AgentText::bodyBroken:
            return "受信が途中で切れました（%llu バイト受信）。";
        case AgentText::localFile:
            return "ファイルに書き込めませんでした。";
        case AgentText::errorCode:
            return "（エラー %u）";
        case AgentText::tempUnusable:
            return "一時フォルダーを使えないため、更新を確認できませんでした。\n";
        case AgentText::tempPathTooLong:
            return "一時フォルダーのパスが長すぎます（%u バイト。%d バイトまで）。";
        case AgentText::tempPathMissing:
            return "一時フォルダーがありません。";
        case AgentText::tempFolderNotMade:
            return "一時フォルダーに作業用のフォルダーを作れません：%s";
        case AgentText::installerNotHeld:
            return "ダウンロードした更新ファイルを開けませんでした。";
        case AgentText::installerChanged:
            return "更新ファイルがダウンロードの後に変えられたため、インストールしません。";
        case AgentText::noMemory:
            return "メモリが足りないため、HarbinexAgent を始められませんでした。";
        case AgentText::headTooLate:
            return "サーバーの応答が %.1f 秒以内に揃いませんでした。";
        case AgentText::downloadNoMemory:
            return "メモリが足りないため、受信を続けられませんでした（%llu バイト受信）。";
        // Opens a sentence that one of the folder texts below ends: AgentFolderProblem and
        // NoTempFolderProblem append the reason straight after the comma, so neither half reads
        // alone.
        case AgentText::tempFolderOpen:
            return "一時フォルダー %s は、";
        case AgentText::tempPathPartOpen:
            return "一時フォルダー %s のパスにある %s は、";
        case AgentText::folderOthersOwn:
            return "別のユーザーのフォルダーです。";
        case AgentText::folderOthersWrite:
            return "別のユーザーも書き込めるフォルダーです。";
        case AgentText::linkOthersOwn:
            return "別のユーザーのシンボリックリンクです。";
        case AgentText::tempFolderUnchecked:
            return "一時フォルダー %s を調べられないため、使いません：";
        case AgentText::folderNotFolder:
            return "フォルダーではありません。";
        case AgentText::folderNotPrivate:
            return "所有者のほかにも開けるフォルダーです。";
        case AgentText::installerNotReread:
            return "更新ファイルをインストールの前に読み直せなかったため、インストールしません。\n";
        case AgentText::programUnusable:
            return "プログラムフォルダーを使えないため、更新を確認できませんでした。\n";
        case AgentText::programPathTooLong:
            return "プログラムのパスが長すぎます（%u バイト。%d バイトまで）。";
        case AgentText::programPathMissing:
            return "プログラムのパスがわかりません。";
        // Takes a file, a reason and an outcome, in that order. The reasons below are phrases that
        // fit before ため: with fileOthersOwn and fileNotUsed it reads "… は、別のユーザーのファイルのため、使いません。"
        case AgentText::fileLeftOut:
            return "%s は、%sため、%s";
        case AgentText::fileOthersOwn:
            return "別のユーザーのファイルの";
        case AgentText::fileOthersWrite:
            return "別のユーザーも書き込めるファイルの";
        case AgentText::fileFolderOthersOwn:
            return "別のユーザーのフォルダーにある";
        case AgentText::fileFolderOthersWrite:
            return "別のユーザーが置き換えられるフォルダーにある";
        case AgentText::fileOthersLink:
            return "別のユーザーのシンボリックリンクを通る";
        case AgentText::fileOthersHardLink:
            return "ほかの名前（ハードリンク）を持ち、別のユーザーも名前を作れるフォルダーにある";
        // A reason with a conversion of its own must be formatted before it goes into fileLeftOut
        // or causeOf, as an inserted argument is not searched for conversions again.
        case AgentText::fileWayFolderOthersOwn:
            return "別のユーザーのフォルダー %s を通る";
        case AgentText::fileWayFolderOthersWrite:
            return "別のユーザーが中身を置き換えられるフォルダー %s を通る";
        case AgentText::fileWayOthersLink:
            return "別のユーザーのシンボリックリンク %s を通る";
        case AgentText::fileSpellings:
            return "大文字と小文字だけが違う名前のファイルが複数ある";
        case AgentText::fileCameMeanwhile:
            return "ないことを確かめた後に同じ名前のファイルが置かれた";
        case AgentText::fileUnreadable:
            return "読み取れない（%s）";
        case AgentText::fileUnwritable:
            return "書き込めない（%s）";
        case AgentText::fileNotRegular:
            return "通常のファイルではない";
        case AgentText::fileTooLarge:
            return "大きすぎる（%llu バイト。%u バイトまで）";
        case AgentText::fileUnchecked:
            return "調べられない（%s）";
        case AgentText::fileNotUsed:
            return "使いません。";
        case AgentText::fileUrlNotUsed:
            return "更新の確認先（URL）に使いません。";
        case AgentText::fileNotLoaded:
            return "読み込みません。";
        case AgentText::fileNotWritten:
            return "書き込みません。";
        case AgentText::visitNotStored:
            return "ページを開いた日時を %s に書き込めませんでした：";
        case AgentText::visitNoProgramFolder:
            return "プログラムフォルダーを使えないため、ページを開いた日時を書き込めませんでした。\n";
        case AgentText::causeOf:
            return "%sため。";
    }
    // Reached only by a value that no case names; the switch has no default, so a compiler can
    // warn about an enumerator left without a text.
    return "";
}

}  // namespace

Win32DialogTemplate AgentDialogTemplate(UINT id) {
    switch (id) {
        case kIddProgress:
            return ProgressTemplate();
        case kIddConfirmUpdate:
            return ConfirmTemplate();
        case kIddNoUpdate:
            return NoUpdateTemplate();
        default:
            // An unknown id gives a default-made template and no error, so a new dialog needs its
            // case here as well as its id in AgentRegisterResources.
            return Win32DialogTemplate();
    }
}

void AgentRegisterResources() {
    for (UINT id : {kIddProgress, kIddConfirmUpdate, kIddNoUpdate}) AddTemplate(id, AgentDialogTemplate(id));
    AddManifest(kLangEnglishUs, Manifest("asInvoker", true));
    AddManifest(kLangJapanese, Manifest("requireAdministrator", false));
}

// Conversion adds no stray format conversion: '%' (0x25) is below the range of a Shift-JIS second
// byte. Where the text is itself a variadic argument it needs GetString(), as a CString is no char
// pointer there.
CString AgentGetText(AgentText text) { return CString(Win32Utf8ToSjis(Utf8Text(text)).c_str()); }

// The error comes as a parameter because later calls may overwrite the thread's last error:
// callers save GetLastError() first, as AgentProgramFolder does.
CString AgentErrorText(DWORD error) {
    char text[512] = {};
    CString said;
    // When the system has no text for the code, or one that does not fit the buffer, the call
    // returns 0 and the message is the number alone.
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text,
                       sizeof text, nullptr))
        said = text;
    // System messages end in a line break, which would push the number onto a line of its own.
    // Error 5 gives the system's sentence followed directly by "（エラー 5）".
    said.TrimRight("\r\n");
    said.AppendFormat(AgentGetText(AgentText::errorCode), static_cast<unsigned>(error));
    return said;
}
