// Message maps in a running dialog: owner-draw, application messages, command ranges, control
// notifications, inherited entries, and PreTranslateMessage taking mouse messages before the
// control; and the report-style list control.
#include "ui_test_support.h"

#include <afxcmn.h>

#include <gtest/gtest.h>

#include <vector>

using namespace mfcui_test;

namespace {

constexpr UINT kTemplateId = 4400;
constexpr int kSwatch = 2001;
constexpr int kHot = 2002;
// The three radio buttons use this id and the two after it. They must stay consecutive, because
// one range entry in the message map covers 2010 to 2012.
constexpr int kRadioFirst = 2010;
constexpr int kList = 2020;
constexpr int kPing = 2030;
constexpr int kBar = 2040;

void RegisterTestTemplate() {
    Win32DialogTemplate t;
    t.caption = "Map";
    t.cx = 220;
    t.cy = 140;
    // Several styles are needed for the tests to work: SS_OWNERDRAW makes the swatch ask its
    // parent to draw it, SS_NOTIFY lets a static report clicks, and LVS_SINGLESEL makes selecting
    // one row clear the other.
    t.items = {
        Item("STATIC", "", kSwatch, SS_OWNERDRAW, 7, 7, 40, 20),
        Item("STATIC", "hot", kHot, SS_NOTIFY, 60, 7, 40, 20),
        Item("BUTTON", "a", kRadioFirst, BS_AUTORADIOBUTTON | WS_GROUP, 7, 32, 30, 10),
        Item("BUTTON", "b", kRadioFirst + 1, BS_AUTORADIOBUTTON, 40, 32, 30, 10),
        Item("BUTTON", "c", kRadioFirst + 2, BS_AUTORADIOBUTTON, 73, 32, 30, 10),
        Item("SysListView32", "", kList, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_GROUP, 7, 46,
             200, 60),
        Item("BUTTON", "ping", kPing, BS_PUSHBUTTON, 7, 115, 40, 14),
        Item("SCROLLBAR", "", kBar, SBS_VERT, 205, 7, 10, 100),
        Item("BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON, 160, 115, 50, 14),
    };
    RegisterTemplate(kTemplateId, t);
}

// Holds the one entry for kPing in a map of its own, so a click on it in the derived dialog proves
// that lookup climbs from the derived map to the base map.
class CBaseMapDlg : public CDialog {
public:
    CBaseMapDlg() : CDialog(kTemplateId) {}
    int m_pings = 0;

protected:
    afx_msg void OnPing() { ++m_pings; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseMapDlg, CDialog)
ON_BN_CLICKED(kPing, OnPing)
END_MESSAGE_MAP()

class CMapDlg : public CBaseMapDlg {
public:
    std::vector<int> m_drawn;
    std::vector<UINT> m_radios;
    int m_itemChanges = 0;
    int m_hotClicks = 0;
    int m_swallowedDowns = 0;
    int m_mouseMoves = 0;
    CListCtrl m_list;
    CScrollBar m_bar;
    std::vector<UINT> m_scrollCodes;
    std::vector<UINT> m_scrollPositions;
    // Starts true and stays false after one mismatch. It would also be true with no scrolling at
    // all, so it counts only together with the check on the received codes.
    bool m_scrollBarIsOurs = true;

    afx_msg LRESULT OnTwice(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // The first exchange attaches the member objects to the template's windows; until then
        // m_list and m_bar have no window to work on.
        DDX_Control(pDX, kList, m_list);
        DDX_Control(pDX, kBar, m_bar);
    }
    BOOL OnInitDialog() override {
        // Must come first: the base call runs the exchange that binds m_list and m_bar, which the
        // lines below use.
        CBaseMapDlg::OnInitDialog();
        m_list.InsertColumn(0, "ID", LVCFMT_LEFT, 30, 0);
        m_list.InsertColumn(1, "Text", LVCFMT_LEFT, 100, 1);
        for (int i = 0; i < 3; ++i) {
            CString s;
            s.Format("%d", 100 + i);
            // Inserting creates the row and sets column 0, giving "100", "101" and "102". Column 1
            // can be filled only once the row exists.
            m_list.InsertItem(i, s);
            m_list.SetItemText(i, 1, "row");
        }
        // The range is set before the position so that 10, and the 30 sent later by a test, lie
        // inside it.
        m_bar.SetScrollRange(0, 50);
        m_bar.SetScrollPos(10);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_MOUSEMOVE) ++m_mouseMoves;
        // Returning TRUE means the message is not dispatched. The static therefore gets no
        // button-down and sends no click notification, which is why m_hotClicks stays 0. Mouse
        // moves are merely counted and passed on.
        if (pMsg->message == WM_LBUTTONDOWN && ::GetDlgCtrlID(pMsg->hwnd) == kHot) {
            ++m_swallowedDowns;
            return TRUE;
        }
        return CBaseMapDlg::PreTranslateMessage(pMsg);
    }
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS) {
        m_drawn.push_back(nIDCtl);
        // The DC belongs to the sender of the message; FromHandle just wraps it, so nothing is
        // released here.
        CDC* dc = CDC::FromHandle(lpDIS->hDC);
        dc->FillSolidRect(&lpDIS->rcItem, RGB(0, 0, 255));
    }
    afx_msg void OnRadio(UINT nID) { m_radios.push_back(nID); }
    afx_msg void OnItemChanged(NMHDR*, LRESULT* pResult) {
        // One selection can cause more than one notification, so the test asks for at least one
        // instead of an exact count.
        ++m_itemChanges;
        *pResult = 0;
    }
    afx_msg void OnHotClicked() { ++m_hotClicks; }
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
        m_scrollCodes.push_back(nSBCode);
        // nPos holds a position for SB_THUMBPOSITION but not for a line step or the end of a
        // scroll, so for other codes the bar itself is asked. Each call adds to both vectors, so
        // one index describes one message in both.
        m_scrollPositions.push_back(nSBCode == SB_THUMBPOSITION ? nPos : static_cast<UINT>(pScrollBar->GetScrollPos()));
        m_scrollBarIsOurs = m_scrollBarIsOurs && pScrollBar == &m_bar;
    }
    afx_msg void OnPaint() {
        // CPaintDC must be created even for this small fill: it validates the update region,
        // without which WM_PAINT would keep coming. The green square covers pixels 0 to 3 each
        // way, so the test can read (1, 1).
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 4, 4, RGB(0, 255, 0));
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        m_colorKinds.push_back(nCtlColor);
        m_colorWindows.push_back(pWnd);
        pDC->SetTextColor(RGB(1, 2, 3));
        // A stock brush needs no deleting, so returning it from every call leaks nothing.
        return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    }

public:
    std::vector<UINT> m_colorKinds;
    // These pointers may be temporary wrappers, so compare them before AfxDeleteDeadTempObjects
    // runs in TearDown.
    std::vector<CWnd*> m_colorWindows;

protected:
    DECLARE_MESSAGE_MAP()
};

// Entries missing here are looked up in CBaseMapDlg and then in CDialog. The bounds of the control
// range are inclusive, and the handler is told which id was clicked.
BEGIN_MESSAGE_MAP(CMapDlg, CBaseMapDlg)
ON_WM_DRAWITEM()
ON_MESSAGE(WM_APP + 1, OnTwice)
ON_CONTROL_RANGE(BN_CLICKED, kRadioFirst, kRadioFirst + 2, OnRadio)
ON_NOTIFY(LVN_ITEMCHANGED, kList, OnItemChanged)
ON_STN_CLICKED(kHot, OnHotClicked)
ON_WM_CTLCOLOR()
ON_WM_VSCROLL()
ON_WM_PAINT()
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32UseManualClock();
        RegisterTestTemplate();
    }
    void TearDown() override {
        AfxDeleteDeadTempObjects();
        Win32UseRealClock();
    }
};

// One step sends something to nearly every kind of entry, and the recorded members are checked
// after the dialog has closed. The radio buttons are clicked last first, so the vector also proves
// the order.
TEST_F(MessageMapTest, EntriesReachTheirHandlers) {
    CMapDlg dlg;
    LRESULT twice = 0;
    COLORREF swatch = 0;
    StepDriver driver({
        [&](HWND d) {
            // A sent message returns the handler's result directly: 21 goes in as wParam and 42
            // comes back.
            twice = ::SendMessageA(d, WM_APP + 1, 21, 0);
            swatch = Win32ReadPixel(::GetDlgItem(d, kSwatch), 5, 5);
            Win32Click(::GetDlgItem(d, kRadioFirst + 2));
            Win32Click(::GetDlgItem(d, kRadioFirst));
            Win32Click(::GetDlgItem(d, kPing));  // an entry of the base class's map
            Win32Select(::GetDlgItem(d, kList), 1);
            Win32MoveMouse(::GetDlgItem(d, kHot));
            Win32Click(::GetDlgItem(d, kHot));
        },
        [&](HWND d) { Win32Click(::GetDlgItem(d, IDCANCEL)); },
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(twice, 42);
    EXPECT_EQ(swatch, RGB(0, 0, 255));
    ASSERT_FALSE(dlg.m_drawn.empty());
    EXPECT_EQ(dlg.m_drawn[0], kSwatch);
    EXPECT_EQ(dlg.m_radios, (std::vector<UINT>{kRadioFirst + 2, kRadioFirst}));
    EXPECT_EQ(dlg.m_pings, 1);
    EXPECT_GE(dlg.m_itemChanges, 1);
    EXPECT_GE(dlg.m_mouseMoves, 1);
    EXPECT_EQ(dlg.m_swallowedDowns, 1);
    EXPECT_EQ(dlg.m_hotClicks, 0);  // the button-down never reached the static
}

TEST_F(MessageMapTest, ListControlKeepsColumnsRowsAndSelection) {
    CMapDlg dlg;
    // Created modeless, so the list can be called directly without a message loop or driver steps.
    ASSERT_TRUE(dlg.Create(kTemplateId));
    CListCtrl& list = dlg.m_list;
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(2, 0), "102");
    EXPECT_EQ(list.GetItemText(1, 1), "row");
    // The search begins after the given index, so -1 means from the top; as a result, -1 means no
    // match.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    // Selecting row 0 must clear row 2. The next two searches show it: from the top the first hit
    // is 0, and after row 0 there is none.
    EXPECT_TRUE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));  // single selection
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), -1);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_EQ(list.GetColumnWidth(1), 100);
    CString longText('x', 600);  // longer than the first buffer
    list.SetItemText(1, 1, longText);
    EXPECT_EQ(list.GetItemText(1, 1), longText);
    // Row 7 does not exist, and reading it gives an empty string.
    EXPECT_EQ(list.GetItemText(7, 0), "");
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    dlg.DestroyWindow();
    EXPECT_EQ(list.m_hWnd, nullptr);  // the bound control let go of its window
}

TEST_F(MessageMapTest, ScrollBarsAndPaintingReachTheirHandlers) {
    CMapDlg dlg;
    COLORREF painted = 0;
    StepDriver driver({
        [&](HWND d) {
            Win32Scroll(::GetDlgItem(d, kBar), SB_LINEDOWN);
            Win32Scroll(::GetDlgItem(d, kBar), SB_THUMBPOSITION, 30);
        },
        [&](HWND d) {
            painted = Win32ReadPixel(d, 1, 1);
            Win32Click(::GetDlgItem(d, IDCANCEL));
        },
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The driver's moves come with their end-of-scroll (and thumb-track) codes around them.
    std::vector<UINT> moves;
    UINT thumbPosition = 0;
    for (size_t i = 0; i < dlg.m_scrollCodes.size(); ++i) {
        UINT code = dlg.m_scrollCodes[i];
        // For example, line down, end, track, position, end is reduced to line down and position.
        // The index still refers to the unfiltered vectors, so the position 30 is taken from the
        // matching entry.
        if (code == SB_ENDSCROLL || code == SB_THUMBTRACK) continue;
        moves.push_back(code);
        if (code == SB_THUMBPOSITION) thumbPosition = dlg.m_scrollPositions[i];
    }
    EXPECT_EQ(moves, (std::vector<UINT>{SB_LINEDOWN, SB_THUMBPOSITION}));
    EXPECT_EQ(thumbPosition, 30u);
    EXPECT_TRUE(dlg.m_scrollBarIsOurs);
    EXPECT_EQ(painted, RGB(0, 255, 0));
}

TEST_F(MessageMapTest, ControlColourMessagesGiveTheirKind) {
    CMapDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplateId));
    {
        // The block ends the life of the client DC before DestroyWindow, so it is released while
        // its window still exists.
        CClientDC dc(&dlg);
        HWND hot = ::GetDlgItem(dlg.m_hWnd, kHot);
        // The same static window is passed with both messages, which shows that the kind given to
        // the handler comes from the message and not from the window's class.
        LRESULT brush = ::SendMessageA(dlg.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC),
                                       reinterpret_cast<LPARAM>(hot));
        ::SendMessageA(dlg.m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(hot));
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), ::GetStockObject(WHITE_BRUSH));
        ASSERT_GE(dlg.m_colorKinds.size(), 2u);
        // Painting may already have recorded other entries, so the last two are compared, not the
        // first two.
        EXPECT_EQ(dlg.m_colorKinds[dlg.m_colorKinds.size() - 2], static_cast<UINT>(CTLCOLOR_STATIC));
        EXPECT_EQ(dlg.m_colorKinds.back(), static_cast<UINT>(CTLCOLOR_EDIT));
        EXPECT_EQ(dlg.m_colorWindows.back(), dlg.GetDlgItem(kHot));
        EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    }
    dlg.DestroyWindow();
}

}  // namespace
