/*
 * Runs one street file conversion as a console dialogue that ends the process itself, with status
 * 0 or 1. run_conversion fills the input and output names in the shared run::g_run, reducing each
 * typed line to a base name through read_name, and refuses names that are too long, a missing
 * input and an output that would fall on the input. Only then does it call run_phases, where the
 * reader goes first and the three writers follow. The outcome of reading and of the address file
 * is kept until the end, where it picks the closing message and the status.
 */
#include "control/conversion_driver.h"

#include <cstring>
#include <initializer_list>

#include "platform/common/console.h"
#include "platform/common/file_names.h"
#include "platform/common/interrupt_cleanup.h"
#include "platform/common/path_separator.h"
#include "reader/street_file_reader.h"
#include "run/exit_status.h"
#include "run/run_end.h"
#include "run/run_names.h"
#include "text/text_utils.h"
#include "writers/address_file_writer.h"
#include "writers/name_file_writer.h"
#include "writers/segment_file_writer.h"

namespace v2to3::control {

namespace {

// One print per text, in this order.
constexpr const char* kBanner[] = {
    "\n--- Version 2.0 to 3.0 Street Translator ---",
    "  \n    (V1.0)",
    "\n\n    Converts an old single-file street database into the new",
    "\n    three-file layout: segments (.ST1), addresses (.ST2), names (.ST3).",
    "\n    Free software under the MIT licence; see the LICENSE file.",
    "\n    Please report problems in the project's issue tracker,",
    "\n    with the program's output and, if you can, the street file.",
    "\n\nThis program will convert a street file compatible with ",
    "\nToremo Engineering mapping software from an old version",
    "\n2.0 format into a new street file version 3.0.",
    "\nRefer to your manual for details.",
    "\n\nNote: All version 2.0 street addresses found will be assigned to",
    "\nthe LEFT side of the street. The other side of the street will be",
    "\ngiven the same address + 1. Check each street and edit as needed.",
    "\n\nInput street filename: ",
    "\nExtension .ST will be added automatically.\n ",
};

// One less than the field, so that the longest accepted line still leaves room for its terminating
// zero.
constexpr std::size_t kMaxLineLength = run::kNameFieldSize - 1;

[[noreturn]] void refuse_long_name() {
  run::take_staging_folder();
  platform::console_print("\nFile name too long.");
  run::end_run_saying("\nbye!", run::kExitFailure);
}

// Reads one typed name into field and cuts it before its extension.
void read_name(char* field) {
  // The length is tested before the cut, so an overlong line is refused even when the part before
  // its extension would have fitted.
  const platform::LineRead line = platform::console_read_line(field, run::kNameFieldSize);
  if (line.length > kMaxLineLength) {
    refuse_long_name();
  }
  cut_before_extension(field);
}

// The name as typed is tried first, so an exact match wins over a file that differs only in case.
// A match found by ignoring case must still pass file_exists, which rules out a directory of that
// name.
bool find_input_file(char* path) {
  if (file_exists(path)) {
    return true;
  }
  return platform::match_name_ignoring_case(path) && file_exists(path);
}

// Refuses an output base name whose new files would overwrite the input.
void check_input_differs() {
  // Names are compared as files, not as text, so different spellings of one file count as the
  // same. This has to run after both names are set and before run_phases starts writing.
  for (const char* extension : {".st1", ".st2", ".st3"}) {
    char path[run::kNewFilePathSize];
    run::form_new_file_path(extension, path);
    if (platform::is_same_file(path, run::g_run.input_file_name)) {
      run::end_run_saying("\n* error - input and output files must be different *",
                          run::kExitFailure);
    }
  }
}

}  // namespace

// The search starts at the last component, so dots in folder names survive. "a.b.c" becomes "a",
// and ".old" becomes empty, which run_conversion treats as no name given.
void cut_before_extension(char* name) {
  text::replace_char(name + platform::last_component_start(name), '.', '\0');
}

void run_phases() {
  platform::console_print_progress("\nReading streets...");
  // A result other than 1 does not stop the run: the segment and name files are still written, and
  // the flag only turns the ending into a failure.
  const bool staged = reader::read_v2_street_file() == 1;
  platform::console_print_progress("\nWriting streets ST1 file...");
  writers::write_segment_file();
  platform::console_print_progress("\nWriting streets ST2 file...");
  const writers::AddressReadBack addresses = writers::write_address_file();
  platform::console_print_progress("\nWriting streets ST3 file...");
  writers::write_name_file();
  // A set whose address file lacks records it should hold is no success,
  // though the other two files are whole.
  if (!staged || addresses == writers::AddressReadBack::kNone) {
    platform::console_print("\nIncomplete: no street addresses were written to the ST2 file.");
    run::end_run_saying("\nbye!", run::kExitFailure);
  }
  if (addresses == writers::AddressReadBack::kPart) {
    platform::console_print("\nIncomplete: not all street addresses were written to the ST2 file.");
    run::end_run_saying("\nbye!", run::kExitFailure);
  }
  // Reached only when reading returned 1 and the address file was reported neither empty nor
  // partial, since both branches above end the process.
  platform::console_print("\nComplete.");
  run::end_run_saying("\nbye!", run::kExitSuccess);
}

bool file_exists(const char* path) {
  return platform::is_readable_regular_file(path);
}

int run_conversion() {
  platform::ignore_file_size_signal();
  run::set_header_texts();
  for (const char* text : kBanner) {
    platform::console_print(text);
  }

  read_name(run::g_run.input_file_name);
  // The base has a limit of its own, tested after the cut and before ".st" is appended to the same
  // buffer below.
  if (std::strlen(run::g_run.input_file_name) > run::kInputBaseMaxLength) {
    refuse_long_name();
  }
  // An empty name is a normal way to leave, so the status is success. The test must precede the
  // strcat, after which the name could no longer be empty.
  if (run::g_run.input_file_name[0] == '\0') {
    run::end_run_saying("\nbye!", run::kExitSuccess);
  }
  std::strcat(run::g_run.input_file_name, ".st");
  if (!find_input_file(run::g_run.input_file_name)) {
    run::end_run_saying("\nFile not found. \nbye!", run::kExitFailure);
  }

  platform::console_print("\nOutput Street filename: (example: CHICAGO) ");
  platform::console_print("\nExtensions .ST1, .ST2, .ST3 will be added automatically.\n ");
  read_name(run::g_run.output_base_name);
  if (run::g_run.output_base_name[0] == '\0') {
    run::end_run_saying("\nbye!", run::kExitSuccess);
  }
  check_input_differs();
  run_phases();
}

}  // namespace v2to3::control
