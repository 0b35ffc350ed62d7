#pragma once

// What the Windows sources of the platform layer share: a typed name made
// the wide name of the Win32 calls, the identity of an open handle, and a
// name opened only to ask about it. Included by *_windows.cpp files alone.

#include <windows.h>

#include <string>

#include "platform/common/file_identity.h"

namespace v2to3::platform {

// The name as the narrow calls of the C library would take it (the ANSI or
// OEM code page the file calls use); empty when it cannot be converted.
std::wstring wide_name(const char* path);

// The volume and file index of the open handle; all zero when the system
// cannot tell.
FileIdentity identity_of_handle(HANDLE handle);

// Opens path for nothing more than asking about it (a folder too); links
// are followed. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE open_for_questions(const char* path);

}  // namespace v2to3::platform
