// CreateFileA and WriteFile write exact bytes, the dispositions keep their Windows meanings, a
// closed or foreign handle fails instead of touching memory, and an open handle's share mode
// holds against other opens, deletes, renames and writes over the file.
#include "sys_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

// Maps drive D: to a scratch folder of the test's own, so "D:\\x" in a Win32 call and scratch /
// "x" in a direct check are the same file. TearDown takes the mapping away while the folder member
// still exists, so no later test finds D: pointing at a removed folder.
class FileHandles : public ::testing::Test {
protected:
    void SetUp() override { Win32SetDriveRoot('D', scratch.path().c_str()); }
    void TearDown() override { Win32SetDriveRoot('D', nullptr); }
    // Passes 0 as the share mode, so while the handle is open every other open of that file is
    // refused. A test has to close it before it opens the same file again.
    HANDLE Open(const char* name, DWORD access, DWORD disposition) {
        return CreateFileA(name, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    win32test::ScratchFolder scratch;
};

TEST_F(FileHandles, CreateAlwaysTruncatesAndWritesExactBytes) {
    win32test::WriteBytes(scratch / "setup.exe", "an older and longer download");
    const HANDLE file = Open("D:\\setup.exe", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS over an existing file succeeds and still sets a last error, so the value has
    // to be read before another call can change it.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // The length is given because the literal holds a NUL: without it the string would end after
    // "MZ" and the test would no longer cover binary bytes.
    const std::string chunk("MZ\0\x01\xFF", 5);
    DWORD written = 99;
    ASSERT_TRUE(WriteFile(file, chunk.data(), DWORD(chunk.size()), &written, nullptr));
    EXPECT_EQ(written, 5u);
    // The count pointer may be null. The write goes on where the last one ended, so the file comes
    // to 5 + 2 = 7 bytes, the chunk and then "MZ".
    ASSERT_TRUE(WriteFile(file, chunk.data(), 2, nullptr, nullptr));
    ASSERT_TRUE(WriteFile(file, nullptr, 0, &written, nullptr));  // a read of 0 bytes writes nothing
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(win32test::ReadBytes(scratch / "setup.exe"), chunk + "MZ");

    // The handle was closed above, so both the write and a second close must report failure.
    SetLastError(0);
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(file));
}

// A name two entries answer in other spellings (plan.jww and PLAN.jww) takes neither: CREATE_ALWAYS
// makes a third file under the name as given and leaves both byte for byte, also after the two
// were looked up and then exchanged (renameat2's RENAME_EXCHANGE), which the kernel tells as each
// name moved away and each moved in.
TEST_F(FileHandles, CreateAlwaysUnderANameTwoEntriesAnswerMakesAThirdFile) {
    // The two texts differ in content and length, so the checks at the end can tell which entry,
    // if either, was written to.
    const std::string small = "the small one, 23 bytes";
    const std::string capital = "THE CAPITAL ONE";
    for (const bool exchanged : {false, true}) {
        const std::string folder = scratch / (exchanged ? "exchanged" : "kept");
        std::filesystem::create_directories(folder);
        win32test::WriteBytes(folder + "/plan.jww", small);
        win32test::WriteBytes(folder + "/PLAN.jww", capital);
        const std::string name = std::string("D:\\") + (exchanged ? "exchanged" : "kept") + "\\Plan.jww";
        // Asked before the exchange on purpose: in the second round the open below then follows a
        // lookup made when the two names stood for the other files.
        EXPECT_EQ(Win32MapPath(name), folder + "/Plan.jww");
        if (exchanged) {
            ASSERT_EQ(renameat2(AT_FDCWD, (folder + "/plan.jww").c_str(), AT_FDCWD, (folder + "/PLAN.jww").c_str(),
                                RENAME_EXCHANGE),
                      0);
        }
        const HANDLE file = Open(name.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << exchanged;
        ASSERT_TRUE(WriteFile(file, "written", 7, nullptr, nullptr));
        EXPECT_TRUE(CloseHandle(file));
        EXPECT_EQ(win32test::ReadBytes(folder + "/Plan.jww"), "written") << exchanged;
        // In the second round the exchange has swapped the contents behind the names, so plan.jww
        // is expected to hold the capital text and PLAN.jww the small one.
        EXPECT_EQ(win32test::ReadBytes(folder + "/plan.jww"), exchanged ? capital : small) << exchanged;
        EXPECT_EQ(win32test::ReadBytes(folder + "/PLAN.jww"), exchanged ? small : capital) << exchanged;
    }
}

TEST_F(FileHandles, ReadFileReadsToTheEndAndGetFileSizeTellsTheSize) {
    // The literal is split after \xFF because "d" and "a" are hex digits and would be read as part
    // of the escape. The length 9 counts 5 bytes with the NUL and the 4 of "data".
    const std::string content(
        "JW\0\x01\xFF"
        "data",
        9);
    win32test::WriteBytes(scratch / "a.bin", content);
    const HANDLE file = Open("D:\\a.bin", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Set to 99 to show that the call writes the high half of the size, which is 0 for a file this
    // small.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 9u);
    EXPECT_EQ(high, 0u);
    char buffer[16] = {};
    DWORD read = 99;
    ASSERT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 4u);
    // Asks for 12 bytes when 5 of the 9 are left: a short read is a success that tells its count.
    ASSERT_TRUE(ReadFile(file, buffer + 4, sizeof buffer - 4, &read, nullptr));  // fewer at the end
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(std::string(buffer, 9), content);
    // At the end of the file ReadFile still returns TRUE, with a count of 0. A caller's read loop
    // has to stop on the count, since the return value does not tell the end.
    ASSERT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_FALSE(WriteFile(file, "x", 1, nullptr, nullptr));  // opened for reading
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    const HANDLE writer = Open("D:\\a.bin", GENERIC_WRITE, OPEN_EXISTING);
    EXPECT_FALSE(ReadFile(writer, buffer, 1, &read, nullptr));  // opened for writing
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(writer));
}

TEST_F(FileHandles, DispositionsAndFailures) {
    win32test::WriteBytes(scratch / "old.txt", "old");
    win32test::WriteBytes(scratch / "ro.txt", "ro");
    // Without write permission CREATE_ALWAYS must be refused while opening for reading still
    // works; both rows are in the table below.
    chmod((scratch / "ro.txt").c_str(), 0444);
    std::filesystem::create_directories(scratch / "dir");
    struct Case {
        const char* name;
        DWORD access;
        DWORD disposition;
        DWORD error;  // 0: opens
    };
    // The rows run in order in one folder. A missing file gives ERROR_FILE_NOT_FOUND, but a
    // missing folder on the way to it gives ERROR_PATH_NOT_FOUND. The disposition 0 is none of the
    // defined ones and fails as a bad parameter even though old.txt exists.
    const Case cases[] = {
        {"D:\\old.txt", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {"D:\\new.txt", GENERIC_WRITE, CREATE_NEW, 0},
        {"D:\\none.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"D:\\no\\dir.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"D:\\ro.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"D:\\ro.txt", GENERIC_READ, OPEN_EXISTING, 0},
        {"D:\\dir", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"D:\\old.txt", GENERIC_WRITE, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // A value that no row expects: a failing open has to replace it with its own code, and a
        // successful one has to reset it to ERROR_SUCCESS.
        SetLastError(12345);
        const HANDLE file = Open(c.name, c.access, c.disposition);
        if (c.error) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        } else {
            EXPECT_NE(file, INVALID_HANDLE_VALUE) << c.name;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << c.name;
            EXPECT_TRUE(CloseHandle(file)) << c.name;
        }
    }
    // The refused opens must not have truncated anything on the way, so both files still hold
    // their first contents.
    EXPECT_EQ(win32test::ReadBytes(scratch / "old.txt"), "old");
    EXPECT_EQ(win32test::ReadBytes(scratch / "ro.txt"), "ro");

    const HANDLE reading = Open("D:\\old.txt", GENERIC_READ, OPEN_EXISTING);
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reading, "x", 1, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(reading));
    chmod((scratch / "ro.txt").c_str(), 0644);
}

// An installer held for reading and shared for reading only: another reader may open it, nothing
// may write, truncate, delete, rename or replace it until the handle is closed.
TEST_F(FileHandles, ShareModeRefusesWhatTheHandleDoesNotShare) {
    win32test::WriteBytes(scratch / "held.exe", "MZ checked");
    win32test::WriteBytes(scratch / "other.exe", "MZ other");
    const HANDLE held = CreateFileA("D:\\held.exe", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Opens the held file under another spelling, HELD.exe, so the refusal has to follow the file
    // and not the text of its name. A handle that does open is closed at once, or it would stand
    // in the way of the rows after it.
    auto open = [](DWORD access, DWORD share, DWORD disposition) {
        const HANDLE file =
            CreateFileA("D:\\HELD.exe", access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return FALSE;
        CloseHandle(file);
        return TRUE;
    };
    // Sharing is checked both ways: the new open's access against what the held handle shares, and
    // the held handle's access against what the new open shares. The second row asks only to read,
    // which is shared, but offers only FILE_SHARE_WRITE while the held handle reads, so it is
    // refused.
    const struct {
        const char* what;
        std::function<BOOL()> call;
        bool allowed;
    } cases[] = {
        {"another reader sharing reading", [&] { return open(GENERIC_READ, all, OPEN_EXISTING); }, true},
        {"a reader that refuses readers", [&] { return open(GENERIC_READ, FILE_SHARE_WRITE, OPEN_EXISTING); }, false},
        {"a writer", [&] { return open(GENERIC_WRITE, all, OPEN_EXISTING); }, false},
        {"a truncating create", [&] { return open(GENERIC_WRITE, all, CREATE_ALWAYS); }, false},
        {"a delete", [] { return DeleteFileA("D:\\held.exe"); }, false},
        {"a rename away", [] { return MoveFileA("D:\\held.exe", "D:\\moved.exe"); }, false},
        {"a rename over it", [] { return MoveFileExA("D:\\other.exe", "D:\\held.exe", MOVEFILE_REPLACE_EXISTING); },
         false},
        {"a copy over it", [] { return CopyFileA("D:\\other.exe", "D:\\held.exe", FALSE); }, false},
        {"an ini write over it", [] { return WritePrivateProfileStringA("a", "b", "c", "D:\\held.exe"); }, false},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        // A BOOL may be any nonzero value for success, so it is compared with FALSE before it is
        // matched with the bool.
        EXPECT_EQ(c.allowed, c.call() != FALSE) << c.what;
        if (!c.allowed) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION)) << c.what;
        }
    }
    // The refused calls must leave the target whole and also the source: the rename over held.exe
    // must not have taken other.exe away.
    EXPECT_EQ(win32test::ReadBytes(scratch / "held.exe"), "MZ checked");
    EXPECT_EQ(win32test::ReadBytes(scratch / "other.exe"), "MZ other");
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_TRUE(DeleteFileA("D:\\held.exe")) << "free once the handle is closed";
}

TEST_F(FileHandles, ShareModesOfWritersAndDeleters) {
    const HANDLE writer = Open("D:\\new.bin", GENERIC_WRITE, CREATE_ALWAYS);  // shares nothing
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // This reader is willing to share reading and writing, but the writer's own share mode is 0,
    // and that alone refuses it.
    EXPECT_EQ(CreateFileA("D:\\new.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(CloseHandle(writer));

    win32test::WriteBytes(scratch / "shared.txt", "x");
    // FILE_SHARE_DELETE is what makes the difference to the held installer above: the delete
    // succeeds while the handle is open, and the handle can still be closed afterwards.
    const HANDLE sharing = CreateFileA("D:\\shared.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(sharing, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(DeleteFileA("D:\\shared.txt")) << "a handle that shares deleting lets it go";
    EXPECT_TRUE(CloseHandle(sharing));
}

}  // namespace

// A pipe (FIFO) under a file's name, opened for reading: the open never waits for a writer (the
// old open waited for good), and the pipe, which no Windows path names, is refused; a device is
// opened and read as the caller reads it, and a file as ever. The pipe's other end is opened
// after the verdict, so that an open that waits ends.
TEST_F(FileHandles, AnOpenForReadingNeverWaitsOnAPipe) {
    const std::string pipe = scratch / "pipe.bin";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The main thread polls this flag while the reader runs. The handle and the error need no such
    // care, as they are read only after the join.
    std::atomic<bool> over{false};
    HANDLE opened = nullptr;
    DWORD error = 0;
    std::thread reader([&] {
        opened = Open("D:\\pipe.bin", GENERIC_READ, OPEN_EXISTING);
        // Read on the reader's own thread, since the last error belongs to the thread that made
        // the call and the main thread would not see it.
        error = GetLastError();
        over = true;
    });
    // Gives the open up to 60 seconds (steps of 10 ms up to 60000) and leaves as soon as it has
    // returned, so only a waiting open costs the full time.
    for (int waited = 0; !over && waited < 60000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before the loop below opens the other end, which would let a waiting open return and
    // hide that it had waited.
    const bool waitedForAWriter = !over;
    while (!over) {
        // With O_NONBLOCK this open fails at once when nobody has the pipe open for reading, and
        // it releases a reader that is waiting in its own open. It is tried until the reader is
        // over, as otherwise the join could hang.
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_FALSE(waitedForAWriter);
    EXPECT_EQ(opened, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, DWORD(ERROR_ACCESS_DENIED));
    if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);

    const HANDLE zero = CreateFileA("/dev/zero", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(zero, INVALID_HANDLE_VALUE);
    // Filled with ones so that the four zero bytes checked below must have come from the device.
    char bytes[4] = {1, 1, 1, 1};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(zero, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
    EXPECT_TRUE(CloseHandle(zero));
}
