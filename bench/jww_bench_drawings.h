// Drawings for the JWW benchmarks: a real drawing's bytes, a drawing of n elements (n lines) written
// by our own record writers (texts and solids among them), the import of such bytes as the import run does it,
// and a picture file for drawings that place one.
#pragma once

#include <afx.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "conversion/jw_data_analysis.h"
#include "jw/custom_archive.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_block.h"
#include "jw/jw_class_tags.h"
#include "jw/jw_header.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

namespace jwbench {

using Bytes = std::vector<BYTE>;

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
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

// A drawing's bytes: the header (a paper of size 3), then the element section `section` writes.
inline Bytes HeaderAnd(const std::function<void(CFile&)>& section) {
    CMemFile file;
    CJwHeader header;
    header.SetPaperSize(3);
    header.WriteJwwHeader(file);
    section(file);
    Bytes bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// A drawing of n elements, each written by `element` (its class tag and its record).
inline Bytes Drawing(int n, const std::function<void(CFile&, CJwClassTagList&, int)>& element) {
    return HeaderAnd([&](CFile& file) {
        JwWriteLongCount(file, DWORD(n));
        CJwClassTagList tags;
        for (int i = 0; i < n; ++i) element(file, tags, i);
        JwWriteWord(file, 0);
    });
}

// The class tag of a text of characters `size` large from (x, y), two characters wide, and its
// record.
inline void WriteText(CFile& file, CJwClassTagList& tags, uint64_t tag, const std::string& content, double x, double y,
                      double size) {
    tags.WriteClassTag(file, kJwKindText, tag);
    CJwString text;
    text.SetText(content.c_str());
    text.SetStart(x, y);
    text.SetEnd(x + 2 * size, y);
    text.SetCharWidth(size);
    text.SetCharHeight(size);
    text.Store(&file);
}

// The class tag of a solid of pen 1 over the square of `size` from (x, y), and its record.
inline void WriteSquareSolid(CFile& file, CJwClassTagList& tags, uint64_t tag, double x, double y, double size) {
    tags.WriteClassTag(file, kJwKindSolid, tag);
    CJwRegion solid;
    solid.SetPenStyle(1).SetPenColour(1);
    solid.SetCorner(0, x, y);
    solid.SetCorner(1, x + size, y);
    solid.SetCorner(2, x + size, y + size);
    solid.SetCorner(3, x, y + size);
    DWORD rgb = 0;
    solid.SetRgbColour(&rgb);
    solid.Store(&file);
}

// The class tag of an insert of block `number` at (x, y), unscaled, and its record.
inline void WriteInsert(CFile& file, CJwClassTagList& tags, uint64_t tag, int number, double x, double y) {
    tags.WriteClassTag(file, kJwKindBlockInsert, tag);
    CJwBlock block;
    block.SetNumber(number);
    block.SetInsertPoint(x, y);
    block.SetScales(1, 1);
    block.Store(&file);
}

// The class tag of the definition of block `number` of `members` members, and its record.
inline void WriteDefinition(CFile& file, CJwClassTagList& tags, uint64_t tag, int number, int members) {
    tags.WriteClassTag(file, kJwKindBlockDefinition, tag);
    CJwList list;
    list.SetNumber(number);
    list.SetName("block");
    list.SetMemberCount(members);
    list.Store(&file);
}

// The class tag of a dimension 40 long at height y with its text of 2 characters, with its
// auxiliary parts (two lines and four points) when `auxiliary`, and its record.
inline void WriteDimension(CFile& file, CJwClassTagList& tags, uint64_t tag, double y, bool auxiliary) {
    tags.WriteClassTag(file, kJwKindDimension, tag);
    CJwParallelDim dimension;
    dimension.SetAuxiliaryFlag(auxiliary ? 1 : 0);
    for (int k = 0; k < 2; ++k) {
        dimension.GetAuxLine(k).SetStart(40.0 * k, y - 1);
        dimension.GetAuxLine(k).SetEnd(40.0 * k, y);
    }
    for (int k = 0; k < 4; ++k) dimension.GetPoint(k).SetPosition(10.0 * k, y);
    dimension.GetLine().SetStart(0, y);
    dimension.GetLine().SetEnd(40, y);
    CJwString& text = dimension.GetText();
    text.SetText("40");
    text.SetStart(18, y + 0.05);
    text.SetEnd(22, y + 0.05);
    text.SetCharWidth(0.5);
    text.SetCharHeight(0.5);
    dimension.Store(&file, CJwParallelDim::kStoreCommonRecord);
    dimension.GetLine().Store(&file);
    dimension.GetText().Store(&file);
    dimension.Store(&file, CJwParallelDim::kStoreAuxiliaryFlag);
    for (int k = 0; k < 2; ++k) dimension.GetAuxLine(k).Store(&file);
    for (int k = 0; k < 4; ++k) dimension.GetPoint(k).Store(&file);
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

// A 24-bit bitmap file of width x height pixels.
inline Bytes BitmapFile(int width, int height) {
    const uint32_t row = uint32_t(width * 3 + 3) / 4 * 4, image = row * uint32_t(height);
    Bytes b;
    auto put = [&b](uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) b.push_back(BYTE(value >> (8 * k)));
    };
    b.push_back('B');
    b.push_back('M');
    put(54 + image, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(uint32_t(width), 4);
    put(uint32_t(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(image, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < row; ++x) b.push_back(BYTE((x * 7 + uint32_t(y) * 13) & 0xFF));
    }
    return b;
}

}  // namespace jwbench
