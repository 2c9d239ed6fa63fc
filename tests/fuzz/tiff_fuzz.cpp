// The TIFF header reader over any file: size, resolution and the other tags of the first
// directory. A file it takes gives a width and a height above 0; whatever it read, both
// resolutions are above 0 on return, so that a caller may divide by them.
#include <windows.h>

#include "fuzz_support.h"
#include "jw/jw_tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Write("header.tif", data, size).string();
    JwTiffInfo info;
    const int taken = JwReadTiffInfo(Win32UnmapPath(path).c_str(), info);
    fuzz::Require(taken == 0 || taken == 1, "a result other than 0 or 1");
    fuzz::Require(taken == 0 || (info.width > 0 && info.height > 0),
                  "a taken header of size " + std::to_string(info.width) + " x " + std::to_string(info.height));
    fuzz::Require(info.xResolution > 0 && info.yResolution > 0, "a resolution not above 0");
    return 0;
}
