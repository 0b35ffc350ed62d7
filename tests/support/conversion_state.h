#pragma once

// In-process runs of the conversion code: the process-wide
// state back to what a new process starts with, and one phase run with its
// console output captured and the process end caught.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/common/binary_file.h"
#include "platform/common/console.h"
#include "platform/common/disk_space.h"
#include "platform/common/process_end.h"
#include "reader/address_staging.h"
#include "reader/street_tables.h"
#include "run/run_names.h"
#include "support/fault_plan.h"
#include "support/reset_state.h"
#include "support/scratch_dir.h"

struct PhaseOutcome {
  std::string out;
  bool ended = false;  // the process end was reached
  int status = -1;     // its status, when it was
};

inline PhaseOutcome run_phase(const std::function<void()>& phase) {
  PhaseOutcome outcome;
  v2to3::platform::console_flush();
  ::testing::internal::CaptureStdout();
  try {
    phase();
  } catch (const ProcessEnd& end) {
    outcome.ended = true;
    outcome.status = end.status;
  }
  v2to3::platform::console_flush();
  outcome.out = ::testing::internal::GetCapturedStdout();
  return outcome;
}

// A test in its own scratch folder with the state of a new process.
class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.enter();
    reset_conversion_state();
  }
  void TearDown() override { reset_conversion_state(); }

  void set_names(const char* input, const char* output) {
    std::strcpy(v2to3::run::g_run.input_file_name, input);
    std::strcpy(v2to3::run::g_run.output_base_name, output);
  }

  ScratchDir dir_;
};
