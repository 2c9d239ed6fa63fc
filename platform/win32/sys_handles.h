// Kernel handles that CloseHandle closes (open files, started processes): a registry of objects,
// each released by its destructor.
#pragma once

#include "win32/wintypes.h"

#include <memory>

namespace win32sys {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Takes the object and gives out its handle.
HANDLE AddHandle(std::unique_ptr<KernelObject> object);

// The object of a handle if it is open and of type T, else null.
template <class T>
T* FindHandle(HANDLE handle);

KernelObject* FindKernelObject(HANDLE handle);

template <class T>
T* FindHandle(HANDLE handle) {
    return dynamic_cast<T*>(FindKernelObject(handle));
}

}  // namespace win32sys
