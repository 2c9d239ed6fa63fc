// Security descriptors from their string form, for the folders a program keeps to itself.
#pragma once

#include <windows.h>

#define SDDL_REVISION_1 1

// Reads a descriptor string into a descriptor that LocalFree frees. Modelled as the permissions
// of a new folder: a protected DACL ("D:P") of access-allowed ACEs ("A") with full or generic
// rights (FA, GA, or GR for reading) for the owner (OW), for SYSTEM (SY) and the administrators
// (BA), who need no bits here, and for everyone (WD). Any other form fails with
// ERROR_INVALID_PARAMETER. `size` (may be null) gets the descriptor's size.
BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR stringDescriptor, DWORD revision,
                                                                 PSECURITY_DESCRIPTOR* descriptor, PULONG size);
