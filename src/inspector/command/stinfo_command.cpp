/*
 * Turns the argument vector into one run of the program: the options are declared on a CLI11 app,
 * parsed into an Options value, checked for what the parser does not catch, and handed to compare
 * or inspect, whose status is returned. Help and version requests leave the parser as exceptions
 * and end the run early with status 0. Each refusal of the command line goes through one helper
 * that writes to err and gives status 2. The other helpers shape the help page, fitting
 * descriptions into the column beside the option names.
 */
#include "inspector/command/stinfo_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <string>

#include "inspector/command/compare_command.h"
#include "inspector/command/inspect_command.h"
#include "inspector/command/stinfo_options.h"
#include "inspector/command/usage_rules.h"
#include "inspector/common/display_text.h"
#include "inspector/export/street_export.h"

namespace stinfo::command {

#ifndef V2TO3_VERSION
// Used when the build passes no version, so that --version still compiles and prints a line.
#define V2TO3_VERSION "unknown"
#endif

namespace {

const char* const kFooter =
    "Exit status: 0 the file is sound (or the files compared agree), 1 problems or\n"
    "differences found, 2 a usage error, a file that cannot be read or written, or\n"
    "an output asked of what is not read as a street file.\n"
    "\n"
    "Examples:\n"
    "  stinfo springfield.st                    summary of an old street file\n"
    "  stinfo --compare springfield.st spring3  check a set against its old file\n"
    "  stinfo --compare . new                   check a folder converted into new/\n"
    "  stinfo --compare spring3 edited          what an editing session changed\n"
    "\n"
    "The translator v2to3 takes no arguments: it asks for its two names. See the\n"
    "man pages stinfo(1) and v2to3(1).\n"
    "\n"
    "Report problems in the project's issue tracker, with the command, its output\n"
    "and, if you can, the street file.";

// Gives back the status as well as writing the message, so a caller can refuse and leave in one
// statement. The text is written as given, so run_stinfo passes the parser's message and the
// --limit value through display_name first.
int usage_error(std::ostream& err, const std::string& what) {
  err << "stinfo: " << what << "\nTry 'stinfo --help' for more information.\n";
  return kStatusTrouble;
}

// Descriptions start after the 30 columns of option names, which leaves them 80 - 30 = 50 columns
// a line.
constexpr std::size_t kHelpWidth = 80;
constexpr std::size_t kHelpNameColumn = 30;

// The words of text in lines of at most width characters, a word longer
// than that on a line of its own; a line break of the text stays.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string lines;
  std::size_t line = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::size_t length = end - at;
    // The 1 is the blank before the word: at width 50, a line of 45 takes a word of 4 (45 + 1 + 4
    // = 50), but a word of 5 makes 51 and starts a new line. While line is 0 neither branch runs,
    // so an overlong word is put down whole and no line begins with a blank.
    if (line > 0 && line + 1 + length > width) {
      lines += '\n';
      line = 0;
    } else if (line > 0) {
      lines += ' ';
      ++line;
    }
    lines.append(text, at, length);
    line += length;
    // The text's own break resets the count, so the next word is measured against an empty line.
    if (end < text.size() && text[end] == '\n') {
      lines += '\n';
      line = 0;
    }
    at = end + 1;
  }
  return lines;
}

// Shows --compare as taking the two names it gives meaning to, though
// they are the positionals, and keeps every line within 80 columns.
class StinfoFormatter : public CLI::Formatter {
 public:
  StinfoFormatter() { column_width(kHelpNameColumn); }
  std::string make_option_opts(const CLI::Option* option) const override {
    return option->get_name() == "--compare" ? " OLD.st NEW"
                                             : CLI::Formatter::make_option_opts(option);
  }
  std::string make_option_desc(const CLI::Option* option) const override {
    return wrapped(CLI::Formatter::make_option_desc(option), kHelpWidth - kHelpNameColumn);
  }
};

}  // namespace

int run_stinfo(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "stinfo: shows what is inside a street file (version 1.0 or 2.0, .st) or a\n"
      "version 3.0 set (.st1 segments, .st2 addresses, .st3 names; named by its base\n"
      "name or any of its files), checks a converted set (or a folder of them)\n"
      "against its source, and draws the map.",
      "stinfo");
  app.formatter(std::make_shared<StinfoFormatter>());
  Options o;
  // Options are bound by reference: parse writes straight into o and limit_text, so both have to
  // outlive it.
  app.add_option("FILE", o.files,
                 "the street file, or the set's base name or one of its files; with --compare, "
                 "the old file and the set, or two sets")
      ->type_name("");
  auto* records = app.add_flag("--records", o.records, "list every record after the summary");
  auto* json = app.add_flag("--json", o.json, "write the whole content as one JSON document");
  auto* compare_flag = app.add_flag(
      "--compare", o.compare,
      "whether the set NEW is the translation of OLD.st, field by field, and what the "
      "conversion changes; given two sets, what differs between them, field by field; given "
      "two folders, each old file of OLD against its set in NEW");
  // Taken as text and turned into a count after parsing, so a bad value gets the message below
  // instead of the parser's own.
  std::string limit_text;
  app.add_option("--limit", limit_text, "with --compare: show at most N differences (default 20)")
      ->type_name("N");
  app.add_option("--svg", o.svg, "draw the map into OUT.svg (- for standard output)")
      ->type_name("OUT.svg");
  app.add_option("--html", o.html,
                 "write the map viewer, one self-contained page, into OUT.html (- for standard "
                 "output)")
      ->type_name("OUT.html");
  const std::string export_text =
      "write the segments and street names into a GIS file: .gpkg, .geojson, .shp or .csv; " +
      exports::export_fields_text();
  auto* export_option =
      app.add_option("--export", o.export_request.output, export_text)->type_name("OUT");
  app.add_option("--format", o.export_request.driver,
                 "with --export: the format, as GDAL names its driver: " +
                     exports::offered_formats_text() + " (default: from OUT's extension)")
      ->type_name("NAME");
  app.add_flag("--overwrite", o.export_request.overwrite,
               std::string("let an output (") + kOutputOptions + ") replace an existing OUT");
  app.add_option("--srs", o.export_request.srs,
                 "with --export: the coordinate system, in any form GDAL accepts (EPSG:3857, "
                 "WKT, PROJ); default: none")
      ->type_name("TEXT");
  app.add_flag("--names-from-carried-word", o.export_request.names_from_carried_word,
               "take each segment's carried word as an index into the street names, and show "
               "the name with --records, --json, --svg, --html and --export (one of them is "
               "needed; not with --compare)");
  app.set_version_flag("--version", std::string("stinfo (v2to3) ") + V2TO3_VERSION);
  // The parser itself refuses these two pairs; --json with --compare stays allowed, as the
  // comparison of two sets has a JSON form.
  json->excludes(records);
  compare_flag->excludes(records);
  app.footer(kFooter);
  // CLI11 derives its help and version exceptions from ParseError, so their handlers have to come
  // first; the other way round, --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Only help looks for the export helper, to say when it is missing.
    export_option->description(export_text + exports::export_help_note());
    out << app.help();
    return kStatusSound;
  } catch (const CLI::CallForVersion&) {
    out << app.version() << '\n';
    return kStatusSound;
  } catch (const CLI::ParseError& e) {
    return usage_error(err, common::display_name(e.what()));
  }
  // Tells a given --limit from an absent one, even if its value is empty; without the option,
  // o.limit keeps its default of 20.
  if (app.count("--limit") > 0) {
    const std::optional<std::size_t> limit = count_of(limit_text);
    if (!limit) {
      return usage_error(err,
                         "--limit: a count of 0 or more, not " + common::display_name(limit_text));
    }
    o.limit = *limit;
  }
  if (const std::optional<std::string> wrong = misuse(app, o)) {
    return usage_error(err, *wrong);
  }
  return o.compare ? compare(o, out, err) : inspect(o, out, err);
}

}  // namespace stinfo::command
