// Requests of the image library and of image rasters.
#include "host/host_image_library.h"

#include "host/host_transport.h"

namespace {

constexpr UINT kMsgImageLibrary = 2491;
constexpr UINT kMsgExportSupport = 1922;

LRESULT SendPair(UINT message, WPARAM wparam, uint64_t first, uint64_t second) {
    const uint64_t request[2] = {first, second};
    return HostSendMessage(message, wparam, HostAddressParam(request));
}

uint64_t AddressOf(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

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

uint32_t HostHoldImage(const char* name, int32_t count) {
    return static_cast<uint32_t>(SendPair(kMsgImageLibrary, 7, AddressOf(name), uint64_t(int64_t(count))));
}

uint32_t HostGetImageRaster(uint64_t entity, HostImageRasterRecord* record) {
    return static_cast<uint32_t>(SendPair(kMsgExportSupport, 13, entity, AddressOf(record)));
}

int64_t HostReleaseImageRaster(HostImageRasterRecord* record) {
    return HostSendMessage(kMsgExportSupport, 14, HostAddressParam(record));
}
