// Dialog templates in their binary forms: the builder that writes the standard or extended form
// from a description, and the reader that the dialog manager creates windows from.
#include "win32/ui_window_registry.h"
#include "win32/wingdi.h"

#include <cstring>
#include <strings.h>

using namespace win32ui;

namespace {

// Writes and reads dialog templates as a run of little-endian fields. Win32BuildDialogTemplate
// feeds a Writer through WriteHeader and WriteItem; ParseDialogTemplate and ReadItem take the same
// fields back in the same order, so a change on one side needs its match on the other. The order
// of this table is part of the format: an entry's index plus 0x80 is the atom of its class.
const char* const kAtomClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};

class Writer {
public:
    void Word(WORD v) {
        // Low byte first on any host: 0x1234 becomes 34 12.
        bytes_.push_back((BYTE)(v & 0xFF));
        bytes_.push_back((BYTE)(v >> 8));
    }
    void Dword(DWORD v) {
        Word((WORD)(v & 0xFFFF));
        Word((WORD)(v >> 16));
    }
    void Byte(BYTE v) { bytes_.push_back(v); }
    void Text(const std::string& utf8) {
        for (char16_t unit : Utf8ToUtf16(utf8)) Word(unit);
        Word(0);
    }
    // A class name: the atom of a standard control, or the name as text.
    void ClassName(const std::string& name) {
        // Case does not matter: "BUTTON" is written as 0xFFFF, 0x0080, while an unknown name
        // follows as text.
        for (WORD i = 0; i < 6; ++i)
            if (strcasecmp(name.c_str(), kAtomClasses[i]) == 0) {
                Word(0xFFFF);
                Word(0x80 + i);
                return;
            }
        Text(name);
    }
    void AlignDword() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    // Hands the buffer over, so it comes last.
    std::vector<BYTE> Take() { return std::move(bytes_); }

private:
    std::vector<BYTE> bytes_;
};

void WriteHeader(Writer& w, const Win32DialogTemplate& d, DWORD style) {
    if (d.extended) {
        // This pair marks the extended form; the standard one begins with its style. The two forms
        // also put style and extended style in opposite order.
        w.Word(1);
        w.Word(0xFFFF);
        w.Dword(0);  // help id
        w.Dword(d.exStyle);
        w.Dword(style);
    } else {
        w.Dword(style);
        w.Dword(d.exStyle);
    }
    w.Word((WORD)d.items.size());
    w.Word((WORD)d.x);
    w.Word((WORD)d.y);
    w.Word((WORD)d.cx);
    w.Word((WORD)d.cy);
    w.Word(0);  // no menu
    w.Word(0);  // the standard dialog class
    w.Text(d.caption);
    // The reader tests the same bit, so the font block has to be present exactly when the style
    // says so.
    if (style & DS_SETFONT) {
        w.Word(d.pointSize);
        if (d.extended) {
            w.Word(FW_NORMAL);
            w.Byte(0);  // italic
            w.Byte(1);  // character set: default
        }
        w.Text(d.fontFace);
    }
}

void WriteItem(Writer& w, const Win32DialogItem& item, bool extended) {
    // Items start on a multiple of 4 counted from the start of the template: 30 bytes are padded
    // to 32.
    w.AlignDword();
    DWORD style = item.style | WS_CHILD | (item.noVisible ? 0 : WS_VISIBLE);
    if (extended) {
        w.Dword(0);  // help id
        w.Dword(item.exStyle);
        w.Dword(style);
    } else {
        w.Dword(style);
        w.Dword(item.exStyle);
    }
    w.Word((WORD)item.x);
    w.Word((WORD)item.y);
    w.Word((WORD)item.cx);
    w.Word((WORD)item.cy);
    // The id takes 32 bits in the extended form but 16 in the standard one.
    if (extended)
        w.Dword((DWORD)item.id);
    else
        w.Word((WORD)item.id);
    w.ClassName(item.className);
    w.Text(item.text);
    w.Word(0);  // no creation data
}

// ---- reading ----

class Reader {
public:
    explicit Reader(const BYTE* data) : data_(data) {}
    WORD Word() {
        // Put together from single bytes, so the data needs no alignment in memory.
        WORD v = (WORD)(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    DWORD Dword() {
        // Read in its own statement, because C++ does not fix which operand of | is evaluated
        // first.
        DWORD low = Word();
        return low | ((DWORD)Word() << 16);
    }
    BYTE Byte() { return data_[at_++]; }
    std::u16string Text() {
        std::u16string text;
        while (WORD unit = Word()) text.push_back((char16_t)unit);
        return text;
    }
    // A name or ordinal field: 0 (none), 0xFFFF and an ordinal, or a text.
    std::u16string NameOrOrdinal(WORD* ordinal) {
        *ordinal = 0;
        // Looks ahead without advancing, since an ordinary text needs this unit as its first
        // character.
        WORD first = (WORD)(data_[at_] | (data_[at_ + 1] << 8));
        if (first == 0) {
            at_ += 2;
            return {};
        }
        if (first == 0xFFFF) {
            at_ += 2;
            *ordinal = Word();
            return {};
        }
        return Text();
    }
    // Rounds the offset up as the writer pads: 30 gives 32, and 32 stays.
    void AlignDword() { at_ = (at_ + 3) & ~(size_t)3; }
    void Skip(size_t n) { at_ += n; }
    size_t Offset() const { return at_; }

private:
    const BYTE* data_;
    size_t at_ = 0;
};

std::string Ansi(const std::u16string& text) { return Utf16ToAnsi(text.data(), text.size()); }

ParsedDialogItem ReadItem(Reader& r, bool extended) {
    ParsedDialogItem item;
    r.AlignDword();
    if (extended) {
        r.Dword();  // help id
        item.exStyle = r.Dword();
        item.style = r.Dword();
    } else {
        item.style = r.Dword();
        item.exStyle = r.Dword();
    }
    // The cast to short brings negative values back: 0xFFFE is -2.
    item.x = (short)r.Word();
    item.y = (short)r.Word();
    item.cx = (short)r.Word();
    item.cy = (short)r.Word();
    // A standard id is sign-extended, so 0xFFFF becomes -1, the usual id of labels.
    item.id = extended ? (int)r.Dword() : (int)(short)r.Word();
    WORD atom = 0;
    std::u16string className = r.NameOrOrdinal(&atom);
    // Atom 0x82 picks entry 2, "Static".
    item.className = atom >= 0x80 && atom <= 0x85 ? kAtomClasses[atom - 0x80] : Ansi(className);
    WORD textOrdinal = 0;
    // An ordinal in place of a text is read past but not kept.
    item.text = Ansi(r.NameOrOrdinal(&textOrdinal));
    WORD extra = r.Word();
    r.Skip(extra);
    return item;
}

}  // namespace

std::vector<BYTE> Win32BuildDialogTemplate(const Win32DialogTemplate& description) {
    Writer w;
    // Naming a font is enough: the bit is added here, so the style and the font block agree.
    DWORD style = description.style | (description.fontFace.empty() ? 0 : DS_SETFONT);
    WriteHeader(w, description, style);
    for (const Win32DialogItem& item : description.items) WriteItem(w, item, description.extended);
    return w.Take();
}

namespace win32ui {

ParsedDialog ParseDialogTemplate(const void* dialogTemplate) {
    Reader r(static_cast<const BYTE*>(dialogTemplate));
    ParsedDialog d;
    const BYTE* bytes = static_cast<const BYTE*>(dialogTemplate);
    // The bytes 01 00 FF FF are the version and signature that WriteHeader puts first in the
    // extended form.
    d.extended = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
    if (d.extended) {
        r.Skip(8);  // version, signature, help id
        d.exStyle = r.Dword();
        d.style = r.Dword();
    } else {
        d.style = r.Dword();
        d.exStyle = r.Dword();
    }
    WORD count = r.Word();
    d.x = (short)r.Word();
    d.y = (short)r.Word();
    d.cx = (short)r.Word();
    d.cy = (short)r.Word();
    WORD ordinal = 0;
    // Its value is dropped, but it must be read to reach the class name behind it.
    r.NameOrOrdinal(&ordinal);  // menu: dialogs of this system have none
    d.className = Ansi(r.NameOrOrdinal(&ordinal));
    d.caption = Ansi(r.Text());
    if (d.style & DS_SETFONT) {
        d.pointSize = r.Word();
        if (d.extended) {
            d.weight = r.Word();
            d.italic = r.Byte();
            d.charSet = r.Byte();
        }
        d.fontFace = Ansi(r.Text());
    }
    for (WORD i = 0; i < count; ++i) d.items.push_back(ReadItem(r, d.extended));
    // The length is known only after the last item; the dialog manager passes it to
    // DialogResourceIdOf.
    d.size = r.Offset();
    return d;
}

}  // namespace win32ui
