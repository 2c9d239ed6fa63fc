// DblBuffInfo: the memory device context, bitmap and font of one owner-draw call.
#include "conversion/dbl_buff_info.h"

#include <new>

IMPLEMENT_DYNAMIC(DblBuffInfo, CObject)

DblBuffInfo::DblBuffInfo() = default;

DblBuffInfo::~DblBuffInfo() { Release(); }

CDC* DblBuffInfo::Begin(CDC* pDC, const CRect& rect, BYTE nFontSize) {
    m_nWidth = rect.Width();
    m_nHeight = rect.Height();
    if (m_pMemDC || m_pBitmap || m_pFont) Release();
    if (pDC == nullptr) return nullptr;
    m_pMemDC = std::make_unique<CDC>();
    m_pBitmap = std::make_unique<CBitmap>();
    if (!m_pMemDC->CreateCompatibleDC(pDC) || !m_pBitmap->CreateCompatibleBitmap(pDC, m_nWidth, m_nHeight)) {
        Release();
        return nullptr;
    }
    m_pOldBitmap = m_pMemDC->SelectObject(m_pBitmap.get());
    if (nFontSize != 0) {
        m_pFont = std::make_unique<CFont>();
        if (m_pFont->CreatePointFont(nFontSize, "MS UI Gothic")) {
            m_pOldFont = m_pMemDC->SelectObject(m_pFont.get());
        }
    }
    return m_pMemDC.get();
}

void DblBuffInfo::Blit(CDC* pDC) {
    if (pDC == nullptr || !m_pMemDC) return;
    pDC->BitBlt(0, 0, m_nWidth, m_nHeight, m_pMemDC.get(), 0, 0, SRCCOPY);
}

namespace {

// Puts the DC's earlier object back. The class library wraps the handle it gives back in an object
// of its own, which takes memory: where the system gives none (Release runs in the destructor, where
// an exception would end the program), the DC, deleted right after, goes with its selection as it is.
template <typename Object>
void SelectBack(CDC& dc, Object* earlier) {
    try {
        dc.SelectObject(earlier);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void DblBuffInfo::Release() {
    if (m_pOldFont != nullptr) {
        SelectBack(*m_pMemDC, m_pOldFont);
        m_pOldFont = nullptr;
    }
    if (m_pFont) {
        m_pFont->DeleteObject();
        m_pFont.reset();
    }
    if (m_pOldBitmap != nullptr) {
        SelectBack(*m_pMemDC, m_pOldBitmap);
        m_pOldBitmap = nullptr;
    }
    if (m_pBitmap) {
        m_pBitmap->DeleteObject();
        m_pBitmap.reset();
    }
    if (m_pMemDC) {
        m_pMemDC->DeleteDC();
        m_pMemDC.reset();
    }
}
