// Helpers of the Jw_cad model tests: little-endian byte builders for expected bytes, an archive
// over bytes held in memory, bytes written by a store function, the error codes the run was
// given, and the real drawings beside the checkout.
#pragma once

#include <afx.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/extr_cmd_dll.h"
#include "jw/custom_archive.h"

namespace jwtest {

using Bytes = std::vector<BYTE>;

// Expected bytes, appended value by value in little-endian order.
class ByteBuilder {
public:
    // Room from the start: GCC 12 falsely reports a write into the region of an empty vector
    // (-Wstringop-overflow) where a builder made in place grows.
    ByteBuilder() { m_bytes.reserve(64); }
    ByteBuilder& Byte(unsigned v) {
        m_bytes.push_back(BYTE(v));
        return *this;
    }
    ByteBuilder& Word(unsigned v) { return Le(uint64_t(v), 2); }
    ByteBuilder& Dword(uint32_t v) { return Le(v, 4); }
    ByteBuilder& Long(int32_t v) { return Le(uint32_t(v), 4); }
    ByteBuilder& Float(float v) { return Le(std::bit_cast<uint32_t>(v), 4); }
    ByteBuilder& Double(double v) { return Le(std::bit_cast<uint64_t>(v), 8); }
    ByteBuilder& Int64(int64_t v) { return Le(uint64_t(v), 8); }
    ByteBuilder& Text(const std::string& s) {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    // The one-byte text form with a one-byte length (texts below 255 bytes).
    ByteBuilder& ShortString(const std::string& s) { return Byte(unsigned(s.size())).Text(s); }
    // A common record: group, pen style, colour, [width,] layer, layer group, flags.
    ByteBuilder& Common(int32_t group, unsigned style, unsigned colour, unsigned width, unsigned layer,
                        unsigned layerGroup, unsigned flags, bool withWidth = true) {
        Long(group).Byte(style).Word(colour);
        if (withWidth) Word(width);
        return Word(layer).Word(layerGroup).Word(flags);
    }
    ByteBuilder& Append(const Bytes& more) {
        m_bytes.insert(m_bytes.end(), more.begin(), more.end());
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    ByteBuilder& Le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) m_bytes.push_back(BYTE(v >> (8 * i)));
        return *this;
    }
    Bytes m_bytes;
};

// A loading CCustomArchive over a private copy of some bytes.
class MemoryArchive {
public:
    explicit MemoryArchive(const Bytes& bytes)
        : m_copy(bytes.empty() ? 1 : bytes.size()),
          m_file(m_copy.data(), UINT(bytes.size())),
          m_archive(&m_file, CArchive::load) {
        if (!bytes.empty()) std::memcpy(m_copy.data(), bytes.data(), bytes.size());
    }
    CCustomArchive& Archive() { return m_archive; }
    CCustomArchive* operator->() { return &m_archive; }

private:
    std::vector<BYTE> m_copy;
    CMemFile m_file;
    CCustomArchive m_archive;
};

// What a store function writes into a fresh memory file.
inline Bytes StoreBytes(const std::function<void(CFile&)>& store) {
    CMemFile file;
    store(file);
    const size_t length = size_t(file.GetLength());
    Bytes bytes(length);
    file.SeekToBegin();
    if (length) file.Read(bytes.data(), UINT(length));
    return bytes;
}

// A memory file that remembers where each Write began: the writers write one field per call,
// so these are the field boundaries of what was written.
class BoundaryFile : public CMemFile {
public:
    void Write(const void* data, UINT count) override {
        m_boundaries.push_back(size_t(GetPosition()));
        CMemFile::Write(data, count);
    }
    const std::vector<size_t>& Boundaries() const { return m_boundaries; }
    Bytes Contents() {
        Bytes bytes(static_cast<size_t>(GetLength()));
        SeekToBegin();
        if (!bytes.empty()) CMemFile::Read(bytes.data(), UINT(bytes.size()));
        return bytes;
    }

private:
    std::vector<size_t> m_boundaries;
};

// Runs a reader over an archive the way the import run does: an archive failure ends the file
// with 101. Returns the reader's result, or 101.
inline int ReadLikeTheRun(const Bytes& bytes, const std::function<int(CCustomArchive&)>& read) {
    MemoryArchive archive(bytes);
    try {
        return read(archive.Archive());
    } catch (CArchiveException* e) {
        e->Delete();
        return 101;
    }
}

// The codes reported to the run since the last Clear, in the order first reported.
class ReportedErrors {
public:
    ReportedErrors() { Clear(); }
    void Clear() { Control().Clear(); }
    std::vector<UINT> Codes() {
        std::vector<UINT> codes;
        if (Control().GetInfos().empty()) return codes;
        const CErrorStatusInfo& info = *Control().GetInfos().back();
        for (int i = 0; i < info.GetCodeCount(); ++i) codes.push_back(info.GetCodeAt(i));
        return codes;
    }

private:
    static CErrorStatusCtl& Control() { return ConvGetApp()->GetProgressInfo().GetErrorControl(); }
};

// The real drawings; a missing folder fails the test with where they are expected.
inline std::filesystem::path SamplesDir() { return std::filesystem::path(XANDREL_SAMPLES_DIR) / "jww"; }

inline Bytes ReadSample(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace jwtest
