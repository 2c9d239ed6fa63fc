// DblBuffInfo: draws an owner-drawn control through an off-screen bitmap so that it does not
// flicker. Begin gives a memory device context over a bitmap of the item's size (with a font when
// asked), Blit copies it to the item in one step, Release gives everything back.
#pragma once

#include <afxwin.h>

#include <memory>

class DblBuffInfo : public CObject {
    DECLARE_DYNAMIC(DblBuffInfo)
public:
    DblBuffInfo();
    ~DblBuffInfo() override;  // releases

    // The memory device context to draw into, or null when it cannot be made. The font size is
    // in tenths of a point; 0 makes no font. The bitmap's content is undefined.
    CDC* Begin(CDC* pDC, const CRect& rect, BYTE nFontSize);
    // Copies the whole bitmap to the target at (0, 0).
    void Blit(CDC* pDC);
    // Gives everything back; safe to call more than once.
    void Release();

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::unique_ptr<CDC> m_pMemDC;
    std::unique_ptr<CBitmap> m_pBitmap;
    CBitmap* m_pOldBitmap = nullptr;  // not owned
    std::unique_ptr<CFont> m_pFont;
    CFont* m_pOldFont = nullptr;  // not owned
};
