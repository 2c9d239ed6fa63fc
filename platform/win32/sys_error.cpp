// The calling thread's last error, errno translation, the system message texts of the error
// codes this substitute reports (FormatMessageA from the system), and the debug output.
#include "sys_internal.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// Keeps the process's error state in three stores of different reach: a last error per thread, a
// mutex-guarded list of file failures and an atomic pointer to the debug sink. Errors raised
// through errno pass through ErrorFromErrno into Fail, which sets the calling thread's value for
// GetLastError to return. Noted file failures take a separate path and leave the last error alone.
// FormatMessageA looks its texts up in a fixed table and reports its own failures through Fail as
// well.
thread_local DWORD lastError = ERROR_SUCCESS;

// Process-wide: the host that asks may run on another thread than the write that failed.
std::mutex fileFailureMutex;
std::vector<Win32FileFailure> fileFailures;
// Once this many are held, later failures are dropped until Win32TakeFileFailures empties the
// list, so the earliest ones are those kept.
constexpr size_t kKeptFileFailures = 16;

std::atomic<void (*)(std::string_view)> debugOutput{nullptr};  // null: standard error

struct SystemMessage {
    DWORD code;
    const char* text;  // UTF-8 here, handed out in Shift-JIS
};

// Searched from the top by FindSystemMessage. A code without a row here makes FormatMessageA fail
// with ERROR_MR_MID_NOT_FOUND.
constexpr SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, "この操作を正しく終了しました。"},
    {ERROR_INVALID_FUNCTION, "ファンクションが間違っています。"},
    {ERROR_FILE_NOT_FOUND, "指定されたファイルが見つかりません。"},
    {ERROR_PATH_NOT_FOUND, "指定されたパスが見つかりません。"},
    {ERROR_TOO_MANY_OPEN_FILES, "システムはファイルを開くことができません。"},
    {ERROR_ACCESS_DENIED, "アクセスが拒否されました。"},
    {ERROR_INVALID_HANDLE, "ハンドルが無効です。"},
    {ERROR_NOT_ENOUGH_MEMORY, "このコマンドを実行するのに十分な記憶域がありません。"},
    {ERROR_WRITE_PROTECT, "メディアは書き込み禁止になっています。"},
    {ERROR_SHARING_VIOLATION, "プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
    {ERROR_NOT_SUPPORTED, "この要求はサポートされていません。"},
    {ERROR_FILE_EXISTS, "ファイルが存在します。"},
    {ERROR_INVALID_PARAMETER, "パラメーターが間違っています。"},
    {ERROR_DISK_FULL, "ディスクに十分な空き領域がありません。"},
    {ERROR_INSUFFICIENT_BUFFER, "システム コールに渡されるデータ領域が小さすぎます。"},
    {ERROR_INVALID_NAME, "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
    {ERROR_MOD_NOT_FOUND, "指定されたモジュールが見つかりません。"},
    {ERROR_PROC_NOT_FOUND, "指定されたプロシージャが見つかりません。"},
    {ERROR_DIR_NOT_EMPTY, "ディレクトリが空ではありません。"},
    {ERROR_ALREADY_EXISTS, "既に存在するファイルを作成することはできません。"},
    {ERROR_BAD_EXE_FORMAT, "有効なアプリケーションではありません。"},
    {ERROR_FILENAME_EXCED_RANGE, "ファイル名または拡張子が長すぎます。"},
    {ERROR_DIRECTORY, "ディレクトリ名が無効です。"},
    {ERROR_CANT_RESOLVE_FILENAME, "ファイル名をシステムで解決できません。"},
};

const char* FindSystemMessage(DWORD code) {
    for (const SystemMessage& m : kSystemMessages) {
        if (m.code == code) return m.text;
    }
    return nullptr;
}

}  // namespace

namespace win32sys {

// Several errno values share one code, so a caller that must tell them apart, or wants another
// code, tests errno first: CreateFileA turns EEXIST into ERROR_FILE_EXISTS before it gets here.
DWORD ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        // An errno not listed, such as EIO, still gives a nonzero code, so a failure does not read
        // as success.
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Returns FALSE so that a caller can record the error and leave in one statement; in
// FormatMessageA the same value is the zero length that means failure.
BOOL Fail(DWORD error) {
    lastError = error;
    return FALSE;
}

// Call it right after the call that failed, since a library call in between may change errno.
BOOL FailFromErrno() { return Fail(ErrorFromErrno(errno)); }

}  // namespace win32sys

void Win32NoteFileFailure(DWORD error, std::string_view path) {
    std::lock_guard lock(fileFailureMutex);
    if (fileFailures.size() < kKeptFileFailures) fileFailures.push_back({error, std::string(path)});
}

std::vector<Win32FileFailure> Win32TakeFileFailures() {
    std::lock_guard lock(fileFailureMutex);
    // Taking the list and leaving it empty happen under one lock, so a failure noted meanwhile is
    // neither lost nor handed out twice.
    return std::exchange(fileFailures, {});
}

DWORD WINAPI GetLastError() { return lastError; }

void WINAPI SetLastError(DWORD errorCode) { lastError = errorCode; }

void Win32SetDebugOutput(void (*sink)(std::string_view utf8)) { debugOutput = sink; }

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) return;
    const std::string utf8 = Win32SjisToUtf8(text);
    // Loaded once, so a sink reset to null by another thread after the test cannot be what is
    // called.
    if (const auto sink = debugOutput.load()) {
        sink(utf8);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPSTR buffer,
                            DWORD size, void* /*arguments*/) {
    const char* text = (flags & FORMAT_MESSAGE_FROM_SYSTEM) ? FindSystemMessage(messageId) : nullptr;
    if (!text) return win32sys::Fail(ERROR_MR_MID_NOT_FOUND);
    if (!buffer) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    // System texts end with a line break, as on Windows.
    const std::string sjis = Win32Utf8ToSjis(text) + "\r\n";
    // The size must also hold the terminating null: the text for ERROR_INVALID_HANDLE is 20 bytes
    // in Shift-JIS, 22 with the line break, so 23 are needed and 22 is returned.
    if (sjis.size() + 1 > size) return win32sys::Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, sjis.c_str(), sjis.size() + 1);
    return static_cast<DWORD>(sjis.size());
}
