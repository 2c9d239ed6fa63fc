// The export side of CJwImage, first half: the image-string texts of the background raster and
// of the host image entities, the image file names given out, and the removal of the texts again.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fill/raster_background.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_matrix.h"
#include "geometry/geo_text.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_display.h"
#include "host/host_display_draw.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_group.h"
#include "host/host_image_library.h"
#include "host/host_list.h"
#include "jw/jw_image.h"
#include "jw/jw_layer.h"
#include "jw/jw_run_link.h"
#include "jw/jw_string.h"
#include <tarnvel.h>

namespace hr = host_record;

namespace {

constexpr int kModeEmbed = 0, kModeLink = 1, kModeNone = 2;
constexpr int kLongestName = 256;
constexpr BYTE kAlignBottomLeft = 3;
constexpr char kFieldSeparator = ',';  // of an image string's fields, as the import splits them

// A name as an image string carries it back to the import. The import takes the caret codes out
// of every text it reads ("^_", "^u", "^%" and the others; a "^" that is the second byte of a
// Shift-JIS character, as in "タ", starts none), then takes a string that holds "^@BM%temp%"
// anywhere for an embedded picture's and every "^@BM" out of a linked one's, byte by byte. So a
// name keeps no "^" of its own (it becomes "_"), and no "^@BM" after such a second byte (its "@",
// always a character of its own, becomes "_"); a name that begins with "%temp%", which after a
// linked string's "^@BM" would read as an embedded picture's, begins with "_temp_" instead. Any
// other name stays as it is.
CString CarriedName(const CString& given) {
    std::string name(static_cast<LPCSTR>(given), size_t(given.GetLength()));
    for (size_t i = 0; i < name.size(); ++i) {
        if (::IsDBCSLeadByte(BYTE(name[i])) && i + 1 < name.size()) {
            ++i;
        } else if (name[i] == '^') {
            name[i] = '_';
        }
    }
    for (size_t at = name.find("^@BM"); at != std::string::npos; at = name.find("^@BM", at)) name[at + 1] = '_';
    if (name.starts_with("%temp%")) name[0] = name[5] = '_';
    return CString(name.c_str());
}

CString RemoveAll(CString text, const char* what) {
    text.Replace(what, "");
    return text;
}

CString CurrentTarget() { return ConvGetApp() != nullptr ? ConvGetApp()->GetCurrentFilePath() : CString(); }

bool Exists(const CString& path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

CString Numbered(const CString& base, unsigned long n) {
    CString name;
    if (n == 0) {
        name.Format("%s.bmp", static_cast<LPCSTR>(base));
    } else {
        name.Format("%s(%lu).bmp", static_cast<LPCSTR>(base), n);
    }
    return name;
}

// The whole millimetres of a size in pixels at a resolution in dots per inch, counted exactly
// (pixels x 254 / (resolution x 10)), so that a size of exactly n millimetres is n and never the
// n - 1 that a rounding of the division below n would truncate to.
double WholeMillimetres(int32_t pixels, uint16_t dotsPerInch) {
    return double(int64_t(pixels) * 254 / (int64_t(dotsPerInch) * 10));
}

}  // namespace

int CJwImage::ImageMode() const {
    const int mode = JwExportRules().GetConvertXcdfMode();
    return mode == kModeEmbed || mode == kModeLink ? mode : kModeNone;
}

CString CJwImage::MakeEmbeddedName(const CString& path, int stringFlag) {
    std::string name(static_cast<LPCSTR>(CarriedName(path)));
    for (size_t i = 0; i < name.size(); ++i) {
        if (::IsDBCSLeadByte(BYTE(name[i])) && i + 1 < name.size()) {
            ++i;  // a trail byte may equal "\": it stays
            continue;
        }
        if (name[i] == ':' || name[i] == '\\' || name[i] == '.' || name[i] == kFieldSeparator) name[i] = '_';
    }
    name += stringFlag ? ".bmp" : ".bmp.gz";
    return CString(name.c_str());
}

int CJwImage::MakeImageFileName(CString& name, int stringFlag) {
    const CString target = CurrentTarget();
    char drive[_MAX_DRIVE], folder[_MAX_DIR], fileName[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(target, drive, folder, fileName, extension);
    const CString whole = RemoveAll(RemoveAll(CString(fileName) + extension, ".jww"), ".JWW");
    char baseName[_MAX_FNAME];
    _splitpath(whole, nullptr, nullptr, baseName, nullptr);
    // A comma ends a field of the image string, so a name given out never holds one: the picture
    // of "plan,2.jww" is "plan_2.bmp", and a picture linked in a folder whose path holds a comma
    // is named by its file name alone, which the import looks for beside the drawing. So is one
    // whose folder's path the string would not carry back, and the picture of "%temp%.jww" is
    // "_temp_.bmp" (CarriedName).
    CString base = CarriedName(baseName);
    base.Replace(kFieldSeparator, '_');
    const CString place = CString(drive) + folder;
    const bool bare =
        ImageMode() == kModeLink && stringFlag &&
        (JwExportRules().GetAbsolutePath() == 0 || place.Find(kFieldSeparator) >= 0 || CarriedName(place) != place);
    const CString stem = place + base;
    // The numbers below `next` are taken: given out in this export (under this name or as another
    // name's numbered one) or files when they were tried. The walk goes on from there.
    unsigned long& next = m_nextNumbers[std::string(static_cast<LPCSTR>(stem))];
    for (;; ++next) {
        const CString candidate = Numbered(stem, next);
        if (candidate.GetLength() >= kLongestName) {
            name = candidate;
            return 0;
        }
        if (m_givenNames.count(static_cast<LPCSTR>(candidate)) != 0 || Exists(candidate)) continue;
        m_imageNames.push_back(candidate);
        m_givenNames.insert(static_cast<LPCSTR>(candidate));
        name = bare ? Numbered(base, next) : candidate;
        ++next;
        return 1;
    }
}

uint64_t CJwImage::AddImageText(const CString& string, GeoPoint top, double height, GeoPoint direction, uint16_t layer,
                                double k) {
    const double angle = GeoVectorAngle(direction);
    const GeoPoint origin{top.x + height / k * std::sin(angle), top.y - height / k * std::cos(angle)};
    BYTE record[228] = {};
    const CString text = string;  // the record points at it until the host has taken it
    HostBuildTextRecord(text, origin, record);
    hr::Set<uint16_t>(record, hr::kLayer, layer);
    record[28] = kAlignBottomLeft;
    BYTE turned[228] = {};
    GeoTransformEntity(turned, record, GeoMatrixRotationAbout(origin, GeoPoint{std::cos(angle), std::sin(angle)}));
    GeoUpdateTextFrame(turned);
    const uint64_t entity = HostAddEntity(turned);
    if (entity != 0) m_madeTexts.push_back(entity);
    return entity;
}

// Paper units per host unit of a picture whose string the converter gave a JW layer: the inverse
// of that layer group's scale, times the ratio of the host group scales of a layer beyond the JW
// layers (0 when none), as for every other element.
static double PaperPerUnit(const CJwLayer& layers, const CJwCommonElem& element, double ratio) {
    const double k = 1.0 / layers.GetGroupScale(element.GetLayerGroup());
    return GeoValuesEqual(ratio, 0) ? k : k * ratio;
}

// The string's prefix and name for the next name given out; false when no name is free.
static bool StringHead(CJwImage& image, int mode, CString& string) {
    CString name;
    image.MakeImageFileName(name, 1);
    string = mode == 1 ? CString("^@BM") + name : CString("^@BM%temp%") + CJwImage::MakeEmbeddedName(name, 1);
    return true;
}

uint64_t CJwImage::BackgroundImageToString(CFile& file) {
    m_backgroundString = 0;
    const int mode = ImageMode();
    if (mode == kModeNone) return 0;
    m_export.SetReferences(m_header, m_layer, m_pens);
    ClearImageNames();
    RasterBackgroundRecord background{};
    RasterImageInfo info{};
    if (!RasterGetBackground(&background) || background.image == 0) return 0;
    if (JwExportRules().GetNotOutputHiddenLayer() && !m_export.IsLayerShown(background.layer)) return 0;
    if (!RstrGetInfo(background.image, &info) || info.xResolution == 0 || info.yResolution == 0) return 0;
    if (JwExportRules().GetOutputInsideBlueFrame() || JwExportRules().GetUseOutputRange()) {
        const ExportRange range = ConvGetApp() != nullptr ? ConvGetApp()->GetExportRange() : ExportRange{};
        if (!GeoPointsEqual(GeoPoint{range.x1, range.y1}, GeoPoint{range.x2, range.y2})) {
            GeoPoint c1{std::min(range.x1, range.x2), std::max(range.y1, range.y2)};
            GeoPoint c2{std::max(range.x1, range.x2), std::min(range.y1, range.y2)};
            if (!RasterClipRect(&c1, &c2)) return 0;
        }
    }
    const double w = WholeMillimetres(info.width, info.xResolution) * background.scaleX;
    const double h = WholeMillimetres(info.height, info.yResolution) * background.scaleY;
    CString string;
    StringHead(*this, mode, string);
    const GeoPoint a{background.x, background.y};
    CJwString element;
    BYTE header[32] = {};
    hr::Set<uint16_t>(header, hr::kType, hr::kImage);
    hr::Set<uint16_t>(header, hr::kLayer, background.layer);
    double ratio = 0;
    m_export.ConvertAttributes(file, element, header, 0, ratio);
    const double k = PaperPerUnit(*m_layer, element, ratio);
    const double angle = GeoVectorAngle(background.direction);
    CString numbers;
    numbers.Format(",%f,%f,0,0,1,%f", std::fabs(w), std::fabs(h), GeoRadiansToDegrees(angle));
    const uint64_t text = AddImageText(string + numbers, a, std::fabs(h), background.direction, background.layer, k);
    m_backgroundString = text != 0 ? 1 : 0;
    return text;
}

uint64_t CJwImage::ImageToString(CFile& file, const void* imageRecord, uint64_t newTexts) {
    const int mode = ImageMode();
    if (mode == kModeNone || imageRecord == nullptr) return 0;
    const uint16_t layer = hr::Layer(imageRecord);
    m_export.SetReferences(m_header, m_layer, m_pens);
    if (JwExportRules().GetNotOutputHiddenLayer() && !m_export.IsLayerShown(layer)) return 0;
    CString string;
    StringHead(*this, mode, string);
    GeoTextFrame frame;
    std::memcpy(&frame, static_cast<const BYTE*>(imageRecord) + hr::kImageBox, sizeof frame);
    GeoPoint a{}, f{}, bc{}, d{};
    GeoTextFrameCorners(frame, &a, &f, &bc, &d);
    CJwString element;
    double ratio = 0;
    m_export.ConvertAttributes(file, element, imageRecord, 0, ratio);
    // The string carries the picture's size in paper units, as the import reads it back: the
    // size in the drawing divided by the scale of the picture's own layer group.
    const double k = PaperPerUnit(*m_layer, element, ratio);
    const GeoPoint direction{frame.cosine, frame.sine};
    const double width = std::hypot(bc.x - f.x, bc.y - f.y) * k, height = std::hypot(a.x - f.x, a.y - f.y) * k;
    CString numbers;
    numbers.Format(",%f,%f,0,0,1,%f", width, height, GeoRadiansToDegrees(GeoVectorAngle(direction)));
    const uint64_t text = AddImageText(string + numbers, a, height, direction, layer, k);
    if (text != 0 && newTexts != 0) HostAppendToList(newTexts, text);
    return text;
}

int CJwImage::AddBackgroundImage(CFile& file) {
    const uint64_t* exportList = JwGetExportList();
    if (exportList == nullptr) return 0;
    const uint64_t text = BackgroundImageToString(file);
    if (text == 0) return 0;
    const uint64_t copy = HostCreateEntityList();
    HostAppendEntityList(copy, *exportList);
    HostClearEntityList(*exportList);
    HostAppendToList(*exportList, text);
    HostAppendEntityList(*exportList, copy);
    HostFreeEntityList(copy);
    return 1;
}

int CJwImage::PrepareExportImages(CFile& file) {
    if (JwIsStopRequested()) return 0;
    const uint64_t* exportList = JwGetExportList();
    if (exportList == nullptr) return 1;
    const uint64_t newTexts = HostCreateEntityList();
    const int mode = ImageMode();
    HostRewindEntityList(*exportList);
    for (int64_t entity = HostNextListEntity(*exportList); entity > 0; entity = HostNextListEntity(*exportList)) {
        if (JwIsStopRequested()) {
            HostEndListIteration(*exportList);
            FreeRasterList();
            HostFreeEntityList(newTexts);
            return 0;
        }
        BYTE record[228] = {};
        if (HostReadEntity(uint64_t(entity), 0, record) == nullptr) continue;
        if (hr::Type(record) == hr::kImage) {
            if (m_rasterList == 0) m_rasterList = HostCreateEntityList();
            HostAppendToList(m_rasterList, uint64_t(entity));
            HostImageRasterRecord raster{};
            if (mode != kModeNone && HostGetImageRaster(uint64_t(entity), &raster)) {
                if (ImageToString(file, record, newTexts) == 0) HostRemoveFromList(m_rasterList, uint64_t(entity));
                HostReleaseImageRaster(&raster);
            }
        } else if (hr::Type(record) == hr::kComposite) {
            PrepareGroupImages(file, uint64_t(entity), newTexts);
        }
    }
    HostEndListIteration(*exportList);
    if (m_rasterList != 0) {
        HostRewindEntityList(m_rasterList);
        for (int64_t e = HostNextListEntity(m_rasterList); e > 0; e = HostNextListEntity(m_rasterList)) {
            HostRemoveFromList(*exportList, uint64_t(e));
        }
        HostEndListIteration(m_rasterList);
    }
    if (HostCountListEntities(newTexts) > 0) HostAppendEntityList(*exportList, newTexts);
    HostFreeEntityList(newTexts);
    return 1;
}

void CJwImage::PrepareGroupImages(CFile& file, uint64_t composite, uint64_t newTexts) {
    BYTE record[228] = {};
    if (ImageMode() == kModeNone || HostReadEntity(composite, 0, record) == nullptr ||
        hr::Type(record) != hr::kComposite) {
        return;
    }
    for (uint64_t member = HostFirstGroupMember(composite); member != 0; member = HostNextGroupMember(member)) {
        BYTE memberRecord[228] = {};
        if (HostReadEntity(member, 0, memberRecord) == nullptr) continue;
        if (hr::Type(memberRecord) == hr::kComposite) {
            PrepareGroupImages(file, member, newTexts);
            continue;
        }
        if (hr::Type(memberRecord) != hr::kImage) continue;
        if (m_rasterList == 0) m_rasterList = HostCreateEntityList();
        HostAppendToList(m_rasterList, member);
        HostImageRasterRecord raster{};
        if (!HostGetImageRaster(member, &raster)) continue;
        const uint64_t text = ImageToString(file, memberRecord, newTexts);
        if (text != 0) {
            HostRemoveFromList(newTexts, text);
            HostAddToGroup(reinterpret_cast<const void*>(uintptr_t(composite)), text, 0);
            for (uint64_t m = HostFirstGroupMember(composite); m != 0; m = HostNextGroupMember(m)) {
                HostRemoveFromList(newTexts, m);
            }
            if (!HostListContains(newTexts, composite)) HostAppendToList(newTexts, composite);
        } else {
            HostRemoveFromList(m_rasterList, member);
        }
        HostReleaseImageRaster(&raster);
    }
}

void CJwImage::DeleteImageStrings() {
    for (const uint64_t text : m_madeTexts) {
        HostEraseEntityDisplay(text, 0);
        const uint64_t owner = HostGetOwnerGroup(text);
        if (owner != 0) HostRemoveFromGroup(owner, text);
        HostDeleteEntity(text, 0);
    }
    if (!m_madeTexts.empty()) HostRedrawCurrentDrawing();
    m_madeTexts.clear();
}

void CJwImage::FreeRasterList() {
    if (m_rasterList != 0) HostFreeEntityList(m_rasterList);
    m_rasterList = 0;
}
