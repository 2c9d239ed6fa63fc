// Reading the TIFF header: byte order, first directory, and the tags of size, resolution, unit,
// photometric interpretation, compression and orientation. Every read is checked for its byte
// count: a file that ends inside its header or directory is refused.
#include "jw/jw_tiff.h"

#include <climits>

namespace {

// JwReadTiffInfo sets defaults, opens the file and hands it to ReadDirectory, which walks the
// first directory entry by entry while ReadEntry stores the tags it knows in the caller's
// JwTiffInfo. The file position is shared state: entries are read one after another, so a value
// fetched from elsewhere must put the position back. Fields are filled as they are met, so after a
// failure the record may be half filled and only the return value tells whether the size counts.
constexpr uint16_t kTagWidth = 256, kTagHeight = 257, kTagCompression = 259, kTagPhotometric = 262,
                   kTagOrientation = 274, kTagXResolution = 282, kTagYResolution = 283, kTagResolutionUnit = 296;
constexpr uint16_t kTypeShort = 3, kTypeLong = 4;
constexpr uint16_t kUnitCentimetre = 3;

bool ReadWhole(CFile& file, void* buffer, UINT n) { return file.Read(buffer, n) == n; }

// Numerator over denominator, truncated toward zero, within the range of the field.
int32_t Quotient(uint32_t numerator, uint32_t denominator) {
    // The denominator must not be 0; ReadEntry gets here only after JwReadTiffRational has ruled
    // that out. 720000 / 10000 gives 72, while 1 / 2 gives 0, which JwReadTiffInfo later turns
    // into the default.
    const double q = double(numerator) / double(denominator);
    // The bound is tested before the cast, because converting a double outside the int32_t range
    // is undefined.
    return q >= double(INT32_MAX) ? INT32_MAX : int32_t(q);
}

// 1 when the tag's value was taken; 0 when the file failed under it (short read, zero denominator).
int ReadEntry(CFile& file, const BYTE* entry, int order, JwTiffInfo& info) {
    const uint16_t tag = JwTiffWord(entry, order);
    const uint16_t type = JwTiffWord(entry + 2, order);
    const BYTE* value = entry + 8;
    switch (tag) {
        case kTagWidth:
        case kTagHeight: {
            int32_t& field = tag == kTagWidth ? info.width : info.height;
            // A value above INT32_MAX turns negative here and is refused by the size test that
            // ends ReadDirectory.
            if (type == kTypeLong) field = int32_t(JwTiffDword(value, order));
            // A SHORT fills the first two bytes of the value field in both byte orders. Big-endian
            // 00 64 00 00 is 100; read as a LONG it would be 6553600.
            if (type == kTypeShort) field = JwTiffWord(value, order);
            return 1;
        }
        case kTagCompression:
            info.compression = JwTiffWord(value, order);
            return 1;
        case kTagPhotometric:
            info.photometric = JwTiffWord(value, order);
            return 1;
        case kTagOrientation:
            info.orientation = JwTiffWord(value, order);
            return 1;
        case kTagXResolution:
        case kTagYResolution: {
            uint32_t numerator = 0, denominator = 0;
            // A zero denominator ends the directory walk, so later tags stay unread and the whole
            // read reports 0.
            if (!JwReadTiffRational(file, entry, order, numerator, denominator)) return 0;
            (tag == kTagXResolution ? info.xResolution : info.yResolution) = Quotient(numerator, denominator);
            return 1;
        }
        case kTagResolutionUnit:
            info.unitFlag = JwTiffWord(value, order) == kUnitCentimetre ? 0 : 1;
            return 1;
        default:
            return 1;
    }
}

int ReadDirectory(CFile& file, JwTiffInfo& info) {
    BYTE head[8];
    if (!ReadWhole(file, head, sizeof head)) return 0;
    const int order = head[0] == 'I' && head[1] == 'I' ? kJwTiffLittleEndian : kJwTiffBigEndian;
    const uint32_t first = JwTiffDword(head + 4, order);
    // Reading the header has left the position at 8, so only another offset needs a seek.
    if (first != 8 && file.Seek(LONGLONG(first), CFile::begin) != first) return 0;
    BYTE countBytes[2];
    if (!ReadWhole(file, countBytes, sizeof countBytes)) return 0;
    const uint16_t count = JwTiffWord(countBytes, order);
    for (uint16_t i = 0; i < count; ++i) {
        BYTE entry[12];
        // ReadEntry must return with the position just behind this entry, or the next 12 bytes
        // would be read from the wrong place.
        if (!ReadWhole(file, entry, sizeof entry) || !ReadEntry(file, entry, order, info)) return 0;
    }
    return info.width > 0 && info.height > 0 ? 1 : 0;
}

}  // namespace

uint16_t JwTiffWord(const BYTE* value, int byteOrder) {
    return byteOrder == kJwTiffLittleEndian ? uint16_t(value[0] | (value[1] << 8))
                                            : uint16_t((value[0] << 8) | value[1]);
}

uint32_t JwTiffDword(const BYTE* value, int byteOrder) {
    if (byteOrder == kJwTiffLittleEndian) {
        // Each byte is widened to unsigned first, since a byte of 128 or more shifted by 24 does
        // not fit a signed int.
        return uint32_t(value[0]) | (uint32_t(value[1]) << 8) | (uint32_t(value[2]) << 16) | (uint32_t(value[3]) << 24);
    }
    return (uint32_t(value[0]) << 24) | (uint32_t(value[1]) << 16) | (uint32_t(value[2]) << 8) | uint32_t(value[3]);
}

// Zero sizes and resolutions mark tags that were not found; unit flag and compression start at 1.
void JwInitTiffInfo(JwTiffInfo& info) { info = JwTiffInfo{0, 0, 0, 0, 1, 0, 1, 0}; }

int JwReadTiffRational(CFile& file, const BYTE* entry, int byteOrder, uint32_t& numerator, uint32_t& denominator) {
    const ULONGLONG back = file.GetPosition();
    const uint32_t at = JwTiffDword(entry + 8, byteOrder);
    BYTE value[8];
    const bool read = file.Seek(LONGLONG(at), CFile::begin) == at && ReadWhole(file, value, sizeof value);
    // Restored before the result is looked at, so a failed read also leaves the caller's position
    // as it was.
    file.Seek(LONGLONG(back), CFile::begin);
    if (!read) return 0;
    numerator = JwTiffDword(value, byteOrder);
    denominator = JwTiffDword(value + 4, byteOrder);
    return denominator != 0 ? 1 : 0;
}

int JwReadTiffInfo(LPCSTR path, JwTiffInfo& info) {
    JwInitTiffInfo(info);
    int result = 0;
    CFile file;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        try {
            result = ReadDirectory(file, info);
        } catch (CException* e) {
            e->Delete();
            result = 0;
        }
        // Abort closes without throwing, which matters here outside the try block.
        file.Abort();
    }
    if (info.xResolution <= 0) info.xResolution = kJwTiffDefaultResolution;
    if (info.yResolution <= 0) info.yResolution = kJwTiffDefaultResolution;
    return result;
}
