// CJwImage: the images of one JWW conversion. On import it reads the image section (every
// embedded image stored as a temporary bitmap file of the run) and puts a host image entity in
// the place of every image-string text the element reader collected. On export it turns the
// background raster and the host image entities into image-string texts for the element writer
// and then writes the image section: bitmaps compressed as gzip members, or bitmap files beside
// the JWW file, as the export rule CONVERTXCDFMODE says.
#pragma once

#include <afx.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "conversion/jw_export_converter.h"
#include "conversion/jw_import_converter.h"
#include "host/host_entity_record.h"
#include "jw/jw_element.h"
#include "jw/jw_image_info.h"
#include "jw/jw_image_temp.h"

class CCustomArchive;
class CJwHeader;
class CJwLayer;
class PenConversionTable;
struct HostImageRasterRecord;

class CJwImage : public CObject {
    DECLARE_DYNCREATE(CJwImage)
public:
    CJwImage();
    ~CJwImage() override;

    void SetLayer(CJwLayer* layer);
    void SetHeader(CJwHeader* header) { m_header = header; }
    void SetPenTable(PenConversionTable* pens) { m_pens = pens; }
    // The image-string texts: import, those the element reader created; export, those the
    // element writer wrote. Not owned.
    void SetImageStrings(JwImageStringList* strings) { m_imageStrings = strings; }

    // Import. 1 when the section and the strings were handled (errors reported on the way), 0 at
    // a stop, for a storing archive or after 218. No temporary file outlives the call.
    int ReadJww(CCustomArchive& archive);
    void ReadEmbeddedImage(CCustomArchive& archive);
    int GunzipImage(const std::vector<uint8_t>& data, const CString& name);
    void StoreTempImage(const std::vector<uint8_t>& data, const CString& name);
    void ReadImageStringScale(uint64_t text);
    int BuildImageRecord(const CString& path, const void* textRecord, double dx, double dy);
    int ResolveImagePath(CString& path);
    static int GetImageFileType(const CString& path);
    uint64_t RegisterHostImage(CString path);

    // Export.
    int AddBackgroundImage(CFile& file);
    int PrepareExportImages(CFile& file);
    int WriteJww(CFile& file);
    uint64_t BackgroundImageToString(CFile& file);
    uint64_t ImageToString(CFile& file, const void* imageRecord, uint64_t newTexts);
    void PrepareGroupImages(CFile& file, uint64_t composite, uint64_t newTexts);
    int MakeImageFileName(CString& name, int stringFlag);
    static CString MakeEmbeddedName(const CString& path, int stringFlag);
    int WriteBackgroundImage(CFile& file);
    int WriteEmbeddedImage(CFile& file, const void* imageRecord, const HostImageRasterRecord& raster);
    int WriteImageEntry(CFile& file, const std::vector<uint8_t>& data);
    void DeleteImageStrings();

    // What an import stored: the temporary file and the key of each embedded image.
    const std::vector<CString>& GetTempPaths() const { return m_tempPaths; }
    const std::vector<CString>& GetImageNames() const { return m_imageNames; }
    const CJwImageInfo& GetImageInfo() const { return m_info; }

private:
    void ClearTempImages();
    // Forgets the names of this conversion: the keys of the embedded images, or on export the
    // picture names given out with the set of them and the next number to try per name.
    void ClearImageNames();
    // The width in pixels of a picture file, 0 for one that does not load. A file is decoded once
    // per import: the run's temporary files and the linked files stay as they are while it runs.
    double PictureWidth(const CString& file);
    void PlaceImageString(uint64_t text, const void* textRecord, double dx, double dy, const CString& path);
    uint64_t AddImageText(const CString& string, GeoPoint top, double height, GeoPoint direction, uint16_t layer,
                          double k);
    int CompressFileToEntry(CFile& file, const CString& temp, int progressSteps);
    void FreeRasterList();
    void FinishPendingCopies();
    int ImageMode() const;

    JwImportConverter m_import;
    JwExportConverter m_export;
    JwTempFolder m_temp;
    std::vector<CString> m_tempPaths;
    std::vector<CString> m_imageNames;
    std::unordered_set<std::string> m_givenNames;  // m_imageNames of an export, to look them up
    // Per name before its number (folder and drive included): the first number whose name may be
    // free; every number below it is given out or was a file.
    std::unordered_map<std::string, unsigned long> m_nextNumbers;
    std::unordered_map<std::string, double> m_pictureWidths;  // of this import, by file
    // The entries stored by this import (their places in m_tempPaths) by a hash of their bytes: an
    // entry of the same bytes as one stored takes its file.
    std::unordered_map<size_t, std::vector<size_t>> m_storedByBytes;
    // The files of this import copied into the host's library, each with the library path it was
    // copied to: the library hands out its one file of a picture again at each placement.
    std::set<std::pair<std::string, std::string>> m_libraryCopies;
    CJwImageInfo m_info;
    BYTE m_imageRecord[228] = {};
    CString m_hostImageName;
    CString m_resolvedPath;
    CString m_recordPath;
    CJwLayer* m_layer = nullptr;
    CJwHeader* m_header = nullptr;
    PenConversionTable* m_pens = nullptr;
    uint64_t m_rasterList = 0;
    std::vector<CImagePathSet> m_pendingCopies;
    std::vector<uint64_t> m_madeTexts;
    int m_backgroundString = 0;  // the background got its string in this export
    JwImageStringList* m_imageStrings = nullptr;
};
