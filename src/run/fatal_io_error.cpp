#include "run/fatal_io_error.h"

#include "platform/common/console.h"
#include "run/exit_status.h"
#include "run/run_end.h"

namespace v2to3::run {

void fatal_io_error(const char* name, std::int16_t code) {
  // The name is printed as text, never as a format, and whole whatever its
  // length.
  take_staging_folder();
  platform::console_printf("\n*** %d Read/Write Error on file: ", code);
  platform::console_print(name);
  platform::console_print(" ***");
  end_run(kExitFailure);
}

}  // namespace v2to3::run
