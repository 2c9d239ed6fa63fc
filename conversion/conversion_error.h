// The numbered errors of a conversion run. Each code equals the string-table id of its message;
// codes 101 to 105 concern the whole file and end its conversion, 201 to 226 concern one
// attribute or element and are only recorded.
#pragma once

#include <cstdint>

enum class ConversionErrorCode : uint32_t {
    FileBroken = 101,               // the file is damaged: too short, short read, archive failure
    FileOpenFailed = 102,           // the file cannot be opened (or has a foreign extension)
    BadHeader = 103,                // wrong signature or refused paper code
    UnsupportedVersion = 104,       // JWW version not supported; the text shows the version / 100
    TargetPathTooLong = 105,        // the output path is 256 bytes or longer
    BadLineType = 201,              // a line type cannot be looked up
    BadColor = 202,                 // a colour cannot be looked up
    BadLineWidth = 203,             // a line width cannot be looked up
    BadLayer = 204,                 // a layer or layer-group index is out of range
    BadLine = 205,                  // a degenerate line
    BadCircle = 206,                // a degenerate circle
    BadArc = 207,                   // a degenerate arc
    BadEllipse = 208,               // a degenerate ellipse
    BadEllipticArc = 209,           // a degenerate elliptic arc
    BadText = 210,                  // a degenerate text
    BadSolid = 211,                 // a solid record that cannot be classified
    BadBlock = 212,                 // a block insert with a zero scale or a value that is not finite
    BadBlockList = 213,             // a block's element list is damaged
    EmbeddedImageBroken = 214,      // an embedded image is damaged
    ImageFileOpenFailed = 215,      // an image file cannot be opened
    UserLineTypeLimit = 216,        // no room for another user line type; replaced by the undefined one
    LineTypeReplaced = 217,         // a line type that cannot be converted was replaced
    ImagesDiscarded = 218,          // the images were dropped: the target format cannot keep them
    EmbeddedImageMissing = 219,     // an embedded image is referred to but absent
    ImageTempSaveFailed = 220,      // an image to embed cannot be saved to a temporary file
    ImageTempOpenFailed = 221,      // the temporary image file cannot be opened again
    EmbeddedImageSaveFailed = 222,  // an image cannot be embedded
    LinkedImageSaveFailed = 223,    // a linked image cannot be saved
    SolidAsHatch = 224,             // a fill region could not be a solid and was written as hatching
    BadEntityShape = 225,           // a host entity fails its checks before it is written
    RasterUnavailable = 226,        // the raster data of the background cannot be read
};

// True for the codes that end the conversion of the file (100 to 199).
inline bool IsFileLevelError(uint32_t code) { return code >= 100 && code < 200; }
inline bool IsFileLevelError(ConversionErrorCode code) { return IsFileLevelError(static_cast<uint32_t>(code)); }

// True for a number that is one of the codes above.
inline bool IsConversionErrorCode(uint32_t code) {
    return (code >= 101 && code <= 105) || (code >= 201 && code <= 226);
}
