// The export of a build with GDAL, as stinfo sees it: find the export
// module, load it (and GDAL with it) and hand it the content. The module
// is looked for beside the executable (the build tree) and where
// cmake --install puts it, relative to the executable's own location; never
// in a folder named by the environment or the current directory, so that
// nothing outside the installation decides what code runs.

#include <filesystem>
#include <string>
#include <vector>

#include "inspector/export_module.h"
#include "platform/plugin_library.h"

#ifndef V2TO3_EXPORT_MODULE_DIR
#error "V2TO3_EXPORT_MODULE_DIR names the module's folder relative to the executable's"
#endif

namespace {

std::vector<std::string> module_candidates() {
  const std::string folder = executable_folder();
  if (folder.empty()) {
    return {};
  }
  const std::filesystem::path here(folder);
  return {(here / kExportModuleFile).string(),
          (here / V2TO3_EXPORT_MODULE_DIR / kExportModuleFile).lexically_normal().string()};
}

std::string installed_module() {
  for (const std::string& path : module_candidates()) {
    if (plugin_file_exists(path)) {
      return path;
    }
  }
  return {};
}

void append_message(void* context, const char* text) {
  *static_cast<std::string*>(context) += text;
}

}  // namespace

std::string export_help_note() {
  return installed_module().empty() ? std::string(" (needs the GDAL export module ") +
                                          kExportModuleFile + ", which is not installed)"
                                    : std::string();
}

bool export_streets(const StreetContent& content, const ExportRequest& request, std::ostream& err) {
  const std::string path = installed_module();
  const std::string prefix = "stinfo: " + request.output + ": ";
  if (path.empty()) {
    const std::vector<std::string> looked = module_candidates();
    err << prefix << "export needs the GDAL export module " << kExportModuleFile
        << ", which is not installed";
    if (!looked.empty()) {
      err << " (looked for " << looked[0] << " and " << looked[1] << ")";
    }
    err << '\n';
    return false;
  }
  std::string reason;
  const std::optional<PluginLibrary> module = PluginLibrary::open(path, reason);
  if (!module) {
    err << prefix << "cannot load the GDAL export module " << path << ": " << reason << '\n';
    return false;
  }
  const auto interface_entry =
      reinterpret_cast<ExportInterfaceEntry>(module->symbol(kExportInterfaceSymbol));
  const auto export_entry =
      reinterpret_cast<ExportStreetsEntry>(module->symbol(kExportStreetsSymbol));
  if (interface_entry == nullptr || export_entry == nullptr ||
      export_interface_text() != interface_entry()) {
    err << prefix << "the GDAL export module " << path
        << " is not from this build of stinfo; reinstall stinfo\n";
    return false;
  }
  std::string message;
  if (export_entry(&content, &request, append_message, &message) != 1) {
    err << message;
    return false;
  }
  return true;
}
