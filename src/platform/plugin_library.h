#pragma once

// A shared library opened at run time (a plugin), and where this program's
// own executable lies, to find plugins beside it. The library stays loaded
// until the process ends: the libraries it brings (GDAL's) keep state that
// an unload would tear down under their own exit handlers.

#include <optional>
#include <string>

// The folder of the running executable, as the kernel names it
// (/proc/self/exe, links resolved); empty when the kernel does not say.
std::string executable_folder();

// True when path names a regular file.
bool plugin_file_exists(const std::string& path);

class PluginLibrary {
 public:
  // Loads the library at path, with every symbol bound now and none made
  // visible to other libraries; none, with the loader's reason, when it
  // cannot be loaded.
  static std::optional<PluginLibrary> open(const std::string& path, std::string& reason);

  // The address of the symbol name, or null when the library has none.
  void* symbol(const char* name) const;

 private:
  explicit PluginLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};
