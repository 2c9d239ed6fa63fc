// Drawing without a screen: device contexts over memory bitmaps of 32-bit pixels, pens, solid
// brushes, fonts with fixed metrics, palettes, and the painting calls of windows. Every GDI object
// is counted while it lives, so tests can prove that drawing code releases what it makes.
#pragma once

#include "win32/wintypes.h"

// All 32 bits are set, which RGB cannot produce because it leaves the top byte zero, so this value
// can stand for failure beside any real colour. Compare the full COLORREF before taking its red,
// green or blue byte.
#define CLR_INVALID 0xFFFFFFFF
// The top byte 01 marks the low 16 bits as a palette index instead of a colour. The cast to WORD
// comes first so that a large or negative index cannot disturb the mark: 3 gives 0x01000003, and
// -1 gives 0x0100FFFF.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// ---- stock objects ------------------------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The numbers are the Windows ones and skip 9, so a loop over the stock indexes has to expect a
// gap between NULL_PEN and this one.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// ---- object kinds (GetObjectType, GetCurrentObject) ---------------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// ---- pens, brushes, background, raster operations -----------------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// Keeps the low four bits, where the styles 0 to 6 lie, and drops flags set above them: 0x0102
// masked gives 2, PS_DOT.
#define PS_STYLE_MASK 0x0000000F
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define TRANSPARENT 1
#define OPAQUE 2
// In these ternary codes bits 16 to 23 are the truth table of the result, with the pattern as F0,
// the source as CC and the destination as AA. SRCPAINT is therefore CC or AA = EE, SRCAND is CC
// and AA = 88, and SRCINVERT is CC xor AA = 66. PATCOPY, BLACKNESS and WHITENESS do not depend on
// the source.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
#define PATCOPY 0x00F00021
// The R2_ modes combine a pen or brush with the destination and go to SetROP2. They are numbered
// apart from the ternary codes above and cannot be passed to BitBlt or PatBlt.
#define R2_COPYPEN 13
#define R2_NOT 6
#define R2_XORPEN 7

// ---- fonts --------------------------------------------------------------------------------------
#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
// Being zero, this is what a cleared LOGFONTA asks for. A caller that wants the default character
// set has to store DEFAULT_CHARSET explicitly.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family takes the high four bits and the pitch the low two, so one of each can be joined in
// lfPitchAndFamily: FIXED_PITCH | FF_MODERN is 0x31.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

typedef struct tagLOGFONTA {
    // By the Windows convention a positive height means the whole cell including internal leading,
    // a negative one the character height without it, and zero a default size.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
// Five LONGs, eight bytes and the 32-byte name make 20 + 8 + 32 = 60. This holds only while LONG
// is four bytes; with an eight-byte long, as on 64-bit Linux, the record would grow to 80 and no
// longer match the Windows layout.
static_assert(sizeof(LOGFONTA) == 60);

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

// The text metrics must stay first: a font callback receives a TEXTMETRICA pointer and may cast it
// to this larger record or to NEWTEXTMETRICEXA, which works because the start addresses coincide.
typedef struct tagNEWTEXTMETRICA {
    TEXTMETRICA tm;  // the leading members of the Windows record, in its order
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
} NEWTEXTMETRICA;

// Both arrays are bit sets, with bit n in element n / 32 at position n % 32. Code page bit 40, for
// example, is bit 8 of fsCsb[1].
typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXA {
    NEWTEXTMETRICA ntmTm;
    FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXA;

// The LOGFONTA comes first so that the callback's first argument can be cast to this record when
// the enumeration passes the extended form.
typedef struct tagENUMLOGFONTEXA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
    BYTE elfScript[LF_FACESIZE];
} ENUMLOGFONTEXA, *LPENUMLOGFONTEXA;

// The callback returns nonzero to go on and zero to stop the enumeration. The LPARAM is the
// caller's own value, handed through from EnumFontFamiliesExA.
typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM);

// ---- object records -----------------------------------------------------------------------------
typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x carries the pen width; y is there because the Windows record uses a POINT.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The distance in bytes from one row to the next, not the width in pixels: a row of 10 pixels
    // at 32 bits takes 40. Step through rows with this value.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

// A header for a variable-length record: the array is declared with one entry but palNumEntries of
// them follow. Allocate sizeof(LOGPALETTE) plus (n - 1) entries, which for 256 colours is 8 + 255
// * 4 = 1028 bytes.
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

// ---- device capabilities ------------------------------------------------------------------------
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// ---- DrawText -----------------------------------------------------------------------------------
#define DT_TOP 0x00000000
// DT_LEFT and DT_TOP are zero, the defaults, so they cannot be tested with &. Left alignment means
// that neither DT_CENTER nor DT_RIGHT is set.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical centring and DT_BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
// Measures instead of drawing: the caller's rectangle is resized to fit the text, so pass a copy
// if the original is still needed.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// ---- system colours -----------------------------------------------------------------------------
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// ---- rectangles ---------------------------------------------------------------------------------
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT to, const RECT* from);
// Both opposite sides move, so the width changes by twice dx: 0 to 10 with dx 2 becomes -2 to 12,
// 14 wide. Negative amounts shrink the rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
// The left and top edges belong to the rectangle and the right and bottom ones do not, so for 0 to
// 10 an x of 0 is inside and 10 is outside. Adjacent rectangles therefore never share a point.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(LPRECT result, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT result, const RECT* a, const RECT* b);

// ---- device contexts ----------------------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devMode);
// Ends a context made by CreateCompatibleDC or CreateDCA; one obtained from GetDC or GetWindowDC
// goes back through ReleaseDC instead.
BOOL DeleteDC(HDC dc);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
// A positive number names a level that SaveDC returned, and a negative one counts back from the
// latest, so -1 undoes the last save. Levels saved after the restored one are discarded.
BOOL RestoreDC(HDC dc, int saved);

// ---- objects ------------------------------------------------------------------------------------
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Select the previous object back into the device context before deleting a pen, brush, font or
// bitmap, since one still selected is in use.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
DWORD GetObjectType(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
// The parameters follow the fields of LOGFONTA in order, with its eight byte-sized fields widened
// to DWORD.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
// Our own: the number of GDI objects (pens, brushes, fonts, bitmaps, palettes, device contexts)
// alive now; stock objects and window device contexts not counted.
int Win32LiveGdiObjects();

// ---- colours and modes --------------------------------------------------------------------------
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
// Returns the colour it replaces, which lets a drawing routine put the caller's colour back when
// done.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);

// ---- drawing ------------------------------------------------------------------------------------
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Draws from the current position up to but not including the end point, then makes that point the
// current position, so chained calls do not draw a joint twice.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop);

// ---- text (fixed metrics: a character cell is half the font height wide, double-byte ones whole) --
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
// The length counts bytes, not characters. With a font 16 high, one single-byte and one
// double-byte character are a length of 3 and measure 8 + 16 = 24 wide.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
int GetTextFaceA(HDC dc, int size, LPSTR faceName);
int EnumFontFamiliesExA(HDC dc, LPLOGFONTA filter, FONTENUMPROCA proc, LPARAM param, DWORD flags);
// Our own: the font families EnumFontFamiliesExA reports (face name in Shift-JIS, character set),
// in the order given; the default list holds a few Japanese and Western families.
void Win32SetFontFamilies(const LOGFONTA* families, int count);
// The product is held in 64 bits before the division and the result is rounded to nearest, with -1
// for a zero denominator or an overflow. An 11 point font at 96 pixels per inch is MulDiv(11, 96,
// 72) = 15, from 14.67.
int MulDiv(int number, int numerator, int denominator);

// ---- painting of windows ------------------------------------------------------------------------
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
#define RDW_INVALIDATE 0x0001
// Has effect only together with RDW_INVALIDATE, as it asks for the background of the invalidated
// area to be erased.
#define RDW_ERASE 0x0004
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100

#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
// The preprocessor replaces this word wherever it stands as a token, so a class member called
// GetObject is renamed too in sources that include this header.
#define GetObject GetObjectA
#define TextOut TextOutA
#define DrawText DrawTextA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA
#define EnumFontFamiliesEx EnumFontFamiliesExA
#define LOGFONT LOGFONTA
#define TEXTMETRIC TEXTMETRICA
#define ENUMLOGFONTEX ENUMLOGFONTEXA
#define NEWTEXTMETRICEX NEWTEXTMETRICEXA
#define FONTENUMPROC FONTENUMPROCA
