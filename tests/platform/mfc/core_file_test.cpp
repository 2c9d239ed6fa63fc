// CFile over the file system (open modes, Windows paths, seeking, length, buffered writes,
// failures with their causes, removing and renaming) and CMemFile (growth, attached buffers, seeking past the end).
#include <afx.h>

#include <gtest/gtest.h>

#include "platform/mfc/core_thrown_cause.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class CoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/mfccore_fileXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    CString PathOf(const char* name) const { return CString(m_dir.c_str()) + "/" + name; }
    std::string Contents(const char* name) const {
        CFile f(PathOf(name), CFile::modeRead);
        std::string data(static_cast<size_t>(f.GetLength()), '\0');
        f.Read(data.data(), static_cast<UINT>(data.size()));
        return data;
    }
    void WriteFile(const char* name, const std::string& data) const {
        CFile f(PathOf(name), CFile::modeCreate | CFile::modeWrite);
        f.Write(data.data(), static_cast<UINT>(data.size()));
    }

    std::string m_dir;
};

// True when fn throws an exception of the expected class (released here).
bool Throws(const CRuntimeClass* expected, const std::function<void()>& fn) {
    try {
        fn();
    } catch (CException* e) {
        bool right = e->IsKindOf(expected);
        e->Delete();
        return right;
    }
    return false;
}

}  // namespace

TEST_F(CoreFile, OpenModesCreateTruncateOrKeep) {
    WriteFile("a.bin", "0123456789");
    {
        CFile keep(PathOf("a.bin"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(keep.GetLength(), 10u);
        keep.SeekToEnd();
        keep.Write("AB", 2);
    }
    EXPECT_EQ(Contents("a.bin"), "0123456789AB");
    {
        CFile truncate(PathOf("a.bin"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        EXPECT_EQ(truncate.GetLength(), 0u);
    }
    EXPECT_EQ(Contents("a.bin"), "");
    {
        CFile fresh(PathOf("new.bin"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        fresh.Write("x", 1);
    }
    EXPECT_EQ(Contents("new.bin"), "x");
}

TEST_F(CoreFile, SeeksReadsAndSetsTheLength) {
    WriteFile("s.bin", "abcdefghij");
    CFile f(PathOf("s.bin"), CFile::modeReadWrite | CFile::shareDenyNone);
    char buf[16] = {};
    EXPECT_EQ(f.Seek(3, CFile::begin), 3u);
    EXPECT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "de");
    EXPECT_EQ(f.Seek(2, CFile::current), 7u);
    EXPECT_EQ(f.Seek(-1, CFile::end), 9u);
    EXPECT_EQ(f.Read(buf, 16), 1u);  // fewer bytes at the end, no failure
    EXPECT_EQ(f.Read(buf, 16), 0u);
    EXPECT_EQ(f.SeekToEnd(), 10u);
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    f.SetLength(6);
    f.Flush();
    f.Close();
    EXPECT_EQ(Contents("s.bin"), std::string("abcd\0\0", 6));
}

TEST_F(CoreFile, SeekBeforeTheStartFails) {
    WriteFile("b.bin", "abc");
    CFile f(PathOf("b.bin"), CFile::modeRead);
    EXPECT_EQ(ThrownCause<CFileException>([&] { f.Seek(-1, CFile::begin); }), CFileException::badSeek);
    EXPECT_EQ(ThrownCause<CFileException>([&] { f.Seek(0, 7); }), CFileException::badSeek);
}

TEST_F(CoreFile, OpenFailuresReportTheirCause) {
    WriteFile("plain", "x");
    struct Case {
        CString path;
        UINT flags;
        int cause;
    } cases[] = {
        {PathOf("missing.jww"), CFile::modeRead, CFileException::fileNotFound},
        {PathOf("nodir/x.jww"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {PathOf("plain/x.jww"), CFile::modeRead, CFileException::badPath},
        {CString(m_dir.c_str()), CFile::modeRead, CFileException::accessDenied},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException error;
        EXPECT_FALSE(f.Open(c.path, c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_EQ(error.m_strFileName, c.path);
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
        char message[128];
        EXPECT_TRUE(error.GetErrorMessage(message, sizeof message));
        EXPECT_NE(std::strstr(message, c.path), nullptr);
    }
    CFile f;
    EXPECT_FALSE(f.Open(PathOf("missing.jww"), CFile::modeRead));  // no exception record wanted
    EXPECT_EQ(ThrownCause<CFileException>([&] { CFile thrown(PathOf("missing.jww"), CFile::modeRead); }),
              CFileException::fileNotFound);
}

// A file that cannot be made or written is noted with its cause for the host, which tells its user
// why (the plug-in that catches the exception keeps only its own error code); a read is no write.
TEST_F(CoreFile, FailuresToMakeOrWriteAFileAreNotedForTheHost) {
    Win32TakeFileFailures();
    CFile f;
    EXPECT_FALSE(f.Open(PathOf("missing.jww"), CFile::modeRead));
    EXPECT_TRUE(Win32TakeFileFailures().empty());
    EXPECT_FALSE(f.Open(PathOf("nodir/x.jww"), CFile::modeCreate | CFile::modeWrite));
    CFile full("/dev/full", CFile::modeWrite);
    // The write is buffered; the failure comes when the buffer goes out.
    EXPECT_EQ(ThrownCause<CFileException>([&] {
                  full.Write("abc", 3);
                  full.Flush();
              }),
              CFileException::diskFull);
    const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].error, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(failures[0].path, m_dir + "/nodir/x.jww");
    EXPECT_EQ(failures[1].error, DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(failures[1].path, "/dev/full");
}

// A writer of many small fields with seeks back to patch counts, as the drawing writer works: the
// file holds what was written, whatever was still in the buffer at each seek, read or length.
TEST_F(CoreFile, BufferedWritesReadBackAsWritten) {
    std::string expected;
    {
        CFile f(PathOf("w.bin"), CFile::modeCreate | CFile::modeReadWrite);
        for (int round = 0; round < 40; ++round) {
            const ULONGLONG count = f.GetPosition();
            EXPECT_EQ(count, expected.size());
            f.Write("....", 4);
            expected += "....";
            for (int i = 0; i < 1000 + round * 97; ++i) {
                const char field[] = {char('a' + i % 26), char(round), char(i), char(i >> 8)};
                f.Write(field, 1 + i % 4);
                expected.append(field, size_t(1 + i % 4));
            }
            EXPECT_EQ(f.GetLength(), expected.size());
            EXPECT_EQ(f.GetPosition(), expected.size());
            // Appended: GCC 12 falsely reports "#" + a temporary as an overlapping copy (-Wrestrict).
            const std::string patch = std::string("#").append(std::to_string(round % 100 + 100));
            f.Seek(LONGLONG(count), CFile::begin);
            f.Write(patch.data(), 4);
            expected.replace(size_t(count), 4, patch);
            char back[4] = {};
            f.Seek(LONGLONG(count), CFile::begin);
            EXPECT_EQ(f.Read(back, 4), 4u);
            EXPECT_EQ(std::string(back, 4), patch);
            f.SeekToEnd();
        }
        const std::string large(CFile::kWriteBufferBytes + 7, 'L');  // past the buffer, straight out
        f.Write("<", 1);
        f.Write(large.data(), UINT(large.size()));
        f.Write(">", 1);
        expected += "<" + large + ">";
        f.Close();
    }
    EXPECT_EQ(Contents("w.bin"), expected);
    // A file left to its destructor is written whole too.
    WriteFile("d.bin", expected.substr(0, 1000));
    EXPECT_EQ(Contents("d.bin"), expected.substr(0, 1000));
}

// Opening another file on a CFile that is still open closes the first as Close does: its buffered
// bytes reach its file. An empty write, with or without a buffer, does nothing.
TEST_F(CoreFile, ReopeningKeepsTheBufferedBytesAndEmptyWritesDoNothing) {
    CFile f;
    f.Write(nullptr, 0);  // not even open
    ASSERT_TRUE(f.Open(PathOf("first.bin"), CFile::modeCreate | CFile::modeWrite));
    f.Write(nullptr, 0);  // no buffer yet
    f.Write("first", 5);
    f.Write(nullptr, 0);
    EXPECT_EQ(f.GetPosition(), 5u);
    ASSERT_TRUE(f.Open(PathOf("second.bin"), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetFilePath(), PathOf("second.bin"));
    f.Write("second", 6);
    ASSERT_TRUE(f.Open(PathOf("first.bin"), CFile::modeRead));
    f.Write(nullptr, 0);  // read only, yet nothing to refuse
    EXPECT_EQ(f.GetLength(), 5u);
    f.Close();
    EXPECT_EQ(Contents("first.bin"), "first");
    EXPECT_EQ(Contents("second.bin"), "second");
}

// A write that fails when the buffer goes out (a full disk, the process's file size limit, its
// signal ignored) throws from Flush, Close or the Open of another file with its cause, is noted for
// the host, and leaves the file open for Abort; nothing of it is reported as written.
TEST_F(CoreFile, AWriteFailingThroughTheBufferIsThrownAndNoted) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    struct Case {
        CString path;
        rlim_t sizeLimit;
        enum { flush, close, reopen } at;  // where the failure comes
        LONG error;
    } cases[] = {
        {"/dev/full", limit.rlim_cur, Case::flush, ERROR_DISK_FULL},
        {"/dev/full", limit.rlim_cur, Case::close, ERROR_DISK_FULL},
        {"/dev/full", limit.rlim_cur, Case::reopen, ERROR_DISK_FULL},
        {PathOf("limited.bin"), 1000, Case::close, ERROR_FILE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        Win32TakeFileFailures();
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = limit;
        lowered.rlim_cur = c.sizeLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        LONG thrown = 0;
        {
            CFile f(c.path, CFile::modeCreate | CFile::modeWrite);
            for (int i = 0; i < 500; ++i) f.Write("abcd", 4);  // 2,000 bytes, in the buffer
            try {
                if (c.at == Case::flush) f.Flush();
                if (c.at == Case::close) f.Close();
                if (c.at == Case::reopen) f.Open(PathOf("next.bin"), CFile::modeCreate | CFile::modeWrite);
            } catch (CFileException* e) {
                thrown = e->m_lOsError;
                e->Delete();
            }
            EXPECT_NE(f.m_hFile, CFile::hFileNull) << c.path;
            EXPECT_EQ(f.GetFilePath(), c.path);
            f.Abort();
        }
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(thrown, c.error) << c.path;
        const std::vector<Win32FileFailure> failures = Win32TakeFileFailures();
        ASSERT_EQ(failures.size(), 1u) << c.path;
        EXPECT_EQ(failures[0].error, DWORD(c.error));
        EXPECT_EQ(failures[0].path, std::string(c.path));
    }
    EXPECT_LE(std::filesystem::file_size(std::string(PathOf("limited.bin"))), 1000u);
    EXPECT_FALSE(std::filesystem::exists(std::string(PathOf("next.bin"))));
}

TEST_F(CoreFile, WritingAFileOpenedForReadingFails) {
    WriteFile("r.bin", "abc");
    CFile f(PathOf("r.bin"), CFile::modeRead);
    EXPECT_NE(ThrownCause<CFileException>([&] { f.Write("x", 1); }), -1);
    f.Abort();
    f.Abort();  // twice is harmless
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
}

TEST_F(CoreFile, WindowsPathsAndNames) {
    std::string windowsDir = m_dir;
    for (char& c : windowsDir)
        if (c == '/') c = '\\';
    const char* name = "\x90\x7D\x96\xCA.jww";  // 図面.jww
    CString windowsPath = CString("C:") + windowsDir.c_str() + "\\" + name;
    {
        CFile f(windowsPath, CFile::modeCreate | CFile::modeWrite);
        f.Write("jw", 2);
        EXPECT_EQ(f.GetFilePath(), windowsPath);
        EXPECT_EQ(f.GetFileName(), CString(name));
    }
    EXPECT_EQ(Contents(name), "jw");
    CFile f(PathOf(name), CFile::modeRead);
    EXPECT_EQ(f.GetFileName(), CString(name));
}

TEST_F(CoreFile, RemoveAndRenameKeepExistingTargets) {
    WriteFile("one", "1");
    WriteFile("two", "2");
    EXPECT_EQ(ThrownCause<CFileException>([&] { CFile::Rename(PathOf("one"), PathOf("two")); }),
              CFileException::accessDenied);
    EXPECT_EQ(Contents("two"), "2");
    CFile::Rename(PathOf("one"), PathOf("three"));
    EXPECT_EQ(Contents("three"), "1");
    CFile::Remove(PathOf("three"));
    EXPECT_EQ(ThrownCause<CFileException>([&] { CFile::Remove(PathOf("three")); }), CFileException::fileNotFound);
    EXPECT_EQ(ThrownCause<CFileException>([&] { CFile::Rename(PathOf("three"), PathOf("four")); }),
              CFileException::fileNotFound);
}

TEST(CoreMemFile, GrowsAndReadsBack) {
    CMemFile file(16);
    std::string text(100, 'k');
    file.Write(text.data(), 100);
    EXPECT_EQ(file.GetLength(), 100u);
    EXPECT_EQ(file.GetPosition(), 100u);
    file.SeekToBegin();
    char buf[120];
    EXPECT_EQ(file.Read(buf, 120), 100u);
    EXPECT_EQ(std::string(buf, 100), text);
    EXPECT_EQ(file.Read(buf, 1), 0u);
}

TEST(CoreMemFile, WritingPastTheEndFillsTheGapWithZeros) {
    CMemFile file;
    file.Write("ab", 2);
    EXPECT_EQ(file.Seek(5, CFile::begin), 5u);
    EXPECT_EQ(file.GetLength(), 2u);
    char buf[8];
    EXPECT_EQ(file.Read(buf, 8), 0u);
    file.Write("z", 1);
    EXPECT_EQ(file.GetLength(), 6u);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(buf, 8), 6u);
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0z", 6));
    EXPECT_EQ(file.Seek(-2, CFile::end), 4u);
    EXPECT_EQ(file.Seek(1, CFile::current), 5u);
    EXPECT_TRUE(Throws(RUNTIME_CLASS(CFileException), [&] { file.Seek(-7, CFile::current); }));
    EXPECT_EQ(ThrownCause<CFileException>([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);
    EXPECT_EQ(file.GetPosition(), 5u);
}

TEST(CoreMemFile, SetLengthGrowsWithZerosAndPullsThePositionBack) {
    CMemFile file;
    file.Write("abcdef", 6);
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    EXPECT_EQ(file.GetPosition(), 3u);
    file.SetLength(5);
    file.SeekToBegin();
    char buf[8];
    EXPECT_EQ(file.Read(buf, 8), 5u);
    EXPECT_EQ(std::string(buf, 5), std::string("abc\0\0", 5));
}

TEST(CoreMemFile, AttachedBufferIsTheWholeFileAndDoesNotGrow) {
    BYTE data[4] = {1, 2, 3, 4};
    CMemFile file(data, 4);
    EXPECT_EQ(file.GetLength(), 4u);
    BYTE b[2];
    EXPECT_EQ(file.Read(b, 2), 2u);
    file.Write("\x09", 1);  // writes into the caller's buffer
    EXPECT_EQ(data[2], 9);
    file.SeekToEnd();
    EXPECT_TRUE(Throws(RUNTIME_CLASS(CMemoryException), [&] { file.Write("x", 1); }));
    EXPECT_EQ(file.Detach(), data);  // the caller's buffer comes back, never freed here
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CoreMemFile, AttachedBufferWithGrowthGrowsACopy) {
    BYTE data[4] = {1, 2, 3, 4};
    CMemFile file;
    file.Attach(data, 4, 8);
    EXPECT_EQ(file.GetLength(), 0u);  // with growth, the buffer is room, not content
    file.Write("abcdef", 6);
    EXPECT_EQ(data[0], 1);  // the caller's buffer is left alone once the file outgrows it
    EXPECT_EQ(file.GetLength(), 6u);
    BYTE* grown = file.Detach();
    ASSERT_NE(grown, data);
    EXPECT_EQ(std::memcmp(grown, "abcdef", 6), 0);
    std::free(grown);
}

TEST(CoreMemFile, CloseEmptiesTheFile) {
    CMemFile file;
    file.Write("abc", 3);
    file.Close();
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
}
