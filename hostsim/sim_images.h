// What the substitute host keeps of images: its image library (files registered by name, kept as
// copies in a private folder of the host, one copy per picture however often it is registered,
// with holds by name), the bitmaps it has lent out as image rasters, and each drawing's raster
// background record.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hostsim/sim_host.h"

namespace hostsim {

struct SimImageFile {
    std::string name;  // the host name it was registered under
    std::string path;  // the library's copy (Linux path), shared by the images of the same picture
};

inline constexpr size_t kRasterBackgroundBytes = 336;

class SimImages {
public:
    SimImages() = default;
    SimImages(const SimImages&) = delete;
    SimImages& operator=(const SimImages&) = delete;
    ~SimImages();

    // The library's folder (Linux path), made on first use and removed with the library, or by
    // korvan's watcher when the run is interrupted (korvan_interrupt.h); empty when it cannot be
    // made.
    const std::string& Folder();
    // A path in the library for a file of the extension of `name` (2491 wparam 0), as a Windows
    // path: the library's copy of the picture in the file the last host name was given for
    // (wparam 3), when that file has the extension and a copy can be made (the file the caller
    // copies there, so the copy keeps its bytes); else a new file name.
    std::string LibraryPath(const std::string& name);
    // The file a host name was given for (2491 wparam 3, a Windows path), until a library path or
    // a registration takes it.
    void Named(const std::string& windowsPath) { named_ = windowsPath; }
    void ForgetNamed() { named_.clear(); }
    // Registers the file of the Windows path as it is now: a new image handle whose picture is the
    // library's copy of the file's bytes, the one copy made when a file of the same bytes and
    // extension was registered before; 0 when it cannot be read.
    uint64_t AddFile(const std::string& windowsPath);
    const SimImageFile* File(uint64_t handle) const;

    std::map<std::string, int32_t> holds;
    std::set<uintptr_t> lentBitmaps;
    std::map<uint64_t, std::array<uint8_t, kRasterBackgroundBytes>> backgrounds;  // by drawing
    std::map<uint64_t, uint8_t> backgroundRequests;                               // flag by drawing

private:
    // A new file name in the library with the extension of `name`, as a Windows path.
    std::string NewLibraryPath(const std::string& name);
    // The library's copy of the picture in the file at `from` (Linux path), made unless a copy of
    // the same bytes and extension is kept; empty when the file cannot be read or copied.
    std::string CopyOf(const std::string& from);

    // A picture's extension (in lower case), size and a hash of its bytes.
    using PictureKey = std::tuple<std::string, uintmax_t, uint64_t>;

    std::string folder_;
    std::string named_;
    std::map<uint64_t, SimImageFile> files_;
    std::map<PictureKey, std::vector<std::string>> copies_;  // the library's copies by their key
    uint64_t nextHandle_ = 0x1A0001;
    int nextPath_ = 0;
};

// The picture of an image entity as a data URI ("data:image/...;base64,..."), empty when the
// library does not hold it.
std::string SimImageDataUri(SimHost& host, const uint8_t* imageRecord);

// The image library (2491), image rasters (1922 wparam 13 and 14, beside what 1922 answered
// before), raster backgrounds (2444 wparam 0, 1 and 91) and the drawing request (2091).
void AddImageHandlers(HandlerTable& table);

}  // namespace hostsim
