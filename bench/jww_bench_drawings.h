// Drawings for the JWW benchmarks: a real drawing's bytes, a drawing of n elements (n lines) written
// by our own record writers, and the import of such bytes as the import run does it.
#pragma once

#include <afx.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "conversion/jw_data_analysis.h"
#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_class_tags.h"
#include "jw/jw_header.h"
#include "jw/jw_line.h"

namespace jwbench {

using Bytes = std::vector<BYTE>;

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The drawing's import as the import run does it: a new host drawing, made current; the archive
// is closed before the memory is let go, as the run closes it.
inline void Import(const Bytes& bytes) {
    CMemFile file(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    {
        CCustomArchive archive(&file, CArchive::load);
        auto reader = std::make_unique<CJwwDataAnalysis>();
        reader->Read(archive);
        archive.Close();
    }
    file.Detach();
}

// A drawing of n elements, each written by `element` (its class tag and its record).
inline Bytes Drawing(int n, const std::function<void(CFile&, CJwClassTagList&, int)>& element) {
    CMemFile file;
    CJwHeader header;
    header.SetPaperSize(3);
    header.WriteJwwHeader(file);
    JwWriteLongCount(file, DWORD(n));
    CJwClassTagList tags;
    for (int i = 0; i < n; ++i) element(file, tags, i);
    JwWriteWord(file, 0);
    Bytes bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// A drawing of n lines, 400 to a row.
inline Bytes LinesDrawing(int n) {
    return Drawing(n, [](CFile& file, CJwClassTagList& tags, int i) {
        tags.WriteClassTag(file, kJwKindLine, uint64_t(i));
        CJwLine line;
        line.SetStart(i % 400, i / 400);
        line.SetEnd(i % 400 + 0.5, i / 400 + 0.5);
        line.Store(&file);
    });
}

}  // namespace jwbench
