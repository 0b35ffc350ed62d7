// stinfo: the street file inspector. Everything it does is in
// src/inspector/; this only hands it the command line and the streams.

#include <exception>
#include <iostream>
#include <new>

#include "inspector/command/stinfo_command.h"
#include "platform/publish/private_folder.h"

int main(int argc, char** argv) {
  // A write past the file size limit fails (EFBIG) and is reported, rather
  // than killing the process; a signal that ends a run removes its
  // unfinished outputs.
  v2to3::platform::arm_output_signals();
  try {
    const int status = stinfo::command::run_stinfo(argc, argv, std::cout, std::cerr);
    // A report that did not arrive (a full disk, a closed pipe) is no
    // report: say so rather than end as if all went well.
    if (!std::cout.flush()) {
      std::cerr << "stinfo: standard output: cannot write\n";
      return stinfo::command::kStatusTrouble;
    }
    return status;
  } catch (const std::bad_alloc&) {
    std::cerr << "stinfo: not enough memory for this input\n";
  } catch (const std::exception& e) {
    std::cerr << "stinfo: " << e.what() << '\n';
  }
  return stinfo::command::kStatusTrouble;
}
