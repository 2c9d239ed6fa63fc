// The maker's file-dialog library: the open and save dialogs of the plug-in's import and export
// commands. The caller sets the title, the callback, the folder and the options, then runs the
// dialog; the dialog reports what the user chose through the callback (codes below).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Reports of the dialog: 1 OK, 2 cancel; open dialogs 100 (a chosen file, the path as text), 108
// (several files: "1" or "0"), 110 (the last file: "1" or "0" before each file); save dialogs 101
// (the chosen target), 113 and 114 (the same flags); 152 the rule button (the dialog's window
// handle passed as the text pointer); a custom button reports its id with "1" or "0" (checked).
typedef int (*FDLG_CALLBACK)(int code, const char* text);

// The custom-button record: a count, then up to four buttons of an id, a zero word, a style and a
// zero-terminated text of at most 256 bytes (1060 bytes in all).
#pragma pack(push, 1)
struct FdlgCustomButton {
    uint16_t id;
    uint16_t zero;
    uint32_t style;  // its low 16 bits are the button's style (3: a check box)
    char text[256];
};
struct FdlgCustomButtons {
    uint16_t count;
    uint16_t pad;
    FdlgCustomButton buttons[4];
};
#pragma pack(pop)
static_assert(sizeof(FdlgCustomButtons) == 1060);

void fdlgSetTitleString(uint16_t commandId, const char* title);
void fdlgSetCallBackProc(FDLG_CALLBACK callback);
void fdlgSetFolderPos(const char* folder);
void fdlgSetMultiSelectFile(int multiple);
void fdlgSetCustomCtrl(uint16_t value, int flags);
void fdlgHideProgressWndForOutPut(int hide);
void fdlgSetCustomButton(const void* record);
// Runs the dialog (open: 1 open, 0 save) modally over the owner; 1 when it ended with OK, else 0.
// The filter is "text|patterns|...||". The folder, selection mode, custom control and buttons
// serve one dialog: they are cleared when it ends.
int fdlgCreateBrisvolde(HWND owner, int open, const char* defaultExtension, const char* initialName, int flags,
                        const char* filter);

// ---- our own: what the library was told, for tests and the substitute host -----------------------
struct BrisvoldeSettings {
    uint16_t commandId = 0;
    std::string title;  // Shift-JIS
    std::string folder;
    int multiple = 0;
    uint16_t customCtrl = 0;
    std::vector<int> hideProgressCalls;  // every value given, in order
    std::vector<FdlgCustomButton> buttons;
    int open = 0;
    std::string defaultExtension;
    std::string initialName;
    std::string filter;
};
// The settings of the dialog last run (or being run).
BrisvoldeSettings BrisvoldeLastSettings();
void BrisvoldeClearSettings();

// Controls of the dialog.
constexpr int kFdlgFolderText = 1153;
constexpr int kFdlgFileList = 1120;
constexpr int kFdlgFileName = 1152;
constexpr int kFdlgFileType = 1136;
constexpr int kFdlgRuleButton = 1190;
