#include "control/fatal_io_error.h"

#include "platform/binary_file.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/process_end.h"
#include "reader/staging_file_name.h"

void fatal_io_error(const char* name, std::int16_t code) {
  // The name is printed as text, never as a format, and whole whatever its
  // length.
  console_printf("\n*** %d Read/Write Error on file: ", code);
  console_print(name);
  console_print(" ***");
  delete_file(kStagingFileName);
  end_process(kExitFailure);
}
