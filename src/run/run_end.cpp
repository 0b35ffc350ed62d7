#include "run/run_end.h"

#include "platform/binary_file.h"
#include "platform/process_end.h"

void remove_staging_file() {
  delete_file(kStagingFileName);
}

void end_run(int status) {
  remove_staging_file();
  end_process(status);
}
