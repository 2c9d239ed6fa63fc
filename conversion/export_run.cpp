// The export run: the target is checked, the drawing written whole into a temporary file beside
// it, and that file put in the target's place (keeping an existing target's attributes) only
// after the complete write. Whatever fails (the path, the write, a stop, an exception of any
// kind) leaves the target exactly as it was and no temporary file behind; memory the system does
// not give then stops the command (no damaged file).
#include "conversion/export_run.h"

#include <windows.h>

#include <algorithm>
#include <new>

#include "conversion/extr_cmd_dll.h"
#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_transport.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_common_elem.h"

IMPLEMENT_DYNCREATE(CKorvanDataAnalysis, CObject)

namespace {

constexpr int kTargetPathLimit = 256;

CString g_tempFolder;

CExtrCmdDLL& App() { return *ConvGetApp(); }

// The folder part of a path with its trailing separator; "." for a bare file name.
CString FolderOf(const CString& path) {
    const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return cut < 0 ? CString(".") : path.Left(cut + 1);
}

// Writes the file; 1 when the writer reached its end without a stop, 0 after a failure, with
// *code 101 when something was thrown. Memory the system did not give is no fault of the file: 0
// with *outOfMemory set, and no code.
int WriteWhole(ExportJob& job, CFile& file, UINT* code, bool* outOfMemory) {
    try {
        App().SetConversionDone(0);
        job.analysis.WriteJww(&file);
        if (!App().IsConversionDone() || App().IsStopRequested()) {
            return 0;
        }
        file.Flush();
        file.Close();
        return 1;
    } catch (const std::bad_alloc&) {
        *outOfMemory = true;
        return 0;
    } catch (CException* e) {
        *outOfMemory = e->IsKindOf(RUNTIME_CLASS(CMemoryException)) != FALSE;
        e->Delete();
        if (*outOfMemory) {
            return 0;
        }
    } catch (...) {
    }
    *code = static_cast<UINT>(ConversionErrorCode::FileBroken);
    return 0;
}

}  // namespace

CKorvanDataAnalysis::CKorvanDataAnalysis() {
    m_header.SetFormatFlag(kJwFormatJww);
    m_layer.SetFormatFlag(kJwFormatJww);
    m_pens.SetFormatFlag(kJwFormatJww);
    m_element.SetFormatFlag(kJwFormatJww);
}

CKorvanDataAnalysis::~CKorvanDataAnalysis() = default;

void CKorvanDataAnalysis::WriteJww(CFile* file) {
    if (file == nullptr) {
        return;
    }
    m_pens.BuildFromHost(m_header);
    m_layer.BuildFromHost(m_header);
    if (!m_header.WriteJww(file)) {
        return;
    }
    m_element.SetVersion(m_header.GetVersion());
    m_element.SetHeader(&m_header);
    m_element.SetLayer(&m_layer);
    m_element.SetPenTable(&m_pens);
    m_element.SetImage(&m_imageStrings);
    m_images.SetHeader(&m_header);
    m_images.SetLayer(&m_layer);
    m_images.SetPenTable(&m_pens);
    m_images.SetImageStrings(&m_imageStrings);
    m_images.AddBackgroundImage(*file);
    m_images.PrepareExportImages(*file);
    m_element.WriteJww(*file);
    // The image section is written also after a stop; it takes the image texts out again.
    m_images.WriteJww(*file);
    App().SetConversionDone(1);
}

CString ConvGetTempFolder() {
    if (g_tempFolder.IsEmpty()) {
        char buffer[MAX_PATH] = {};
        const DWORD length = ::GetTempPathA(sizeof buffer, buffer);
        g_tempFolder = length == 0 || length >= sizeof buffer ? CString("C:\\") : CString(buffer);
    }
    return g_tempFolder;
}

int ConvMakeTempFilePath(CString& path) {
    if (path.IsEmpty()) {
        return 0;
    }
    char temp[MAX_PATH] = {};
    if (::GetTempFileNameA(FolderOf(path), "jww", 0, temp) == 0) {
        return 0;
    }
    path = temp;
    return 1;
}

int ConvRunExport(ExportJob& job) {
    CExtrCmdDLL& app = App();
    const CString target = app.GetCurrentFilePath();
    if (target.GetLength() >= kTargetPathLimit) {
        app.ReportError(ConversionErrorCode::TargetPathTooLong);
        return 0;
    }
    // The target's path is walked once; the temporary file is made in the folder the walk reached,
    // written through its own descriptor, given what the target is then and renamed over it there,
    // or removed there while it is still that file: no step resolves the path again. The file is
    // its writer's alone from its making, as the private drawing it may replace is.
    Win32FileBeside beside;
    if (!Win32MakeFileBeside(target, "jww", &beside)) {
        app.ReportError(ConversionErrorCode::FileOpenFailed);
        return 0;
    }
    CFile file(beside.handle);
    file.SetFilePath(FolderOf(target) + CString(beside.name.c_str()));
    UINT code = 0;
    int written = 0;
    bool outOfMemory = false;
    try {
        HostSetCommandBusy(1);
        const uint64_t drawing = HostGetCurrentDrawing();
        const LRESULT begun = HostSendMessage(kMsgWriteBegins, 0, static_cast<LPARAM>(drawing));
        written = WriteWhole(job, file, &code, &outOfMemory);
        // A target the system will not have replaced (a folder that keeps others' files, rights
        // that cannot be kept) is a file that cannot be written, not a damaged one.
        if (written && !Win32PutFileBesideInPlace(&beside)) {
            code = static_cast<UINT>(ConversionErrorCode::FileOpenFailed);
            written = 0;
        }
        if (!written) {
            file.Abort();
            Win32RemoveFileBeside(&beside);
            if (code != 0) {
                app.ReportError(code);
            }
        }
        HostSendMessage(kMsgWriteEnds, static_cast<WPARAM>(begun), static_cast<LPARAM>(drawing));
    } catch (...) {
        // What the host's messages throw (memory it has not got) leaves no temporary file either.
        if (!written) {
            file.Abort();
            Win32RemoveFileBeside(&beside);
        }
        throw;
    }
    // The file is gone and the target as it was; the command stops, and the host is told why.
    if (outOfMemory) {
        throw std::bad_alloc();
    }
    return written;
}

int ConvRunExportFile() {
    ExportJob job;
    return ConvRunExport(job);
}
