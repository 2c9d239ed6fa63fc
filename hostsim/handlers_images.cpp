// Handlers of the image library (2491: library paths, registration, host names, holds), of the
// rasters of image entities (1922 wparam 13 and 14) and of the raster background record of a
// drawing (2444 wparam 0, 1 and 91; 2091), over SimImages.
#include <atlimage.h>
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "host/host_entity_record.h"
#include "host/host_image_library.h"
#include "host/host_messages.h"
#include "host/host_transport.h"
#include "hostsim/host_state.h"
#include "hostsim/korvan_interrupt.h"
#include "hostsim/korvan_remove_tree.h"
#include "hostsim/sim_host_services.h"
#include "hostsim/sim_images.h"

namespace hostsim {

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

HandlerEntry g_previous1922;

std::string Lowered(std::string text) {
    for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

std::string LowerExtension(const std::string& path) { return Lowered(fs::path(path).extension().string()); }

// The extension of a file name, or of an extension given alone (".bmp"), in lower case.
std::string NameExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    const bool inName = dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos;
    return inName ? Lowered(name.substr(dot)) : std::string();
}

// The bytes a file is read by at a time. A picture is read several times at each of its placements,
// and a buffer of the heap for each read was most of what an import of a picture placed thousands
// of times did: the chunks are the caller's own, on its stack, and the stream reads into them
// without a buffer of its own.
constexpr size_t kChunkBytes = size_t{1} << 13;

void OpenToRead(std::ifstream& in, const std::string& path) {
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(path, std::ios::binary);
}

// Reads the file a chunk at a time, handing each to `take`; false when it cannot be read to its end.
bool ReadInChunks(const std::string& path, const std::function<void(std::string_view)>& take) {
    std::ifstream in;
    OpenToRead(in, path);
    std::array<char, kChunkBytes> chunk;
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        take(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
    }
    return in.eof() && !in.bad();
}

// A file's size and a hash of its bytes (FNV-1a), or nothing when it cannot be read.
std::optional<std::pair<uintmax_t, uint64_t>> SizeAndHash(const std::string& path) {
    uintmax_t size = 0;
    uint64_t hash = 14695981039346656037ull;
    const bool read = ReadInChunks(path, [&](std::string_view bytes) {
        size += bytes.size();
        for (const char byte : bytes) hash = (hash ^ uint8_t(byte)) * 1099511628211ull;
    });
    return read ? std::optional(std::pair(size, hash)) : std::nullopt;
}

// Whether two files hold the same bytes, read a chunk at a time.
bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream first, second;
    OpenToRead(first, a);
    OpenToRead(second, b);
    std::array<char, kChunkBytes> x, y;
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
            return false;
        }
    }
    return first.eof() && second.eof() && !first.bad() && !second.bad();
}

void CopyOut(char* to, const std::string& text) {
    const size_t n = std::min(text.size(), kHostImagePathSize - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// 2491 wparam 0 {name, path out}, 1 name, 3 {path, name out}, 7 {name, count}.
LRESULT ImageLibrary(SimHost& host, HostCall& call) {
    SimImages& images = host.State().images;
    if (call.wparam == 1) {
        const auto* name = reinterpret_cast<const char*>(call.lparam);
        if (!name) return call.Fail("null image name");
        images.ForgetNamed();
        return static_cast<LRESULT>(images.AddFile(name));
    }
    if (call.wparam != 0 && call.wparam != 3 && call.wparam != 7) return ImageLibraryValue(host, call);
    if (!call.TakeRequest(16)) return call.failure;
    const auto* text = reinterpret_cast<const char*>(call.Slot(0));
    if (!text) return call.Fail("null name or path");
    switch (call.wparam) {
        case 0: {
            auto* out = reinterpret_cast<char*>(call.Slot(1));
            if (!out) return call.Fail("null path buffer");
            const std::string path = images.LibraryPath(text);
            CopyOut(out, path);
            return path.empty() ? 0 : 1;
        }
        case 3: {
            auto* out = reinterpret_cast<char*>(call.Slot(1));
            if (!out) return call.Fail("null name buffer");
            std::error_code error;
            if (!fs::is_regular_file(Win32MapPath(text), error)) return 0;
            images.Named(text);
            CopyOut(out, text);
            return 1;
        }
        case 7: {
            const auto count = static_cast<int32_t>(static_cast<int64_t>(call.Slot(1)));
            if (count == -1 && std::strcmp(text, "FreeLib") == 0) {
                images.holds.clear();
            } else {
                images.holds[text] += count;
            }
            return 1;
        }
        default:
            return call.Fail("unknown image library request " + std::to_string(call.wparam));
    }
}

// 1922 wparam 13 {image entity, record}: a new bitmap of the image's picture, lent until 14.
LRESULT LendRaster(SimHost& host, HostCall& call) {
    if (!call.TakeRequest(16)) return call.failure;
    auto* record = reinterpret_cast<HostImageRasterRecord*>(call.Slot(1));
    const uint8_t* entity = host.Entities().Record(call.Slot(0));
    if (!record) return call.Fail("null raster record");
    if (!entity) return call.Fail("unknown entity");
    if (hr::Type(entity) != hr::kImage) return 0;
    const SimImageFile* file = host.State().images.File(hr::Get<uint64_t>(entity, hr::kImageValue));
    CImage image;
    if (!file || FAILED(image.Load(Win32UnmapPath(file->path).c_str()))) return 0;
    std::memset(record, 0, sizeof *record);
    HBITMAP bitmap = image.Detach();
    record->bitmap = reinterpret_cast<uintptr_t>(bitmap);
    host.State().images.lentBitmaps.insert(reinterpret_cast<uintptr_t>(bitmap));
    return 1;
}

LRESULT ReturnRaster(SimHost& host, HostCall& call) {
    auto* record = call.Record<HostImageRasterRecord>();
    if (!record) return call.Fail("null raster record");
    if (host.State().images.lentBitmaps.erase(uintptr_t(record->bitmap)) == 0) return call.Fail("raster not lent");
    DeleteObject(reinterpret_cast<HBITMAP>(uintptr_t(record->bitmap)));
    record->bitmap = 0;
    return 1;
}

LRESULT ExportSupport(SimHost& host, HostCall& call) {
    if (call.wparam == 13) return LendRaster(host, call);
    if (call.wparam == 14) return ReturnRaster(host, call);
    return g_previous1922.handle ? g_previous1922.handle(host, call) : call.Fail("unknown 1922 request");
}

// 2444 wparam 0 and 1 {drawing, record}: the drawing's background record out or in; wparam 91
// {drawing, buffer, flag}: the drawing's background request flag, kept, answered 1.
LRESULT RasterBackground(SimHost& host, HostCall& call) {
    constexpr WPARAM kRequest = 91;
    if (!call.TakeRequest(sizeof(HostDrawingBlockRequest) + (call.wparam == kRequest ? 1 : 0))) return call.failure;
    uint8_t* buffer = nullptr;
    SimDrawing* drawing = RequestedDrawing(host, call, &buffer, "background buffer");
    if (!drawing) return call.failure;
    auto& stored = host.State().images.backgrounds[drawing->handle];
    if (call.wparam == 0) {
        std::memcpy(buffer, stored.data(), stored.size());
        return 1;
    }
    if (call.wparam == 1) {
        std::memcpy(stored.data(), buffer, stored.size());
        return 1;
    }
    if (call.wparam == kRequest) {
        host.State().images.backgroundRequests[drawing->handle] = call.Value<uint8_t>(16);
        return 1;
    }
    return call.Fail("unknown background request " + std::to_string(call.wparam));
}

// 2091 wparam 0 {drawing, buffer}: 1 for a known drawing, the buffer left as it is.
LRESULT DrawingRequest(SimHost& host, HostCall& call) {
    uint8_t* buffer = nullptr;
    if (call.wparam != 0) return call.Fail("unknown drawing request " + std::to_string(call.wparam));
    return RequestedDrawing(host, call, &buffer, "buffer") ? 1 : call.failure;
}

std::string Base64(const std::string& bytes) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

}  // namespace

SimImages::~SimImages() {
    if (folder_.empty()) return;
    KorvanRemoveTree(folder_.c_str());
    KorvanForgetOnInterrupt(folder_);
}

const std::string& SimImages::Folder() {
    if (folder_.empty()) {
        char base[MAX_PATH] = {};
        const DWORD length = GetTempPathA(sizeof base, base);
        if (length == 0 || length >= sizeof base) return folder_;
        std::string pattern = Win32MapPath(base) + "/library-XXXXXX";
        if (KorvanMakeTemporaryFolder(pattern)) folder_ = pattern;
    }
    return folder_;
}

// The file last given a host name is the one the caller copies to the path: its picture's copy
// serves, which the caller's copy replaces with the same bytes, so that a picture placed many times
// is one file. The name is taken once, and only for a name of the file's extension.
std::string SimImages::LibraryPath(const std::string& name) {
    const std::string file = Win32MapPath(std::exchange(named_, std::string()));
    if (!file.empty() && NameExtension(name) == LowerExtension(file)) {
        const std::string copy = CopyOf(file);
        if (!copy.empty()) return Win32UnmapPath(copy);
    }
    return NewLibraryPath(name);
}

// The plug-in makes the file: the path is handed out under the lock of what an interrupt removes,
// so that none is handed out once the library is being removed.
std::string SimImages::NewLibraryPath(const std::string& name) {
    if (Folder().empty()) return std::string();
    std::string path;
    KorvanMakeUnlessInterrupted(
        [&] { path = folder_ + "/image" + std::to_string(nextPath_++) + LowerExtension(name); });
    return Win32UnmapPath(path);
}

uint64_t SimImages::AddFile(const std::string& windowsPath) {
    const std::string copy = CopyOf(Win32MapPath(windowsPath));
    if (copy.empty()) return 0;
    const uint64_t handle = nextHandle_++;
    files_[handle] = SimImageFile{windowsPath, copy};
    return handle;
}

// The file is read as it is at each registration, so a file changed since an earlier one is
// another picture: a copy is taken for reuse only when its bytes are the file's, compared whole.
std::string SimImages::CopyOf(const std::string& from) {
    std::error_code error;
    if (!fs::is_regular_file(from, error) || Folder().empty()) return std::string();
    const std::string extension = LowerExtension(from);
    const auto key = SizeAndHash(from);
    if (!key) return std::string();
    if (const auto kept = copies_.find({extension, key->first, key->second}); kept != copies_.end()) {
        for (const std::string& copy : kept->second) {
            if (SameBytes(from, copy)) return copy;
        }
    }
    // Made under the lock of what an interrupt removes, so that nothing is made in the folder
    // once it is being removed; its key is the copy's own bytes.
    const std::string copy = folder_ + "/picture" + std::to_string(nextHandle_) + extension;
    bool copied = false;
    KorvanMakeUnlessInterrupted(
        [&] { copied = fs::copy_file(from, copy, fs::copy_options::overwrite_existing, error); });
    const auto made = copied ? SizeAndHash(copy) : std::nullopt;
    if (!made) {
        fs::remove(copy, error);
        return std::string();
    }
    copies_[{extension, made->first, made->second}].push_back(copy);
    return copy;
}

const SimImageFile* SimImages::File(uint64_t handle) const {
    const auto found = files_.find(handle);
    return found == files_.end() ? nullptr : &found->second;
}

std::string SimImageDataUri(SimHost& host, const uint8_t* imageRecord) {
    const SimImageFile* file = host.State().images.File(hr::Get<uint64_t>(imageRecord, hr::kImageValue));
    if (!file) return std::string();
    std::ifstream in(file->path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::string();
    std::string extension = LowerExtension(file->path);
    std::string kind = extension == ".jpg" ? "jpeg" : extension.empty() ? "bmp" : extension.substr(1);
    if (kind == "tif") kind = "tiff";
    return "data:image/" + kind + ";base64," + Base64(bytes);
}

void AddImageHandlers(HandlerTable& table) {
    table[kMsgImageLibrary] = {ImageLibrary, 0};
    const auto found = table.find(kMsgConversionSupport);
    if (found != table.end() && found->second.handle != ExportSupport) g_previous1922 = found->second;
    table[kMsgConversionSupport] = {ExportSupport, 0};
    table[kMsgRasterBackground] = {RasterBackground, 0};
    table[kMsgDrawingRequest2091] = {DrawingRequest, sizeof(HostDrawingBlockRequest)};
}

}  // namespace hostsim
