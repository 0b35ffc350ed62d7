#pragma once

// A failed step of the export in the helper: what failed in the user's
// terms, the errno value the system left (0 when it says nothing), and
// GDAL's own text.

#include <stdexcept>
#include <string>
#include <utility>

namespace stinfo::exports_gdal {

class ExportFailure : public std::runtime_error {
 public:
  explicit ExportFailure(const std::string& what, int error = 0, std::string gdal_text = {})
      : std::runtime_error(what), error_(error), gdal_text_(std::move(gdal_text)) {}
  int error() const { return error_; }
  const std::string& gdal_text() const { return gdal_text_; }

 private:
  int error_;
  std::string gdal_text_;
};

// Throws ExportFailure with what, errno and GDAL's last message, unless ok.
void gdal_check(bool ok, const std::string& what);

}  // namespace stinfo::exports_gdal
