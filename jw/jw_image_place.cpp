// Placing one image string of an import: its image registered with the host's image library, its
// shown part in pixels, its corners from the text's frame and its own layer group's scale, and the host
// image record turned by the text's direction.
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "geometry/geo_matrix.h"
#include "geometry/geo_text.h"
#include "geometry/geo_transform.h"
#include "host/host_entity_builders.h"
#include "host/host_image_library.h"
#include "host/host_record_limits.h"
#include "jw/jw_image.h"
#include "jw/jw_layer.h"
#include "jw/jw_tiff.h"

namespace hr = host_record;

namespace {

constexpr double kDensityX = 2.8316498316498318;
constexpr double kDensityY = 2.8333333333333335;
constexpr int kTiffType = 3;

}  // namespace

int CJwImage::BuildImageRecord(const CString& path, const void* textRecord, double dx, double dy) {
    if (path.IsEmpty() || m_layer == nullptr || textRecord == nullptr) return 0;
    CString file = path;
    m_resolvedPath.Empty();
    if (!m_info.m_embedded) {
        if (!ResolveImagePath(file)) return 0;
        m_resolvedPath = file;
    }
    const int type = GetImageFileType(file);
    if (type == 0) return 0;
    if (type == kTiffType) {
        JwTiffInfo tiff;
        JwReadTiffInfo(file, tiff);  // the resolutions are usable whatever it answers
        dx = kDensityX * tiff.xResolution / 72.0;
        dy = kDensityY * tiff.yResolution / 72.0;
    }
    const uint64_t handle = RegisterHostImage(file);
    if (handle == 0 || m_hostImageName.IsEmpty()) return 0;

    const double w = PictureWidth(file);
    const double left = w * m_info.m_cropX, top = w * m_info.m_cropY, cropWidth = w * m_info.m_cropSize;
    const double perUnit = w / (m_info.m_width / m_info.m_cropSize);
    const double cropHeight = m_info.m_height * perUnit;
    const double crop[4] = {left / dx, (top + cropHeight) / dy, (left + cropWidth) / dx, top / dy};

    GeoTextFrame frame;
    std::memcpy(&frame, static_cast<const BYTE*>(textRecord) + hr::kFrame, sizeof frame);
    GeoPoint c1{}, p0{}, c3{}, c4{};
    GeoTextFrameCorners(frame, &c1, &p0, &c3, &c4);
    const double g = JwImportLayerScale(m_layer, hr::Layer(textRecord));
    const GeoPoint p1{p0.x + m_info.m_width * g * m_info.m_scaleX, p0.y + m_info.m_height * g * m_info.m_scaleY};
    const HostImageStrings strings{m_hostImageName, m_recordPath, m_resolvedPath};
    HostBuildImageRecord(0, crop, 1, m_info.m_embedded, p0, p1, handle, strings, m_imageRecord);

    BYTE turned[228] = {};
    GeoTransformEntityGeneral(turned, m_imageRecord, GeoMatrixRotationAbout(p0, GeoPoint{frame.cosine, frame.sine}));
    std::memcpy(m_imageRecord, turned, sizeof m_imageRecord);
    hr::Set<uint16_t>(m_imageRecord, hr::kLayer, hr::Layer(textRecord));
    // A box no drawing holds (a text 1e101 wide) is no picture: it would make a store that korvan
    // refuses to load.
    GeoTextFrame box;
    std::memcpy(&box, m_imageRecord + hr::kImageBox, sizeof box);
    return hr::HeldPictureBox(box) ? 1 : 0;
}

uint64_t CJwImage::RegisterHostImage(CString path) {
    if (path.IsEmpty()) return 0;
    char name[kHostImagePathSize] = {};
    if (HostGetImageFileName(path, name) == 0 || name[0] == '\0') return 0;
    HostHoldImage(name, 1);
    m_hostImageName = name;
    if (m_info.m_embedded) {
        char extension[_MAX_EXT] = {};
        _splitpath(path, nullptr, nullptr, nullptr, extension);
        char copy[kHostImagePathSize] = {};
        HostGetImageLibraryPath(extension, copy);
        if (copy[0] == '\0') return 0;
        // The library hands out its one file of the picture again at each placement: a file of
        // this import is copied there once (the import's files stay as they are while it runs).
        const auto copied = std::pair(std::string(static_cast<LPCSTR>(path)), std::string(copy));
        if (!m_libraryCopies.contains(copied)) {
            if (!::CopyFileA(path, copy, FALSE)) return 0;
            m_libraryCopies.insert(copied);
        }
        path = copy;
    }
    m_recordPath = path;
    return HostAddImageFile(m_hostImageName);
}
