#include "platform/process_end.h"

#include <cstdlib>

#include "platform/binary_file.h"
#include "platform/console.h"

void end_process(int status) {
  close_all_binary_files();
  console_flush();
#ifdef V2TO3_TEST_BUILD
  throw ProcessEnd{status};
#else
  std::exit(status);
#endif
}
