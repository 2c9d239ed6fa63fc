// The image class: a GDI bitmap loaded from an image file (BMP, JPEG, PNG, GIF, TIFF and the
// other formats of the image libraries), its size, and saving it as a bitmap (BMP) or PNG file.
#pragma once

#include <windows.h>

#include <cstdint>

#ifndef S_OK
typedef int32_t HRESULT;
#define S_OK ((HRESULT)0L)
#define E_FAIL ((HRESULT)0x80004005L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

namespace ATL {

class CImage {
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage() { Destroy(); }

    // Decodes the file into a new 32-bit bitmap that the image owns; E_FAIL (the image empty)
    // when the file cannot be read or decoded. The image must be empty.
    HRESULT Load(LPCSTR fileName);
    // Writes the bitmap in the format the file name's extension names: ".png" PNG, any other a
    // 24-bit bitmap file (BMP). E_FAIL without a bitmap or when the file cannot be written.
    HRESULT Save(LPCSTR fileName) const;

    // Takes a bitmap without owning it: Detach gives it back, Destroy leaves it alone.
    void Attach(HBITMAP bitmap);
    HBITMAP Detach();
    // Deletes a bitmap the image owns; empties the image.
    void Destroy();

    bool IsNull() const { return m_bitmap == nullptr; }
    int GetWidth() const;
    int GetHeight() const;
    int GetBPP() const;
    operator HBITMAP() const { return m_bitmap; }

private:
    HBITMAP m_bitmap = nullptr;
    bool m_owned = false;
};

}  // namespace ATL

using ATL::CImage;
