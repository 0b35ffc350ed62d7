// Fuzzes a whole conversion: the input bytes are the old street file, read
// and written out as the three new files in a scratch folder. The process
// end throws (the hook the tests' reset installs), so the refusals and the
// fatal report return here instead of ending the fuzzer.
//
// Beyond the sanitizers, a conversion that completes is checked against
// the sizes its tables fix, and stinfo's loader must refuse the same bytes
// exactly when the reader does.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <span>

#include "inspector/load/old_file_loader.h"
#include "platform/common/process_end.h"
#include "reader/street_file_reader.h"
#include "reader/street_tables.h"
#include "run/run_names.h"
#include "support/reset_state.h"
#include "writers/address_file_writer.h"
#include "writers/name_file_writer.h"
#include "writers/segment_file_writer.h"

namespace {

long file_size(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

void require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

void write_input(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen("in.st", "wb");
  require(f != nullptr);
  require(size == 0 || std::fwrite(data, 1, size, f) == size);
  require(std::fclose(f) == 0);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  char dir[] = "/tmp/v2to3-fuzz-XXXXXX";
  require(::mkdtemp(dir) != nullptr);
  require(::chdir(dir) == 0);
  // The conversion talks to standard output; libFuzzer reports on standard
  // error.
  require(std::freopen("/dev/null", "w", stdout) != nullptr);
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_conversion_state();
  write_input(data, size);
  std::strcpy(v2to3::run::g_run.input_file_name, "in.st");
  std::strcpy(v2to3::run::g_run.output_base_name, "out");
  bool read = false;
  bool complete = false;
  try {
    v2to3::reader::read_v2_street_file();
    read = true;
    v2to3::writers::write_segment_file();
    v2to3::writers::write_address_file();
    v2to3::writers::write_name_file();
    complete = true;
  } catch (const ProcessEnd& end) {
    require(end.status == 1);
  }
  // stinfo calls refused exactly the files the reader refuses.
  require(stinfo::load::load_old_street_file(std::span(data, size), "in.st").refused == !read);
  if (complete) {
    const long segments = v2to3::reader::g_street.segment_last_index + 1L;
    const long names = v2to3::reader::g_street.name_last_index + 1L;
    require(segments >= 0 && segments <= 4001 && names >= 0 && names <= 1501);
    require(file_size("out.st1") == 300 + 14 * segments);
    require(file_size("out.st3") == 300 + 30 * names);
    const long addresses = file_size("out.st2");
    require(addresses >= 300 && addresses <= 300 + 34 * segments && (addresses - 300) % 34 == 0);
  }
  for (const char* name : {"in.st", "out.st1", "out.st2", "out.st3", "v2to3.tmp"}) {
    ::unlink(name);
  }
  return 0;
}
