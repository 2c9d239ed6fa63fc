// Message maps: the table that ties a window message, a command id or a control notification to a
// member function of a window class. Each class's table names its base's table, so a lookup walks
// from the most derived class to CCmdTarget. Entries are captureless lambdas written by the ON_*
// macros; each unpacks the message parameters and calls the handler of ThisClass.
#pragma once

#include <afx.h>

// Turns a class's list of ON_* lines into a static table and gives the code that dispatches
// messages one uniform function to call per row. DECLARE_MESSAGE_MAP declares the accessors, and
// BEGIN_MESSAGE_MAP, the ON_* rows and END_MESSAGE_MAP together form the body of one function, so
// they must appear in that order. At run time a message, code and id select a row, whose function
// receives the target and an AFX_MSGCALL. Two answers come back separately: the BOOL says whether
// the message was handled, and lResult carries the value for the sender. Rows are tried in order
// and the first match wins, so order matters within a table.
class CCmdTarget;

// One message being dispatched: what the handler needs and what it answers.
struct AFX_MSGCALL {
    // No ON_* macro here reads this field, because the row was already chosen by message.
    UINT message;
    // Raw, as the window received it; each entry does its own unpacking and casts, so the meaning
    // depends on the message.
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;    // command or control id (command and notify entries)
    UINT nCode;  // notification code (command and notify entries)
    // The struct has no default values, and entries for handlers without a result, such as OnTimer
    // or OnPaint, leave this untouched. Whoever fills the struct must therefore set it first,
    // since that starting value is what remains after such a handler.
    LRESULT lResult;
};

// Returns TRUE when the message counts as handled (the _EX forms return the handler's answer).
typedef BOOL (*AFX_MSGHANDLER)(CCmdTarget* pTarget, AFX_MSGCALL& call);

// One row of a table. The fields are filled by position in the ON_* macros, so changing their
// order or adding one in the middle means changing every macro, and the terminator in
// END_MESSAGE_MAP as well.
struct AFX_MSGMAP_ENTRY {
    // Reflected rows get numbers of their own: WM_COMMAND is 0x0111, so its reflected form is
    // 0xBC00 + 0x0111 = 0xBD11, which keeps a control's own handler apart from a handler for its
    // children's commands.
    UINT nMessage;       // WM_*, WM_COMMAND / WM_NOTIFY, or WM_REFLECT_BASE + those
    // Unsigned, while many WM_NOTIFY codes are negative numbers; the macros cast them, so -2 is
    // stored as 0xFFFFFFFE and must be compared as a UINT. Plain window messages store 0.
    UINT nCode;          // notification code for command and notify entries
    // 0 for window messages and reflected notifications, which are not chosen by id.
    UINT nID;            // first control id
    UINT nLastID;        // last control id (same as nID unless a range)
    // Being a plain function pointer, it accepts only lambdas that capture nothing; everything a
    // handler needs has to come through the target and the call.
    AFX_MSGHANDLER pfn;  // null ends the table
};

// The base is reached through a function instead of a pointer to its table, so the base's table is
// asked for only when a lookup gets that far and no order of initialisation between classes
// matters.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// A control's own handlers for notifications it sends to its parent are found under this offset.
#define WM_REFLECT_BASE 0xBC00

// Command notification code of a plain command (menu, accelerator or BN_CLICKED).
#define CN_COMMAND 0

// Root of the classes that can have a message map. DECLARE_MESSAGE_MAP overrides the virtual
// declared here, so a class using it must derive from this one.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // First entry of the class chain that matches; null when none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
    // Runs the command handler of (nID, nCode) if the map has one.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, AFX_MSGCALL* pCall);

protected:
    // Static, so it names the table of one fixed class; derived tables link to their base through
    // it. Using the virtual GetMessageMap for that link would give the most derived table again
    // instead of the next one up.
    static const AFX_MSGMAP* GetThisMessageMap();
    // Virtual, so it gives the table of the object's actual class, which is where a lookup has to
    // start.
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define afx_msg

// Leaves the class in its protected section, so members declared after it are protected until
// another access specifier appears.
#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens the function whose body the rows fill. Since the lambdas are written inside a member
// function, they may call protected and private handlers. baseClass should be the direct base, as
// naming a more distant one skips the rows between. A base without a map of its own still works:
// for CDialogEx, which declares none, the name GetThisMessageMap resolves to the one inherited
// from CDialog.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Adds the null row that stops a lookup, then links the table to the base's. Each ON_* macro ends
// in a comma, so this row needs no separator, and a map with no rows still holds the terminator.
// Both tables are static, so the returned pointer stays valid and is not the caller's to free.
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, 0, 0, nullptr }                                                                       \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// Shorthand for the entry lambdas: `t` is the window, `c` the call.
#define AFX_MSG_LAMBDA [](CCmdTarget * t, [[maybe_unused]] AFX_MSGCALL & c) -> BOOL
// An unchecked downcast: a row may only be run on an object whose own class chain contains the
// table it came from.
#define AFX_THIS static_cast<ThisClass*>(t)

// ---- window messages --------------------------------------------------------------------------
#define ON_MESSAGE(message, memberFxn)                                                                        \
    {static_cast<UINT>(message), 0, 0, 0, AFX_MSG_LAMBDA{c.lResult = AFX_THIS->memberFxn(c.wParam, c.lParam); \
    return TRUE;                                                                                              \
    }                                                                                                         \
    }                                                                                                         \
    ,

// The timer id keeps its pointer width through UINT_PTR, so an id wider than 32 bits is not cut on
// the way to OnTimer.
#define ON_WM_TIMER()                                                                      \
    {WM_TIMER, 0, 0, 0, AFX_MSG_LAMBDA{AFX_THIS->OnTimer(static_cast<UINT_PTR>(c.wParam)); \
    return TRUE;                                                                           \
    }                                                                                      \
    }                                                                                      \
    ,

// OnPaint gets no device context and must create its own, normally a CPaintDC. Its BeginPaint
// validates the update region; without that, Windows keeps sending WM_PAINT.
#define ON_WM_PAINT()                                       \
    {WM_PAINT, 0, 0, 0, AFX_MSG_LAMBDA{AFX_THIS->OnPaint(); \
    return TRUE;                                            \
    }                                                       \
    }                                                       \
    ,

// The handler returns nothing, so the entry itself sets the result to TRUE, the answer WM_DRAWITEM
// expects from a window that processed it.
#define ON_WM_DRAWITEM()                                                                                            \
    {WM_DRAWITEM, 0, 0, 0,                                                                                          \
     AFX_MSG_LAMBDA{AFX_THIS->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); \
    c.lResult = TRUE;                                                                                               \
    return TRUE;                                                                                                    \
    }                                                                                                               \
    }                                                                                                               \
    ,

// wParam holds the device context and lParam the control's window. The brush handle OnCtlColor
// returns becomes the message result, and Windows uses it to paint the background. The macro needs
// the full definitions of CDC and CWnd where the map is written, because this header does not
// include them.
#define AFX_ON_CTLCOLOR(msg, kind)                                                                       \
    {msg, 0, 0, 0,                                                                                       \
     AFX_MSG_LAMBDA{c.lResult = reinterpret_cast<LRESULT>(                                               \
                        AFX_THIS->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)),           \
                                             CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), kind)); \
    return TRUE;                                                                                         \
    }                                                                                                    \
    }                                                                                                    \
    ,
// One line makes six rows, because Windows sends a separate message per kind of control;
// OnCtlColor tells them apart by its last argument.
#define ON_WM_CTLCOLOR()                                      \
    AFX_ON_CTLCOLOR(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)           \
    AFX_ON_CTLCOLOR(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)     \
    AFX_ON_CTLCOLOR(WM_CTLCOLORBTN, CTLCOLOR_BTN)             \
    AFX_ON_CTLCOLOR(WM_CTLCOLORDLG, CTLCOLOR_DLG)             \
    AFX_ON_CTLCOLOR(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR) \
    AFX_ON_CTLCOLOR(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)

// Splits lParam into the repeat count (low word) and the flags (high word). For 0x001E0001 the
// handler gets a count of 1 and flags 0x001E, whose low byte is the scan code.
#define AFX_ON_KEY(msg, fn)                                                                                      \
    {msg, 0, 0, 0, AFX_MSG_LAMBDA{AFX_THIS->fn(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); \
    return TRUE;                                                                                                 \
    }                                                                                                            \
    }                                                                                                            \
    ,
#define ON_WM_KEYDOWN() AFX_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_ON_KEY(WM_KEYUP, OnKeyUp)
// Here the first argument is a character code, whereas OnKeyDown and OnKeyUp receive a virtual key
// code.
#define ON_WM_CHAR() AFX_ON_KEY(WM_CHAR, OnChar)

// GET_X_LPARAM and GET_Y_LPARAM keep the sign, which LOWORD and HIWORD would lose: a low word of
// 0xFFFB gives x = -5, not 65531. Negative positions occur when the mouse is captured and moves
// left of or above the client area.
#define AFX_ON_MOUSE(msg, fn)                                                                                          \
    {msg, 0, 0, 0,                                                                                                     \
     AFX_MSG_LAMBDA{AFX_THIS->fn(static_cast<UINT>(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))); \
    return TRUE;                                                                                                       \
    }                                                                                                                  \
    }                                                                                                                  \
    ,
#define ON_WM_MOUSEMOVE() AFX_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_RBUTTONDOWN() AFX_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)

// The low word of wParam is the scroll code and the high word the thumb position, taken as signed,
// so 0xFFF6 arrives as -10. The position has 16 bits only, which limits it to -32768 to 32767.
// CScrollBar must be fully defined where the map is written, or the cast from CWnd does not
// compile.
#define AFX_ON_SCROLL(msg, fn)                                                                                  \
    {msg, 0, 0, 0,                                                                                              \
     AFX_MSG_LAMBDA{AFX_THIS->fn(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)),                        \
                                 static_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))); \
    return TRUE;                                                                                                \
    }                                                                                                           \
    }                                                                                                           \
    ,
#define ON_WM_VSCROLL() AFX_ON_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_HSCROLL() AFX_ON_SCROLL(WM_HSCROLL, OnHScroll)

// The argument is the window that lost the focus, not the one receiving the message.
#define ON_WM_SETFOCUS()                                                                                            \
    {WM_SETFOCUS, 0, 0, 0, AFX_MSG_LAMBDA{AFX_THIS->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); \
    return TRUE;                                                                                                    \
    }                                                                                                               \
    }                                                                                                               \
    ,
// The argument is the window that is about to receive the focus.
#define ON_WM_KILLFOCUS()                                                                                             \
    {WM_KILLFOCUS, 0, 0, 0, AFX_MSG_LAMBDA{AFX_THIS->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); \
    return TRUE;                                                                                                      \
    }                                                                                                                 \
    }                                                                                                                 \
    ,
#define ON_WM_DESTROY()                                         \
    {WM_DESTROY, 0, 0, 0, AFX_MSG_LAMBDA{AFX_THIS->OnDestroy(); \
    return TRUE;                                                \
    }                                                           \
    }                                                           \
    ,
// The row reports the message as handled whatever OnClose decided, so a handler that wants the
// window to close must do that itself or call its base class.
#define ON_WM_CLOSE()                                       \
    {WM_CLOSE, 0, 0, 0, AFX_MSG_LAMBDA{AFX_THIS->OnClose(); \
    return TRUE;                                            \
    }                                                       \
    }                                                       \
    ,

// ---- commands and control notifications -------------------------------------------------------
#define ON_COMMAND(id, memberFxn)                                                                                \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AFX_MSG_LAMBDA{AFX_THIS->memberFxn(); \
    return TRUE;                                                                                                 \
    }                                                                                                            \
    }                                                                                                            \
    ,
// Passes the id on, so one handler can serve several commands: with a range of 100 to 109, command
// 104 calls the handler with 104. Both ends belong to the range.
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                                \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(idFirst), static_cast<UINT>(idLast), \
     AFX_MSG_LAMBDA{AFX_THIS->memberFxn(c.nID);                                     \
    return TRUE;                                                                    \
    }                                                                               \
    }                                                                               \
    ,
// The handler gets neither id nor code, so it should be tied to one control and one notification.
// With code 0 the row has the same key as ON_COMMAND for that id, and whichever stands first in
// the table is found.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                 \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
     AFX_MSG_LAMBDA{AFX_THIS->memberFxn();                                                     \
    return TRUE;                                                                               \
    }                                                                                          \
    }                                                                                          \
    ,
// Only the id varies over the range; the notification code is the same for the whole row.
#define ON_CONTROL_RANGE(wNotifyCode, idFirst, idLast, memberFxn)                                       \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(idFirst), static_cast<UINT>(idLast), \
     AFX_MSG_LAMBDA{AFX_THIS->memberFxn(c.nID);                                                         \
    return TRUE;                                                                                        \
    }                                                                                                   \
    }                                                                                                   \
    ,
// The handler writes its answer through the pointer to lResult; if it writes nothing, the value
// already there stays. The cast of the code is needed because a negative constant in a braced UINT
// field would not compile.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                 \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
     AFX_MSG_LAMBDA{AFX_THIS->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), &c.lResult);      \
    return TRUE;                                                                              \
    }                                                                                         \
    }                                                                                         \
    ,
// As with ON_NOTIFY, but the control id comes first in the argument list, so the two kinds of
// handler have different signatures.
#define ON_NOTIFY_RANGE(wNotifyCode, idFirst, idLast, memberFxn)                                       \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(idFirst), static_cast<UINT>(idLast), \
     AFX_MSG_LAMBDA{AFX_THIS->memberFxn(c.nID, reinterpret_cast<NMHDR*>(c.lParam), &c.lResult);        \
    return TRUE;                                                                                       \
    }                                                                                                  \
    }                                                                                                  \
    ,

// BN_CLICKED is 0, the same as CN_COMMAND, so this row also matches a menu or accelerator command
// with the same id.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// On Windows, setting the text from code can also send EN_CHANGE, so a handler that changes its
// own edit control can be entered again.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
// CBN_SELCHANGE and LBN_SELCHANGE are both 1; only the control id keeps a combo box row and a list
// box row apart.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// On Windows a static control sends this only when it has the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// ---- notifications a control handles itself (reflected from its parent) ----------------------
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                             \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0, AFX_MSG_LAMBDA{AFX_THIS->memberFxn(); \
    return TRUE;                                                                                               \
    }                                                                                                          \
    }                                                                                                          \
    ,
// The handler must return a BOOL, which becomes the row's own answer: FALSE means the notification
// does not count as handled, while ON_CONTROL_REFLECT always reports TRUE.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                                 \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0, AFX_MSG_LAMBDA{return AFX_THIS->memberFxn(); \
    }                                                                                                                 \
    }                                                                                                                 \
    ,
// Stored under 0xBC00 + 0x004E = 0xBC4E. No id is needed, since the control whose map holds the
// row is the sender. The row always counts as handled, and the handler's answer goes through
// lResult.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                        \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(wNotifyCode), 0, 0,                  \
     AFX_MSG_LAMBDA{AFX_THIS->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), &c.lResult); \
    return TRUE;                                                                         \
    }                                                                                    \
    }                                                                                    \
    ,
