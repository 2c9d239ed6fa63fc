// The owned characters of text blocks: copying a block copies its characters and moving one hands
// them over, and the 112-byte image is made on demand with the address of the block's own copy.
#include "dimension/rebuild/dim_segment_records.h"

#include <cstring>

DimOwnedChars& DimOwnedChars::operator=(const DimOwnedChars& other) {
    if (this != &other) Assign(other.text_);
    return *this;
}

DimOwnedChars& DimOwnedChars::operator=(DimOwnedChars&& other) noexcept {
    if (this != &other) {
        delete[] text_;
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

void DimOwnedChars::Assign(const char* text) {
    char* copy = nullptr;
    if (text != nullptr && text[0] != '\0') {
        const size_t length = std::strlen(text);
        copy = new char[length + 1];
        std::memcpy(copy, text, length + 1);
    }
    delete[] text_;
    text_ = copy;
}

DimTextBlockImage DimMakeTextBlockImage(const DimTextBlock& block) {
    DimTextBlockImage image{};
    uint8_t* out = image.bytes;
    const auto put = [&out](size_t offset, const void* value, size_t size) { std::memcpy(out + offset, value, size); };
    put(0, &block.present, 4);
    put(4, block.fontName, sizeof block.fontName);
    const uint64_t address = block.characters.Empty() ? 0 : reinterpret_cast<uintptr_t>(block.characters.Text());
    put(40, &address, 8);
    put(48, &block.placement, 16);
    put(64, &block.height, 8);
    put(72, &block.boxLength, 8);
    put(80, &block.spacing, 8);
    put(88, &block.angle, 8);
    put(96, &block.slant, 8);
    put(104, &block.alignment, 4);
    put(108, &block.direction, 4);
    return image;
}
