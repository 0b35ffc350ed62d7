#pragma once

// Puts the process-wide state of the conversion code (its test build) back
// to what a new process starts with, so that one process can run many
// conversions: the tests and the fuzzer.

#include <cstring>

#include "control/run_names.h"
#include "platform/binary_file.h"
#include "platform/disk_space.h"
#include "platform/fault_plan.h"
#include "reader/address_staging.h"
#include "reader/street_tables.h"
#include "writers/address_file_writer.h"
#include "writers/segment_file_writer.h"

inline void reset_conversion_state() {
  close_all_binary_files();
  clear_fault_plan();
  set_disk_space_override(DiskSpaceOverride{});
  g_run = RunNames{};
  set_header_texts();
  g_street = StreetTables{};
  g_current_address = AddressRecordV2{};
  g_staging_read = nullptr;
  g_st1_header = St1Header{};
  std::memset(g_address_record, 0, sizeof g_address_record);
}
