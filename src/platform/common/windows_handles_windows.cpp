/*
 * Turns narrow path names into wide ones and asks Win32 about files through handles.
 * open_for_questions sends its path through wide_name first; the handle it returns suits
 * identity_of_handle and is the caller's to close.
 */
#include "platform/common/windows_handles.h"

namespace v2to3::platform {

std::wstring wide_name(const char* path) {
  const UINT code_page = AreFileApisANSI() != 0 ? CP_ACP : CP_OEMCP;
  // Length -1 counts the terminator too: "ab" gives 3 in a single-byte code page, and an empty
  // path gives 1, so 0 can only mean failure.
  const int length = MultiByteToWideChar(code_page, 0, path, -1, nullptr, 0);
  if (length <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(code_page, 0, path, -1, wide.data(), length) != length) {
    return {};
  }
  wide.pop_back();  // the terminator, which the string keeps apart
  return wide;
}

FileIdentity identity_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) {
    return FileIdentity{};
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

HANDLE open_for_questions(const char* path) {
  const std::wstring name = wide_name(path);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_NAME);  // no wide spelling: no such file either
    return INVALID_HANDLE_VALUE;
  }
  // Access 0 asks for neither reading nor writing; without FILE_FLAG_BACKUP_SEMANTICS a folder
  // would not open.
  return CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace v2to3::platform
