// Requests of the image library and of image rasters.
#include "host/host_image_library.h"

#include <cstring>

#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Packs names, paths, handles and records into blocks of 64-bit slots or a fixed byte record and
// sends their address to the host, which answers image library and raster requests. The blocks
// live on the caller's stack, so the host must be done with them when the send returns. Output
// buffers and the raster record belong to the caller and are passed by address, without a size.
LRESULT SendPair(UINT message, WPARAM wparam, uint64_t first, uint64_t second) {
    const uint64_t request[2] = {first, second};
    return HostSendMessage(message, wparam, HostAddressParam(request));
}

uint64_t AddressOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// Drops the upper half of the answer, so 4294967296 becomes 0.
int32_t Low32(LRESULT answer) { return static_cast<int32_t>(answer); }

}  // namespace

int64_t HostGetImageLibraryPath(const char* fileName, char* path) {
    return SendPair(kMsgImageLibrary, 0, AddressOf(fileName), AddressOf(path));
}

uint64_t HostAddImageFile(const char* name) {
    return static_cast<uint64_t>(HostSendMessage(kMsgImageLibrary, 1, HostAddressParam(name)));
}

uint32_t HostGetImageFileName(const char* path, char* name) {
    return static_cast<uint32_t>(SendPair(kMsgImageLibrary, 3, AddressOf(path), AddressOf(name)));
}

int32_t HostImageLibraryMessage2(int64_t value) {
    return Low32(HostSendMessage(kMsgImageLibrary, 2, static_cast<LPARAM>(value)));
}

int32_t HostImageLibraryMessage4(int64_t a, int64_t b) {
    return Low32(SendPair(kMsgImageLibrary, 4, uint64_t(a), uint64_t(b)));
}

// The offsets are the host's layout and include a gap: the third block fills bytes 12 to 43 and
// the fourth value starts at 48, so 44 to 47 stay 0. A non-null third, fifth or sixth address must
// have 32, 48 or 16 readable bytes.
int32_t HostImageLibraryMessage5(uint64_t first, int32_t second, const void* third, uint64_t fourth, const void* fifth,
                                 const void* sixth, uint64_t seventh, int32_t eighth, int32_t ninth) {
    uint8_t record[kHostImageLibraryRecordBytes] = {};
    std::memcpy(record, &first, 8);
    std::memcpy(record + 8, &second, 4);
    if (third) std::memcpy(record + 12, third, 32);
    std::memcpy(record + 48, &fourth, 8);
    if (fifth) std::memcpy(record + 56, fifth, 48);
    if (sixth) std::memcpy(record + 104, sixth, 16);
    std::memcpy(record + 120, &seventh, 8);
    std::memcpy(record + 128, &eighth, 4);
    std::memcpy(record + 132, &ninth, 4);
    return Low32(HostSendMessage(kMsgImageLibrary, 5, HostAddressParam(record)));
}

int32_t HostImageLibraryMessage6(int64_t value) {
    return value == 0 ? 0 : Low32(HostSendMessage(kMsgImageLibrary, 6, static_cast<LPARAM>(value)));
}

int32_t HostImageLibraryMessage8(int64_t a, int64_t b) {
    return Low32(SendPair(kMsgImageLibrary, 8, uint64_t(a), uint64_t(b)));
}

int32_t HostImageLibraryMessage9(int64_t a, int64_t b, int64_t c) {
    const uint64_t request[3] = {uint64_t(a), uint64_t(b), uint64_t(c)};
    return Low32(HostSendMessage(kMsgImageLibrary, 9, HostAddressParam(request)));
}

// count is widened with its sign, so -1 fills all 64 bits of its slot.
uint32_t HostHoldImage(const char* name, int32_t count) {
    return static_cast<uint32_t>(SendPair(kMsgImageLibrary, 7, AddressOf(name), uint64_t(int64_t(count))));
}

// The bitmap in the filled record stays the host's; pass the same record to HostReleaseImageRaster
// when done with it rather than deleting the bitmap.
uint32_t HostGetImageRaster(uint64_t entity, HostImageRasterRecord* record) {
    return static_cast<uint32_t>(SendPair(kMsgConversionSupport, 13, entity, AddressOf(record)));
}

int64_t HostReleaseImageRaster(HostImageRasterRecord* record) {
    return HostSendMessage(kMsgConversionSupport, 14, HostAddressParam(record));
}
