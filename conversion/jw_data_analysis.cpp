// The JWW and JWC readers of one file and the import run around them.
#include "conversion/jw_data_analysis.h"

#include <memory>

#include "conversion/extr_cmd_dll.h"
#include "host/host_drawings.h"
#include "host/host_entity_validation.h"
#include "jw/custom_archive.h"

// Turns one JW file into a host drawing. The run picks the reader from the current path's
// extension, loads the whole file into memory and lets that reader pull its sections from an
// archive in stored order. In both readers the header comes first, because it yields the host
// drawing that the pen and layer tables are written into, and the elements then use the same
// header, layer and pen members. Archive failures thrown by a reader end in ConvReadImportBytes,
// which reports them and returns 0.
IMPLEMENT_DYNCREATE(CJwwDataAnalysis, CObject)
IMPLEMENT_DYNCREATE(CJwcDataAnalysis, CObject)

namespace {

constexpr ULONGLONG kShortestFile = 10;
constexpr int kArchiveBufferSize = 4096;

CExtrCmdDLL& App() { return *ConvGetApp(); }

// What both readers do first: the header and its host drawing, the pen tables and the layer
// table written into that drawing. The drawing, or 0 when the header was refused.
uint64_t ReadDrawingSetup(CCustomArchive& archive, CJwHeader& header, CJwLayer& layer, PenConversionTable& pens) {
    // The header read supplies both the drawing handle and the data the pen and layer tables are
    // built from, so nothing below can move ahead of it.
    const uint64_t drawing = header.Read(archive);
    if (drawing == 0) return 0;
    pens.BuildFromJw(header);
    pens.RegisterInHost(drawing);
    layer.LoadFromHeader(header);
    layer.ApplyToHost(drawing, 0);
    return drawing;
}

}  // namespace

// Flag 1 marks the parts as JWW and 0 as JWC; it is set once here, before any Read uses them.
CJwwDataAnalysis::CJwwDataAnalysis() {
    m_header.SetFormatFlag(1);
    m_layer.SetFormatFlag(1);
    m_pens.SetFormatFlag(1);
    m_elements.SetFormatFlag(1);
}

void CJwwDataAnalysis::Read(CCustomArchive& archive) {
    if (archive.IsStoring()) return;
    const HostStyleAnswerScope styleAnswers;  // one question per style index of the drawing
    const uint64_t drawing = ReadDrawingSetup(archive, m_header, m_layer, m_pens);
    if (drawing == 0) return;
    m_elements.SetVersion(m_header.GetVersion());
    m_elements.SetHeader(&m_header);
    m_elements.SetLayer(&m_layer);
    m_elements.SetPenTable(&m_pens);
    // The element read and the image read share this list, so it is attached before ReadJww and
    // handed to the images only afterwards.
    m_elements.SetImage(&m_imageStrings);
    m_elements.ReadJww(archive);
    // The image section follows the elements; after a damaged element section its position is
    // unknown, so it is not read.
    if (!m_elements.IsSectionBroken()) {
        m_images.SetLayer(&m_layer);
        m_images.SetImageStrings(&m_imageStrings);
        m_images.ReadJww(archive);
    }
    // Not reached after a refused header or a thrown archive failure, so the flag stays untouched
    // in those cases.
    App().SetConversionDone(1);
}

CJwcDataAnalysis::CJwcDataAnalysis() {
    m_header.SetFormatFlag(0);
    m_layer.SetFormatFlag(0);
    m_pens.SetFormatFlag(0);
    m_elements.SetFormatFlag(0);
}

void CJwcDataAnalysis::Read(CCustomArchive& archive) {
    if (archive.IsStoring()) return;
    const HostStyleAnswerScope styleAnswers;  // one question per style index of the drawing
    const uint64_t drawing = ReadDrawingSetup(archive, m_header, m_layer, m_pens);
    if (drawing == 0) return;
    m_elements.SetHeader(&m_header);
    m_elements.SetLayer(&m_layer);
    m_elements.SetPenTable(&m_pens);
    m_elements.ReadJwc(archive);
    // The names are taken from the same archive after the elements, so this call cannot be moved
    // before ReadJwc.
    m_layer.ReadJwcNames(archive, drawing);
    App().SetConversionDone(1);
}

int ConvGetFileKind() {
    CString path = App().GetCurrentFilePath();
    if (path.IsEmpty()) return kJwFileUnknown;
    path.MakeLower();
    // Four characters include the dot: "C:\A\PLAN.JWW" is lowered and gives ".jww", while a path
    // ending in "xjww" matches neither kind.
    const CString extension = path.Right(4);
    if (extension == ".jww") return kJwFileJww;
    if (extension == ".jwc") return kJwFileJwc;
    return kJwFileUnknown;
}

int ConvRunImport(ImportJob& job) {
    const int kind = ConvGetFileKind();
    if (kind == kJwFileUnknown) {
        App().ReportError(ConversionErrorCode::FileOpenFailed);
        return 0;
    }
    CFile file;
    if (!file.Open(App().GetCurrentFilePath(), CFile::modeRead | CFile::shareDenyNone | CFile::modeNoInherit)) {
        App().ReportError(ConversionErrorCode::FileOpenFailed);
        return 0;
    }
    const ULONGLONG length = file.GetLength();
    // The upper bound keeps the casts to UINT below lossless; a file of 9 bytes is refused, one of
    // 10 goes on.
    if (length < kShortestFile || length > ULONGLONG(INT32_MAX)) {
        file.Close();
        App().ReportError(ConversionErrorCode::FileBroken);
        return 0;
    }
    std::unique_ptr<BYTE[]> buffer(new BYTE[size_t(length)]);
    const UINT got = file.Read(buffer.get(), UINT(length));
    file.Close();
    if (got != UINT(length)) {
        App().ReportError(ConversionErrorCode::FileBroken);
        return 0;
    }
    return ConvReadImportBytes(job, kind, buffer.get(), size_t(length));
}

int ConvReadImportBytes(ImportJob& job, int kind, BYTE* bytes, size_t length) {
    if (length < kShortestFile || length > size_t(INT32_MAX)) {
        App().ReportError(ConversionErrorCode::FileBroken);
        return 0;
    }
    CMemFile memory(bytes, UINT(length));
    // Stays 1 when the reader returns early on a refused header; only a caught archive exception
    // makes it 0.
    int result = 1;
    {
        CCustomArchive archive(&memory, CArchive::load, kArchiveBufferSize);
        HostSetCommandBusy(1);
        try {
            // Any kind other than JWW goes to the JWC reader, so the caller must have ruled out
            // kJwFileUnknown.
            if (kind == kJwFileJww) {
                job.jww.Read(archive);
            } else {
                job.jwc.Read(archive);
            }
            archive.Close();
        } catch (CArchiveException* e) {
            e->Delete();
            // Abort closes the archive without throwing, so its destructor has nothing left to do
            // when the scope ends.
            archive.Abort();
            App().ReportError(ConversionErrorCode::FileBroken);
            result = 0;
        }
    }
    // The bytes belong to the caller; the archive is already destroyed here, so the memory file
    // can let go of them.
    memory.Detach();
    return result;
}

int ConvRunImportFile() {
    // The job lives on the heap and is released on return, also when an exception passes through.
    auto job = std::make_unique<ImportJob>();
    return ConvRunImport(*job);
}
