// Drawing objects over the headless GDI, and the temporary wrappers handed out for handles that
// the program does not own (one wrapper per handle and class, kept until the handle is dropped).
#include <afxwin.h>

#include <cstring>
#include <memory>
#include <unordered_map>

// Each object here holds at most one raw handle and frees it in its destructor, so a handle
// changes owner through Attach and Detach. The Create methods make a handle and pass it to Attach,
// and the drawing methods are mostly thin calls on m_hDC. SelectObject and FromHandle answer
// temporary wrappers out of static maps, one map per class. DeleteObject and DeleteDC detach, drop
// those wrappers and then free the handle, in that order. The paint and client classes borrow
// their handle from a window and give it back themselves, leaving nothing for the base destructor
// to delete.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

namespace {

// Wrappers of one class keyed by handle. A wrapper is never the owner: it is detached before it
// is destroyed.
template <class T, class H>
class TempMap {
public:
    // The map holds pointers, so an answered wrapper stays at its address while other handles are
    // added; it dies in Drop, and callers must neither delete it nor keep it past the handle's
    // deletion.
    T* Get(H h) {
        if (h == nullptr) return nullptr;
        auto it = m_map.find(h);
        if (it != m_map.end()) return it->second.get();
        auto obj = std::make_unique<T>();
        obj->Attach(h);
        T* p = obj.get();
        m_map.emplace(h, std::move(obj));
        return p;
    }
    void Drop(H h) {
        auto it = m_map.find(h);
        if (it == m_map.end()) return;
        // T's destructor deletes whatever handle it still holds, so the handle is taken out first;
        // otherwise dropping a wrapper would delete a handle that someone else owns.
        it->second->Detach();
        m_map.erase(it);
    }
    ~TempMap() {
        for (auto& [h, obj] : m_map) obj->Detach();
    }

private:
    std::unordered_map<H, std::unique_ptr<T>> m_map;
};

template <class T>
TempMap<T, HGDIOBJ>& GdiTemps() {
    // Created on first use, one map per wrapper class, so one handle asked for as CPen and as
    // CGdiObject gives two separate wrappers.
    static TempMap<T, HGDIOBJ> map;
    return map;
}

TempMap<CDC, HDC>& DcTemps() {
    static TempMap<CDC, HDC> map;
    return map;
}

// A handle that is deleted must not live on in a wrapper of any class.
void DropGdiTemps(HGDIOBJ h) {
    GdiTemps<CGdiObject>().Drop(h);
    GdiTemps<CPen>().Drop(h);
    GdiTemps<CBrush>().Drop(h);
    GdiTemps<CFont>().Drop(h);
    GdiTemps<CBitmap>().Drop(h);
}

}  // namespace

void AfxDeleteTempDC(HDC hDC) { DcTemps().Drop(hDC); }

// ---- CGdiObject and its kinds -----------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// Refuses a null handle, which is how a failed Create call turns into FALSE, and refuses a second
// handle while one is held, so DeleteObject or Detach must come first.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    if (hObject == nullptr || m_hObject != nullptr) return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) return FALSE;
    // From here on only the local h is used: if this object is itself a temporary wrapper,
    // DropGdiTemps destroys it. The handle is already detached, so the destructor that then runs
    // finds nothing to delete.
    HGDIOBJ h = Detach();
    DropGdiTemps(h);
    return ::DeleteObject(h);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return GdiTemps<CGdiObject>().Get(h); }
CPen* CPen::FromHandle(HPEN h) { return GdiTemps<CPen>().Get(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return GdiTemps<CBrush>().Get(h); }
CFont* CFont::FromHandle(HFONT h) { return GdiTemps<CFont>().Get(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return GdiTemps<CBitmap>().Get(h); }

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }

// The colour is read once, so the brush keeps it if the system colour changes later, and it is an
// ordinary brush that the object owns and deletes.
BOOL CBrush::CreateSysColorBrush(int nIndex) { return CreateSolidBrush(::GetSysColor(nIndex)); }

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }

// nPointSize is in tenths of a point: at 96 dpi, 90 gives 96 * 90 / 720 = 12 pixels, and 100 gives
// 13 because the division drops the fraction. The resolution comes from pDC, else the screen, else
// 96.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName != nullptr) {
        // Copies at most one byte less than the field holds; the memset above has left the last
        // byte zero, so a long name is cut but still terminated.
        std::strncpy(lf.lfFaceName, lpszFaceName, sizeof lf.lfFaceName - 1);
    }
    HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    int dpi = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSY) : 0;
    if (pDC == nullptr && hDC != nullptr) ::ReleaseDC(nullptr, hDC);
    if (dpi <= 0) dpi = 96;
    int pixels = dpi * nPointSize / 720;
    // A negative height asks GDI for the character height rather than the cell height; the sign is
    // forced, so a negative nPointSize gives the same font.
    lf.lfHeight = -(pixels < 0 ? -pixels : pixels);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

int CFont::GetLogFont(LOGFONTA* pLogFont) { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    if (pDC == nullptr) return FALSE;
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

// ---- CDC --------------------------------------------------------------------------------------

CDC::~CDC() {
    if (m_hDC != nullptr) DeleteDC();
}

BOOL CDC::Attach(HDC hDC) {
    if (hDC == nullptr || m_hDC != nullptr) return FALSE;
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

CDC* CDC::FromHandle(HDC hDC) { return DcTemps().Get(hDC); }

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData) {
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) return FALSE;
    HDC h = Detach();
    AfxDeleteTempDC(h);
    return ::DeleteDC(h);
}

// Answers a wrapper for the pen that was selected before, so the caller can select it back; null
// when pPen is null, and then the DC is left as it was. The other overloads work the same way with
// their own wrapper class.
CPen* CDC::SelectObject(CPen* pPen) {
    if (pPen == nullptr) return nullptr;
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->m_hObject)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    if (pBrush == nullptr) return nullptr;
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->m_hObject)));
}

CFont* CDC::SelectObject(CFont* pFont) {
    if (pFont == nullptr) return nullptr;
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->m_hObject)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    if (pBitmap == nullptr) return nullptr;
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap->m_hObject)));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (pObject == nullptr) return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    HGDIOBJ stock = ::GetStockObject(nIndex);
    if (stock == nullptr) return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, stock));
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }

BOOL CDC::Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

// Fills through a brush made for this call and deleted after it; the DC's background colour is not
// changed.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    HBRUSH b = ::CreateSolidBrush(clr);
    ::FillRect(m_hDC, lpRect, b);
    ::DeleteObject(b);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // The right and bottom edges lie outside the fill: x = 10 and cx = 5 cover columns 10 to 14.
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FrameRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }

int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return DrawText(str, str.GetLength(), lpRect, nFormat);
}

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOutA(m_hDC, x, y, lpszString, nCount); }

BOOL CDC::TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
    SIZE s = {0, 0};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
    return CSize(s);
}

CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }

BOOL CDC::GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

// ---- paint and client device contexts ---------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    std::memset(&m_ps, 0, sizeof m_ps);
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    if (m_hDC != nullptr) {
        ::EndPaint(m_hWnd, &m_ps);
        // EndPaint has already finished with the DC, so it is detached to keep ~CDC from calling
        // DeleteDC on it.
        Detach();
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() {
    // Detach hands over the handle and empties the object in one step, so ~CDC finds nothing to
    // delete.
    if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, Detach());
}
