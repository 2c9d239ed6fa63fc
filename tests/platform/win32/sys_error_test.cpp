// The last error belongs to its thread, and system texts come in Shift-JIS for the codes this
// layer reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(LastError, BelongsToTheCallingThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at 1 so that the 0 expected below can only have been stored by the other thread,
    // whose own last error begins at ERROR_SUCCESS.
    DWORD seenByOther = 1;
    std::thread([&seenByOther] {
        seenByOther = GetLastError();
        SetLastError(ERROR_FILE_NOT_FOUND);
    }).join();
    EXPECT_EQ(seenByOther, DWORD(ERROR_SUCCESS));
    // The other thread set ERROR_FILE_NOT_FOUND before it was joined, and that value must not show
    // here.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST(LastError, SystemTextsFromFormatMessage) {
    char buffer[256];
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof buffer, nullptr);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(Win32SjisToUtf8(std::string(buffer, n)), "指定されたファイルが見つかりません。\r\n");

    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 999999, 0, buffer, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
    SetLastError(0);
    // The text read above takes 38 bytes in Shift-JIS (18 characters of two bytes, then CR and
    // LF), so 8 bytes cannot hold it and the call returns 0.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
