// The import side of CJwImage: the image section read entry by entry into temporary bitmap files
// of the run's private folder, and every image-string text replaced by its host image entity.
#include "jw/jw_image.h"

#include <atlimage.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_ext_attr.h"
#include "host/host_image_library.h"
#include "jw/custom_archive.h"
#include "jw/jw_image_gzip.h"
#include "jw/jw_run_link.h"

IMPLEMENT_DYNCREATE(CJwImage, CObject)

namespace hr = host_record;

namespace {

constexpr UINT kChunk = 4096;
constexpr double kDensityX = 2.8316498316498318;
constexpr double kDensityY = 2.8333333333333335;
constexpr int kImagesPhase = 2;
constexpr uint32_t kImageStringScaleId = 10540;
constexpr const char* kImageStringScaleName = "JwCadImageStringScale";
// The smallest entry: a one-byte name length and the size.
constexpr uint64_t kSmallestEntry = 5;
constexpr size_t kLongestFileName = 255, kLongestExtension = 7;

// A text's bytes as a key.
std::string KeyOf(const CString& text) { return std::string(text.GetString(), size_t(text.GetLength())); }

// The stored entries by their key, each key's in section order, so that an image string finds its
// own at once: a drawing of n placements may store an entry for each, and a walk of every entry
// for every string would cost the square of n.
std::unordered_map<std::string, std::vector<size_t>> EntriesByKey(const std::vector<CString>& paths,
                                                                  const std::vector<CString>& keys) {
    std::unordered_map<std::string, std::vector<size_t>> entries;
    for (size_t k = 0; k < paths.size(); ++k) {
        if (!paths[k].IsEmpty()) entries[KeyOf(keys[k])].push_back(k);
    }
    return entries;
}

// A stop request polled before each step, with one message pumped when the run goes on.
bool StopOrPump() {
    if (JwIsStopRequested()) return true;
    JwPumpMessage();
    return false;
}

// File-name part and extension of a Windows path; both empty when either is too long.
void SplitName(const CString& path, CString& fileName, CString& extension) {
    char drive[_MAX_DRIVE], folder[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, folder, name, ext);
    const size_t whole = std::strlen(drive) + std::strlen(folder) + std::strlen(name) + std::strlen(ext);
    if (whole != size_t(path.GetLength()) || std::strlen(name) > kLongestFileName ||
        std::strlen(ext) > kLongestExtension) {
        fileName.Empty();
        extension.Empty();
        return;
    }
    fileName = name;
    extension = ext;
}

// The name check: what is left of the name with every ".bmp" removed (one pass, left to right).
bool PassesNameCheck(const CString& name) {
    std::string rest(static_cast<LPCSTR>(name));
    for (size_t at = rest.find(".bmp"); at != std::string::npos; at = rest.find(".bmp", at)) rest.erase(at, 4);
    return !rest.empty();
}

// Whether the file holds exactly `data`, read a chunk at a time.
bool FileHolds(const CString& path, const std::vector<uint8_t>& data) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
    try {
        if (file.GetLength() != data.size()) return false;
        uint8_t chunk[kChunk];
        for (size_t at = 0; at < data.size();) {
            const UINT got = file.Read(chunk, kChunk);
            if (got == 0 || got > data.size() - at || std::memcmp(chunk, data.data() + at, got) != 0) return false;
            at += got;
        }
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

bool IsRegularFile(const CString& path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Dots per inch of the screen; 96 when the screen gives none.
void ScreenDensities(double& dx, double& dy) {
    HDC screen = ::GetDC(nullptr);
    int x = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    int y = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ::ReleaseDC(nullptr, screen);
    if (x <= 0) x = 96;
    if (y <= 0) y = 96;
    dx = kDensityX * x / 72.0;
    dy = kDensityY * y / 72.0;
}

// Deletes the temporary images on every way out of the import.
struct TempImagesGuard {
    CJwImage* image;
    void (*clear)(CJwImage*);
    ~TempImagesGuard() { clear(image); }
};

}  // namespace

CJwImage::CJwImage() = default;

CJwImage::~CJwImage() {
    FreeRasterList();
    DeleteImageStrings();
}

void CJwImage::SetLayer(CJwLayer* layer) {
    if (layer != nullptr) m_layer = layer;
}

void CJwImage::ClearTempImages() {
    m_temp.Clear();
    m_tempPaths.clear();
    ClearImageNames();
    m_pictureWidths.clear();
    m_storedByBytes.clear();
    m_libraryCopies.clear();
}

void CJwImage::ClearImageNames() {
    m_imageNames.clear();
    m_givenNames.clear();
    m_nextNumbers.clear();
}

int CJwImage::ReadJww(CCustomArchive& archive) {
    if (JwIsStopRequested() || archive.IsStoring()) return 0;
    const TempImagesGuard guard{this, [](CJwImage* self) { self->ClearTempImages(); }};
    DWORD count = 0;
    if (archive.GetRemaining() > 0) {
        archive >> count;
        archive.RequireRemaining(uint64_t(count) * kSmallestEntry);
    }
    const int discard = ConvGetApp() != nullptr && ConvGetApp()->GetDiscardImages();
    if (count > 0 && discard) {
        JwReportError(ConversionErrorCode::ImagesDiscarded);
        return 0;
    }
    double dx = 0, dy = 0;
    ScreenDensities(dx, dy);
    for (DWORD i = 0; i < count; ++i) {
        if (StopOrPump()) return 0;
        ReadEmbeddedImage(archive);
        if (JwIsStopRequested()) return 0;
    }
    if (m_imageStrings == nullptr || m_imageStrings->empty()) return 1;
    if (discard) {
        JwReportError(ConversionErrorCode::ImagesDiscarded);
        return 0;
    }
    JwSetProgressPhase(kImagesPhase);
    const auto entries = EntriesByKey(m_tempPaths, m_imageNames);
    for (const uint64_t text : *m_imageStrings) {
        if (StopOrPump()) return 0;
        BYTE record[228] = {};
        const void* read = HostReadEntity(text, 0, record);
        if (read == nullptr || hr::Type(record) != hr::kText) continue;
        const auto* content = reinterpret_cast<const char*>(hr::Get<uint64_t>(record, hr::kTextAddress));
        if (content == nullptr || !CJwImageInfo::ParseImageString(m_info, CString(content))) continue;
        ReadImageStringScale(text);
        if (!m_info.m_embedded) {
            if (StopOrPump()) return 0;
            PlaceImageString(text, record, dx, dy, m_info.m_path);
            continue;
        }
        if (count == 0) {
            JwReportError(ConversionErrorCode::EmbeddedImageMissing);
            break;
        }
        const auto found = entries.find(KeyOf(m_info.m_path));
        if (found == entries.end()) continue;  // stays a text
        for (const size_t k : found->second) {
            if (StopOrPump()) return 0;
            PlaceImageString(text, record, dx, dy, m_tempPaths[k]);
        }
    }
    return 1;
}

void CJwImage::PlaceImageString(uint64_t text, const void* textRecord, double dx, double dy, const CString& path) {
    // A record the host refuses is a failure too: the string stays a text.
    if (!BuildImageRecord(path, textRecord, dx, dy) || m_import.ReplaceHostEntity(text, m_imageRecord) == 0) {
        JwReportError(ConversionErrorCode::ImageFileOpenFailed);
    }
    HostHoldImage("FreeLib", -1);
}

void CJwImage::ReadEmbeddedImage(CCustomArchive& archive) {
    CString name;
    archive.ReadString(name);
    CString fileName, extension;
    SplitName(name, fileName, extension);
    const bool kept = PassesNameCheck(fileName + extension);
    DWORD size = 0;
    archive >> size;
    archive.RequireRemaining(size);
    // The data are read whole, also for an entry that is not kept, so that the next entry is
    // read from its own start.
    std::vector<uint8_t> data;
    data.reserve(kept ? size : 0);
    uint8_t chunk[kChunk];
    for (DWORD left = size; left > 0;) {
        if (StopOrPump()) return;
        const UINT n = left < kChunk ? left : kChunk;
        const UINT got = archive.Read(chunk, n);
        if (got == 0) break;
        if (kept) data.insert(data.end(), chunk, chunk + got);
        left -= got;
    }
    if (!kept) return;
    if (extension == ".gz") {
        GunzipImage(data, fileName);
    } else {
        StoreTempImage(data, name);
    }
}

int CJwImage::GunzipImage(const std::vector<uint8_t>& data, const CString& name) {
    if (!PassesNameCheck(name)) return 0;
    std::vector<uint8_t> file;
    const JwGzipResult result = JwGunzip(data.data(), data.size(), file, kJwInflateLimit, StopOrPump);
    if (result == JwGzipResult::kStopped) return 0;
    if (result != JwGzipResult::kDone) {
        JwReportError(ConversionErrorCode::EmbeddedImageBroken);
        return 0;
    }
    StoreTempImage(file, name);
    return 1;
}

void CJwImage::StoreTempImage(const std::vector<uint8_t>& data, const CString& name) {
    // A drawing may store an entry for each placement of one picture (korvan's export does): the
    // picture is written out once, and every entry of its bytes takes that file.
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<size_t>& same = m_storedByBytes[std::hash<std::string_view>{}(bytes)];
    for (const size_t k : same) {
        if (!FileHolds(m_tempPaths[k], data)) continue;
        m_tempPaths.push_back(CString(m_tempPaths[k]));
        m_imageNames.push_back(name);
        return;
    }
    CString number;
    number.Format("%d%s", int(m_tempPaths.size()), ".bmp");
    // A picture whose temporary file cannot be made (no temporary folder of the user's own, a full
    // disk) is lost to its placements: said, never left out without a word.
    const CString path = m_temp.FilePath(number);
    CFile file;
    if (path.IsEmpty() || !file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        JwReportError(ConversionErrorCode::ImageTempSaveFailed);
        return;
    }
    try {
        if (!data.empty()) file.Write(data.data(), UINT(data.size()));
        file.Flush();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        JwReportError(ConversionErrorCode::ImageTempSaveFailed);
        return;
    }
    same.push_back(m_tempPaths.size());
    m_tempPaths.push_back(path);
    m_imageNames.push_back(name);
}

void CJwImage::ReadImageStringScale(uint64_t text) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kImageStringScaleId, kImageStringScaleName);
    const HostExtAttrResult held = HostGetExtAttr(kHostOwnerEntity, text, &request);
    double scale[2] = {1.0, 1.0};
    if (held.count > 0 && held.stored != 0) {
        const auto* stored = reinterpret_cast<const HostExtAttrRecord*>(held.stored);
        if (stored->length >= int32_t(sizeof scale) && stored->data != 0) {
            std::memcpy(scale, reinterpret_cast<const void*>(stored->data), sizeof scale);
        }
    }
    m_info.SetScale(scale[0], scale[1]);
}

int CJwImage::ResolveImagePath(CString& path) {
    if (path.IsEmpty()) return 0;
    if (IsRegularFile(path)) return 1;
    char drive[_MAX_DRIVE], folder[_MAX_DIR];
    _splitpath(ConvGetApp() != nullptr ? ConvGetApp()->GetCurrentFilePath() : CString(), drive, folder, nullptr,
               nullptr);
    const CString candidate = CString(drive) + folder + path;
    if (!IsRegularFile(candidate)) return 0;
    path = candidate;
    return 1;
}

double CJwImage::PictureWidth(const CString& file) {
    const auto [width, first] = m_pictureWidths.try_emplace(std::string(static_cast<LPCSTR>(file)), 0.0);
    if (first) {
        CImage image;
        if (SUCCEEDED(image.Load(file))) width->second = image.GetWidth();
    }
    return width->second;
}

int CJwImage::GetImageFileType(const CString& path) {
    CString fileName, extension;
    SplitName(path, fileName, extension);
    extension.MakeLower();
    static const char* const kTypes[5] = {".bmp", ".jpg", ".tif", ".gif", ".png"};
    for (int i = 0; i < 5; ++i) {
        if (extension == kTypes[i]) return i + 1;
    }
    return 0;
}
