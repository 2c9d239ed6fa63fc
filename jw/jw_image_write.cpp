// The export side of CJwImage, second half: the image section. Embedded images are saved as
// bitmap files in the run's private temporary folder, compressed into one gzip member each and
// written as entries; linked images are saved there and copied beside the JWW file at the end.
#include <atlimage.h>
#include <tarnvel.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fill/raster_background.h"
#include "host/host_entity_ops.h"
#include "host/host_image_library.h"
#include "host/host_list.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_image.h"
#include "jw/jw_image_gzip.h"
#include "jw/jw_run_link.h"

namespace hr = host_record;

namespace {

constexpr int kModeEmbed = 0, kModeLink = 1, kModeNone = 2;
// The unit of reading a bitmap file and of writing an entry's data; a stop is looked for between
// units.
constexpr UINT kChunk = 4096;
constexpr int kImagesPhase = 2;
// The background's compression is shown in this many steps; WriteJww's total of n + 12 counts them
// plus one step before and one after.
constexpr int kCompressionSteps = 10;

// Serves the file reading, the entity loop and, as the stop callback, JwGzip, so messages keep
// being handled during long work. A stop that arrives while messages are pumped is seen at the
// next call.
bool StopOrPump() {
    if (JwIsStopRequested()) return true;
    JwPumpMessage();
    return false;
}

bool SaveBitmap(HBITMAP bitmap, const CString& path) {
    CImage image;
    image.Attach(bitmap);
    const bool saved = SUCCEEDED(image.Save(path));
    // Without the detach the CImage would delete the caller's bitmap when it goes out of scope.
    // Save picks the file format from the path's extension.
    image.Detach();
    return saved;
}

// The whole file, read in chunks; false when it cannot be opened or a stop comes.
bool ReadFileBytes(const CString& path, std::vector<uint8_t>& bytes, bool& opened) {
    CFile file;
    opened = file.Open(path, CFile::modeRead | CFile::shareDenyNone) != FALSE;
    if (!opened) return false;
    bytes.clear();
    uint8_t chunk[kChunk];
    // CFile::Read reports errors by throwing. Abort closes the file without throwing, which makes
    // it fit for the ways out that have already failed.
    try {
        for (;;) {
            if (StopOrPump()) {
                file.Abort();
                return false;
            }
            const UINT got = file.Read(chunk, kChunk);
            if (got == 0) break;
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return false;
    }
    file.Close();
    return true;
}

}  // namespace

// An entry is the embedded name, the size of the packed data and the data. The name comes from
// m_info.m_path, so the caller sets that first. The size stands before the data, which is why the
// whole member is packed in memory beforehand.
int CJwImage::WriteImageEntry(CFile& file, const std::vector<uint8_t>& data) {
    JwWriteString(file, MakeEmbeddedName(m_info.m_path, 0));
    JwWriteDword(file, DWORD(data.size()));
    for (size_t at = 0; at < data.size(); at += kChunk) {
        if (JwIsStopRequested()) return 0;
        const size_t n = std::min<size_t>(kChunk, data.size() - at);
        file.Write(data.data() + at, UINT(n));
    }
    return 1;
}

// Compresses the bitmap file and writes its entry; 222 when either fails. 1 on success.
int CJwImage::CompressFileToEntry(CFile& file, const CString& temp, int progressSteps) {
    std::vector<uint8_t> bytes;
    bool opened = false;
    const bool read = ReadFileBytes(temp, bytes, opened);
    std::vector<uint8_t> packed;
    // One step of the progress for each further tenth of the file read, when steps are asked.
    int stepsMade = 0;
    const auto tenths = [&](size_t taken) {
        // The division is reached only after a chunk was taken, so the size is not 0 even though
        // an empty file can be packed. With 10000 bytes and 10 steps, the chunks bring due to 4, 8
        // and 10, making 4, 4 and 2 steps. The 64-bit product keeps large files from overflowing.
        const int due = int(uint64_t(taken) * uint64_t(progressSteps) / bytes.size());
        if (due > stepsMade) JwStepProgress(UINT(due - stepsMade));
        stepsMade = std::max(stepsMade, due);
    };
    // A failed read skips the packing. A stop during reading, packing or writing ends in the same
    // branch as a failure.
    const bool packedWell =
        read && JwGzip(bytes.data(), bytes.size(), packed, StopOrPump,
                       progressSteps > 0 ? JwGzipRead(tenths) : JwGzipRead()) == JwGzipResult::kDone;
    if (!packedWell || !WriteImageEntry(file, packed)) {
        JwReportError(ConversionErrorCode::EmbeddedImageSaveFailed);
        return 0;
    }
    return 1;
}

// Returns 1 when the background was written as an entry or, in link mode, queued for copying. It
// returns 0 without a report when there is no background or its layer is hidden and such layers
// are not exported.
int CJwImage::WriteBackgroundImage(CFile& file) {
    RasterBackgroundRecord background{};
    RasterImageInfo info{};
    if (!RasterGetBackground(&background) || background.image == 0) return 0;
    const int mode = ImageMode();
    if (!RstrGetInfo(background.image, &info) || info.width <= 0 || info.height <= 0) {
        JwReportError(ConversionErrorCode::RasterUnavailable);
        return 0;
    }
    if (JwExportRules().GetNotOutputHiddenLayer() && !m_export.IsLayerShown(background.layer)) return 0;
    CString target;
    MakeImageFileName(target, 0);
    m_info.m_path = target;  // the entry is named after the whole target, as its string is
    CString temp = m_temp.NewFilePath(".bmp");
    const ConversionErrorCode saveFailed =
        mode == kModeLink ? ConversionErrorCode::LinkedImageSaveFailed : ConversionErrorCode::ImageTempSaveFailed;
    bool ownFile = false;
    if (background.kind == 1) {
        const int32_t rectangle[4] = {0, 0, info.width, info.height};
        const int32_t size[2] = {info.width, info.height};
        void* bits = RasterExtractDib(rectangle, size);
        if (bits == nullptr) {
            JwReportError(ConversionErrorCode::RasterUnavailable);
            return 0;
        }
        HBITMAP bitmap = ::CreateBitmap(info.width, info.height, 1, 1, bits);
        const bool saved = bitmap != nullptr && SaveBitmap(bitmap, temp);
        // SaveBitmap leaves the bitmap with its caller, so it is deleted here, whether or not the
        // save worked.
        if (bitmap != nullptr) ::DeleteObject(bitmap);
        RasterFreeDib(bits);
        if (!saved) {
            JwReportError(saveFailed);
            return 0;
        }
    } else if (background.state == 1) {
        // In this case the background's own file is read in place of a saved copy. Link mode must
        // not come this way, because FinishPendingCopies deletes the temp path of each queued pair
        // and would delete the user's file.
        if (mode == kModeEmbed && background.sourceKind == 1 && background.formatCode == 3) {
            // Ends the path inside its array before it is read as a string.
            background.path[sizeof background.path - 1] = '\0';
            temp = background.path;
            ownFile = true;
        } else if (!RstrSaveFile(background.image, temp, kRstrFormatBitmap, 0)) {
            ::DeleteFileA(temp);
            JwReportError(saveFailed);
            return 0;
        }
    } else {
        JwReportError(ConversionErrorCode::RasterUnavailable);
        return 0;
    }
    // The temporary file has to outlive this call; FinishPendingCopies copies and deletes it.
    if (mode == kModeLink) {
        m_pendingCopies.emplace_back(target, temp);
        return 1;
    }
    JwStepProgress(1);
    // The background's own file was not saved by this run and may be gone.
    if (::GetFileAttributesA(temp) == INVALID_FILE_ATTRIBUTES) {
        JwReportError(ConversionErrorCode::ImageFileOpenFailed);
        return 0;
    }
    const int written = CompressFileToEntry(file, temp, kCompressionSteps);
    // A file belonging to the user is left in place.
    if (!ownFile) ::DeleteFileA(temp);
    return written;
}

// The bitmap stays the property of raster, which WriteJww releases after this call. A temporary
// file left by an early return is removed by m_temp.Clear, since NewFilePath remembers each path
// it gives.
int CJwImage::WriteEmbeddedImage(CFile& file, const void*, const HostImageRasterRecord& raster) {
    CString target;
    MakeImageFileName(target, 0);
    m_info.m_path = target;  // the entry is named after the whole target, as its string is
    const CString temp = m_temp.NewFilePath(".bmp");
    if (!SaveBitmap(reinterpret_cast<HBITMAP>(uintptr_t(raster.bitmap)), temp)) {
        JwReportError(ConversionErrorCode::ImageTempSaveFailed);
        return 0;
    }
    if (::GetFileAttributesA(temp) == INVALID_FILE_ATTRIBUTES) {
        JwReportError(ConversionErrorCode::ImageTempOpenFailed);
        return 0;
    }
    // No steps are asked for inside the compression, because WriteJww counts one step for each
    // image as a whole.
    const int written = CompressFileToEntry(file, temp, 0);
    ::DeleteFileA(temp);
    return written;
}

void CJwImage::FinishPendingCopies() {
    for (const CImagePathSet& copy : m_pendingCopies) {
        // A picture saved but not put beside the drawing (no folder where a link there leads,
        // another user's link in a shared folder, a full disk) cannot come back: said as one not
        // saved is (a picture whose save failed has been said already).
        const bool saved = ::GetFileAttributesA(copy.m_temp) != INVALID_FILE_ATTRIBUTES;
        // FALSE lets the copy replace a file already at the target.
        if (saved && !::CopyFileA(copy.m_temp, copy.m_target, FALSE)) {
            JwReportError(ConversionErrorCode::LinkedImageSaveFailed);
        }
        ::DeleteFileA(copy.m_temp);
    }
    m_pendingCopies.clear();
    // Must follow the copies, since it deletes every file named through the folder and then the
    // folder itself.
    m_temp.Clear();
}

// Writes the image section: a count, then the entries. The count is first written as 0 and
// corrected once the entries are known, so a stopped run, mode none and link mode all leave a
// section of 0 entries. Returns 0 when stopped, otherwise 1, even if single images failed.
int CJwImage::WriteJww(CFile& file) {
    const int mode = ImageMode();
    if (JwIsStopRequested()) {
        JwWriteDword(file, 0);
        FreeRasterList();
        DeleteImageStrings();
        return 0;
    }
    // Taken before the placeholder is written, so that the final count can overwrite it.
    const ULONGLONG countAt = file.GetPosition();
    JwWriteDword(file, 0);
    DeleteImageStrings();
    if (mode == kModeNone) {
        FreeRasterList();
        return 1;
    }
    RasterBackgroundRecord record{};
    // The same conditions under which WriteBackgroundImage goes to work, needed here already for
    // the progress total.
    const bool background = m_backgroundString && RasterGetBackground(&record) && record.image != 0 &&
                            (!JwExportRules().GetNotOutputHiddenLayer() || m_export.IsLayerShown(record.layer));
    const int n = m_rasterList != 0 ? int(HostCountListEntities(m_rasterList)) : 0;
    if (n + (background ? 1 : 0) > 0) {
        // With 3 images and a background, embedding makes 3 + 12 = 15 steps and linking 3 + 1 = 4.
        const int total = mode == kModeEmbed ? (background ? n + 12 : n) : (background ? n + 1 : n);
        JwBeginProgress(uint64_t(total), 1);
        JwSetProgressPhase(kImagesPhase);
    }
    ClearImageNames();
    m_pendingCopies.clear();
    DWORD count = 0;
    if (background) {
        // A linked background has no entry in the file and so is not counted.
        if (WriteBackgroundImage(file) && mode == kModeEmbed) ++count;
        JwStepProgress(1);
    }
    int result = 1;
    if (m_rasterList != 0) {
        HostRewindEntityList(m_rasterList);
        for (int64_t entity = HostNextListEntity(m_rasterList); entity > 0; entity = HostNextListEntity(m_rasterList)) {
            if (StopOrPump()) {
                // Leaving by break rather than return lets the iteration end, the list be freed
                // and the pending copies be finished. The 0 also keeps the count from being
                // written.
                result = 0;
                break;
            }
            BYTE entityRecord[228] = {};
            HostImageRasterRecord raster{};
            // The raster is asked for last, so an entity skipped here holds none that would need
            // releasing.
            if (HostReadEntity(uint64_t(entity), 0, entityRecord) == nullptr || hr::Type(entityRecord) != hr::kImage ||
                !HostGetImageRaster(uint64_t(entity), &raster)) {
                continue;
            }
            if (mode == kModeLink) {
                CString target;
                MakeImageFileName(target, 0);
                const CString temp = m_temp.NewFilePath(".bmp");
                if (!SaveBitmap(reinterpret_cast<HBITMAP>(uintptr_t(raster.bitmap)), temp)) {
                    JwReportError(ConversionErrorCode::LinkedImageSaveFailed);
                }
                // Queued even when the save failed: FinishPendingCopies finds no file at the temp
                // path and passes over it without a second report.
                m_pendingCopies.emplace_back(target, temp);
            } else if (WriteEmbeddedImage(file, entityRecord, raster)) {
                ++count;
            }
            // Reached in both modes and after a failed save, so each raster obtained is released
            // once.
            HostReleaseImageRaster(&raster);
            JwStepProgress(1);
        }
        HostEndListIteration(m_rasterList);
    }
    FreeRasterList();
    if (result && count > 0) {
        // Goes back to the placeholder, then to the end again, so that whatever is written next
        // follows the entries.
        file.Seek(LONGLONG(countAt), CFile::begin);
        JwWriteDword(file, count);
        file.SeekToEnd();
    }
    FinishPendingCopies();
    return result;
}
