#include "platform/common/folder_lock.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

namespace v2to3::platform {

// On Windows the folder is held through a named mutex whose name is made
// from the current directory's final path (links and letter case resolved
// by the system), so that every run in that folder, from any console of
// this machine, asks for the same one. The system gives it up when the
// holder ends, however it ends; the next run then finds it abandoned,
// which is as good as given up.

namespace {

HANDLE g_folder_mutex = nullptr;  // held while the lock is held

// Longest path kept whole in the name; a longer one is named by its hash,
// as a mutex name has at most MAX_PATH characters.
constexpr std::size_t kLongestNamedPath = 200;

std::wstring final_path_of_current_folder() {
  const HANDLE folder = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED);
  if (length >= path.size()) {
    path.assign(length + 1, L'\0');
    length = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED);
  }
  CloseHandle(folder);
  if (length == 0 || length >= path.size()) {
    return {};
  }
  path.resize(length);
  return path;
}

// "\" is the one character a mutex name may not hold (beyond its prefix).
std::wstring mutex_name_of(std::wstring path) {
  CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  std::replace(path.begin(), path.end(), L'\\', L'/');
  if (path.size() > kLongestNamedPath) {
    const std::uint64_t hash =  // FNV-1a
        std::accumulate(path.begin(), path.end(), std::uint64_t{14695981039346656037ULL},
                        [](std::uint64_t h, wchar_t c) {
                          return (h ^ static_cast<std::uint16_t>(c)) * 1099511628211ULL;
                        });
    path = std::to_wstring(hash);
  }
  return L"Global\\v2to3-folder:" + path;
}

bool acquired(DWORD wait) {
  return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

}  // namespace

FolderLock lock_current_folder(void (*before_waiting)()) {
  if (g_folder_mutex != nullptr) {
    return FolderLock::kHeld;
  }
  const std::wstring path = final_path_of_current_folder();
  if (path.empty()) {
    return FolderLock::kRefused;
  }
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name_of(path).c_str());
  if (mutex == nullptr) {
    return FolderLock::kRefused;
  }
  DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait == WAIT_TIMEOUT) {
    before_waiting();
    wait = WaitForSingleObject(mutex, INFINITE);
  }
  if (!acquired(wait)) {
    CloseHandle(mutex);
    return FolderLock::kRefused;
  }
  g_folder_mutex = mutex;
  return FolderLock::kHeld;
}

void reset_folder_lock() {
  if (g_folder_mutex != nullptr) {
    ReleaseMutex(g_folder_mutex);
    CloseHandle(g_folder_mutex);
  }
  g_folder_mutex = nullptr;
}

}  // namespace v2to3::platform
