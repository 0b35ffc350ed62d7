/*
 * Finds the program's own folder, checks for a plugin file and loads it with dlopen; symbols are
 * then looked up through the handle the object holds. Nothing here calls dlclose, so copies of the
 * object can share one handle.
 */
#include "platform/plugin_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

std::string executable_folder() {
  std::array<char, 4096> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long target without saying so, hence a full buffer counts as failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    return {};
  }
  const std::string exe(path.data(), static_cast<std::size_t>(length));
  const std::size_t slash = exe.rfind('/');
  // /usr/bin/tool gives /usr/bin, and /tool gives / rather than an empty string.
  return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

bool plugin_file_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& reason) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    reason = why != nullptr ? why : "the loader gives no reason";
    return std::nullopt;
  }
  return PluginLibrary(handle);
}

void* PluginLibrary::symbol(const char* name) const {
  return ::dlsym(handle_, name);
}
