// The export run of one JWW file: the writer object CKorvanDataAnalysis, which owns the parts of
// one drawing and writes them in file order, the job the progress dialog builds for it, and
// ConvRunExport, which writes the whole file beside the target and puts it in the target's place
// only when it is complete.
#pragma once

#include <afx.h>

#include "conversion/pen_conversion_table.h"
#include "jw/jw_element.h"
#include "jw/jw_header.h"
#include "jw/jw_image.h"
#include "jw/jw_layer.h"

class CKorvanDataAnalysis : public CObject {
    DECLARE_DYNCREATE(CKorvanDataAnalysis)
public:
    CKorvanDataAnalysis();
    ~CKorvanDataAnalysis() override;

    // Pens, layers, header, element section and image section into the file, in this order;
    // sets the run's done flag when it reaches its end.
    void WriteJww(CFile* file);

    CJwHeader& Header() { return m_header; }
    CJwLayer& Layer() { return m_layer; }
    PenConversionTable& Pens() { return m_pens; }
    CJwElement& Elements() { return m_element; }

private:
    CJwHeader m_header;
    CJwLayer m_layer;
    PenConversionTable m_pens;
    CJwElement m_element;
    // The image strings the element section collects for the image section.
    JwImageStringList m_imageStrings;
    CJwImage m_images;
};

// One exported file: built on the stack of the progress dialog's first tick.
struct ExportJob {
    CKorvanDataAnalysis analysis;
};

// Writes the current host drawing's export list to the current file path; 1 when the target
// holds the new file, else 0 with the code reported and the target as it was.
int ConvRunExport(ExportJob& job);
// ConvRunExport with a job of its own: the export runner of the progress dialog.
int ConvRunExportFile();

// The system's temporary folder, fixed on first use ("C:\" when the system gives none).
CString ConvGetTempFolder();
// Turns a target path into the path of a new, empty temporary file in the target's own folder,
// created exclusively under a name no other file has; 0 (path unchanged) for an empty path or
// when no such file can be created.
int ConvMakeTempFilePath(CString& path);
