// The reader objects of one imported file and the import run that drives them: ImportJob holds
// the JWW and the JWC reader of one file; ConvRunImport reads the current file whole into memory
// and hands an archive over it to the reader of the file's kind, which reads the header (and
// creates the host drawing), builds the pen tables, writes the layer table into the host and
// reads the elements.
#pragma once

#include <afx.h>

#include "conversion/pen_conversion_table.h"
#include "jw/jw_element.h"
#include "jw/jw_header.h"
#include "jw/jw_image.h"
#include "jw/jw_layer.h"

class CCustomArchive;

// The file kinds of ConvGetFileKind.
enum JwFileKind : int {
    kJwFileUnknown = 0,
    kJwFileJww = 1,
    kJwFileJwc = 2,
};

class CJwwDataAnalysis : public CObject {
    DECLARE_DYNCREATE(CJwwDataAnalysis)
public:
    CJwwDataAnalysis();
    ~CJwwDataAnalysis() override = default;

    // Header, pens, layers, elements, images; sets the done flag when it reaches its end.
    void Read(CCustomArchive& archive);

    CJwHeader& Header() { return m_header; }
    CJwLayer& Layer() { return m_layer; }
    PenConversionTable& Pens() { return m_pens; }
    CJwElement& Elements() { return m_elements; }
    // The texts that name images, collected for the image section.
    JwImageStringList& ImageStrings() { return m_imageStrings; }
    CJwImage& Images() { return m_images; }

private:
    CJwHeader m_header;
    CJwLayer m_layer;
    PenConversionTable m_pens;
    CJwElement m_elements;
    JwImageStringList m_imageStrings;
    CJwImage m_images;
};

class CJwcDataAnalysis : public CObject {
    DECLARE_DYNCREATE(CJwcDataAnalysis)
public:
    CJwcDataAnalysis();
    ~CJwcDataAnalysis() override = default;

    void Read(CCustomArchive& archive);

private:
    CJwHeader m_header;
    CJwLayer m_layer;
    PenConversionTable m_pens;
    CJwElement m_elements;
};

// One imported file: both readers, built and destroyed with the job; only the file's kind runs.
struct ImportJob {
    CJwwDataAnalysis jww;
    CJwcDataAnalysis jwc;
};

// 1 for a ".jww" file, 2 for a ".jwc" file (in any case of letters), 0 otherwise or without a
// current file path.
int ConvGetFileKind();
// Reads the current file through the reader of its kind; 1 when no archive failure escaped the
// reader, else 0 (after 101 or 102).
int ConvRunImport(ImportJob& job);
// What ConvRunImport does with the file's bytes once read: the reader of `kind` (kJwFileJww or
// kJwFileJwc) over an archive on them; 0 after a refused length or an archive failure.
int ConvReadImportBytes(ImportJob& job, int kind, BYTE* bytes, size_t length);
// The progress dialog's import run: one job on the stack, one ConvRunImport.
int ConvRunImportFile();
