#include "reader/street_file_reader.h"

#include "format/parameter_line.h"
#include "format/street_file_v2.h"
#include "format/street_file_v2_checks.h"
#include "platform/common/binary_file.h"
#include "platform/common/console.h"
#include "reader/address_staging.h"
#include "reader/street_tables.h"
#include "run/exit_status.h"
#include "run/fatal_io_error.h"
#include "run/run_end.h"
#include "run/run_names.h"
#include "text/text_utils.h"

namespace v2to3::reader {

namespace {

// Reads one 100-byte text block; answers the bytes that arrived. The text
// ends at the first zero byte among them, and never runs past 99 bytes.
// Bytes that do not arrive read as zeros.
std::size_t read_text_block(platform::BinaryFile* file, char (&text)[format::kTextBlockSize]) {
  unsigned char block[format::kTextBlockSize] = {};
  const std::size_t arrived = read_items(file, block, 1, format::kTextBlockSize);
  format::decode_text_block(block, text);
  return arrived;
}

// A count field is read over the value it holds, so a file that ends inside
// the field changes only the byte that arrived, and the table read that
// follows reports the short file. A read that fails before the end of the
// file is reported with the table's code at once: the bytes behind the
// field would otherwise be read as the table.
void read_last_index(platform::BinaryFile* file, std::int16_t* last_index, std::int16_t code) {
  unsigned char raw[format::kCountFieldSize];
  format::encode_last_index(*last_index, raw);
  read_items(file, raw, format::kCountFieldSize, 1);
  if (had_read_error(file)) {
    run::fatal_io_error(run::g_run.input_file_name, code);
  }
  *last_index = format::decode_last_index(raw);
}

std::int16_t count_from(std::int16_t last_index) {
  return static_cast<std::int16_t>(last_index + 1);
}

// Loads count records straight into a table; a count outside the table's
// capacity is refused like a short read.
void read_table(platform::BinaryFile* file, void* table, std::size_t record_size,
                std::int16_t count, std::size_t capacity, std::int16_t code) {
  if (!format::count_fits_capacity(count, capacity)) {
    run::fatal_io_error(run::g_run.input_file_name, code);
  }
  if (count == 0) {
    return;
  }
  const auto wanted = static_cast<std::size_t>(count);
  if (read_items(file, table, record_size, wanted) != wanted) {
    run::fatal_io_error(run::g_run.input_file_name, code);
  }
}

[[noreturn]] void refuse_file() {
  run::end_run_saying("\nbye!", run::kExitFailure);
}

void validate_header() {
  const format::V2HeaderCheck check = format::check_v2_header(g_street.header_text);
  if (check.verdict == format::V2HeaderVerdict::kNotStreetFile) {
    run::take_staging_folder();
    platform::console_print("\nThe input file is not a valid street file.");
    refuse_file();
  }
  if (check.verdict == format::V2HeaderVerdict::kOtherVersion) {
    run::take_staging_folder();
    platform::console_print("\nThe input file is not a version 1.0 or 2.0 file.");
    platform::console_print("\n|");
    platform::console_print(check.version_word);
    platform::console_print("|");
    refuse_file();
  }
}

void read_parameter_line(platform::BinaryFile* file) {
  char text[format::kTextBlockSize];
  if (read_text_block(file, text) < format::kTextBlockSize) {
    fatal_io_error(run::g_run.input_file_name, run::kReadParameterBlock);
  }
  const format::ParameterLine line = format::scan_parameter_line(text);
  if (!is_complete_parameter_line(line)) {
    fatal_io_error(run::g_run.input_file_name, run::kScanParameters);
  }
  g_street.P1 = line.P1;
}

}  // namespace

std::int16_t read_v2_street_file() {
  const char* input = run::g_run.input_file_name;
  platform::BinaryFile* file = open_binary_file(input, platform::FileMode::kRead);
  if (file == nullptr) {
    fatal_io_error(input, run::kOpenInput);
  }

  if (read_text_block(file, g_street.header_text) < format::kTextBlockSize) {
    fatal_io_error(input, run::kReadHeaderBlock);
  }
  platform::console_print("\n");
  platform::console_print(g_street.header_text);
  validate_header();

  read_last_index(file, &g_street.segment_last_index, run::kReadSegments);
  const std::int16_t segments = count_from(g_street.segment_last_index);
  platform::console_printf("\nStreet segments: %d", segments);
  read_table(file, g_street.segments, format::kSegmentRecordV2Size, segments,
             format::kSegmentCapacity, run::kReadSegments);

  read_last_index(file, &g_street.name_last_index, run::kReadNames);
  const std::int16_t names = count_from(g_street.name_last_index);
  platform::console_printf("\nUnique street names: %d", names);
  read_table(file, g_street.names, format::kNameRecordSize, names, format::kNameCapacity,
             run::kReadNames);

  // The title is shown as it stands, carriage return and all, before it is
  // cut and before a short block is reported.
  const std::size_t title_bytes = read_text_block(file, g_street.map_title);
  platform::console_print("\nMap title: ");
  platform::console_print(g_street.map_title);
  text::replace_char(g_street.map_title, '\r', '\0');
  if (title_bytes < format::kTextBlockSize) {
    fatal_io_error(input, run::kReadTitleBlock);
  }

  read_parameter_line(file);
  g_street.address_start = static_cast<std::int32_t>(tell_position(file));
  close_binary_file(file);

  // The folder is taken before the line, so that a run that has to wait
  // says so before it, and the staging failure message still continues
  // the line it belongs to.
  run::take_staging_folder();
  platform::console_print_progress("\nCreating a temporary file...");
  run::remove_staging_file();
  if (stage_address_records(input, g_street.address_start, run::kStagingFileName) == 0) {
    platform::console_print("Can't create street temporary file or not enough disk space.");
    return 0;
  }
  return 1;
}

}  // namespace v2to3::reader
