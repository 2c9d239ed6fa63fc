// The registry of kernel handles and CloseHandle: a handle is valid from its creation to its
// CloseHandle, and closing an unknown or closed handle fails instead of touching memory.
#include "sys_handles.h"

#include "sys_internal.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<HANDLE, std::unique_ptr<win32sys::KernelObject>> objects;
};

// Never destroyed, so that handles can still be closed by code running at exit.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

namespace win32sys {

HANDLE AddHandle(std::unique_ptr<KernelObject> object) {
    HandleTable& t = Table();
    std::lock_guard lock(t.mutex);
    HANDLE handle = object.get();
    t.objects[handle] = std::move(object);
    return handle;
}

KernelObject* FindKernelObject(HANDLE handle) {
    HandleTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second.get();
}

}  // namespace win32sys

BOOL WINAPI CloseHandle(HANDLE object) {
    std::unique_ptr<win32sys::KernelObject> closing;
    {
        HandleTable& t = Table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(object);
        if (it == t.objects.end()) return win32sys::Fail(ERROR_INVALID_HANDLE);
        closing = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;  // the object is released as `closing` goes
}
