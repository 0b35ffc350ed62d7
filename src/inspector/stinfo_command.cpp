/*
 * Turns a stinfo command line into one run and its exit status. run_stinfo binds the options to
 * one Options value, parses, and hands that value to compare for --compare or to inspect for a
 * single FILE. Both load their input and stop with kStatusTrouble when it has no content. In
 * inspect, problems found in the content do not hold back the output; they only change the status
 * returned at the end.
 */
#include "inspector/stinfo_command.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "inspector/json_document.h"
#include "inspector/output_publication.h"
#include "inspector/record_listing.h"
#include "inspector/set_comparison.h"
#include "inspector/street_export.h"
#include "inspector/street_input.h"
#include "inspector/summary_report.h"
#include "inspector/svg_map.h"

#ifndef V2TO3_VERSION
// Lets the file compile when the build defines no version; --version then ends in "unknown".
#define V2TO3_VERSION "unknown"
#endif

namespace {

// The help text of --limit spells this number out, so the two change together.
constexpr int kDefaultLimit = 20;

// An empty string or list means the option was not given. After parsing, compare holds either
// nothing or exactly two names, old file first.
struct Options {
  std::string file;
  bool records = false;
  bool json = false;
  std::vector<std::string> compare;
  int limit = kDefaultLimit;
  std::string svg;
  ExportRequest export_request;
};

// The status numbers are written out by hand here and must agree with the kStatus constants the
// functions below return.
const char* const kFooter =
    "Exit status: 0 the file is sound (or the set is the translation), 1 problems or\n"
    "differences found, 2 a usage error or a file that cannot be read.\n"
    "\n"
    "Examples:\n"
    "  stinfo springfield.st                  summary of an old street file\n"
    "  stinfo --compare springfield.st spring3 check a converted set against its source\n"
    "\n"
    "Report problems in the project's issue tracker, with the command, its output\n"
    "and, if you can, the street file.";

// Returns the status as well as printing, so a caller can end the run with "return
// usage_error(...)".
int usage_error(std::ostream& err, const std::string& what) {
  err << "stinfo: " << what << "\nTry 'stinfo --help' for more information.\n";
  return kStatusTrouble;
}

int compare(const Options& o, std::ostream& out, std::ostream& err) {
  const LoadedInput old = load_street_input(o.compare[0], InputKind::kOldFile);
  const LoadedInput set = load_street_input(o.compare[1], InputKind::kNewSet);
  if (!old.content || !set.content) {
    // When both inputs fail, only the old file's error is shown: set.error is chosen only if the
    // old file did load.
    err << "stinfo: " << (old.content ? set.error : old.error) << '\n';
    return kStatusTrouble;
  }
  // A refused old file has content but no translation to compare with, so this counts as trouble
  // and not as a difference.
  if (old.content->refused) {
    write_problem_messages(*old.content, err);
    err << "stinfo: " << o.compare[0] << ": the translator does not read this file, so no set is "
        << "its translation\n";
    return kStatusTrouble;
  }
  write_problem_messages(*set.content, err);
  const std::vector<std::string> differences = compare_with_translation(*old.content, *set.content);
  // The check on --limit has already refused negative numbers, which this cast would turn into a
  // huge limit.
  const auto limit = static_cast<std::size_t>(o.limit);
  for (std::size_t i = 0; i < differences.size() && i < limit; ++i) {
    out << differences[i] << '\n';
  }
  // With 25 differences and a limit of 20, this prints "... and 5 more"; with a limit of 0 it
  // prints "... and 25 more" alone. The closing line still gives the full 25.
  if (differences.size() > limit) {
    out << "... and " << differences.size() - limit << " more\n";
  }
  if (differences.empty()) {
    out << o.compare[1] << " is the translation of " << o.compare[0] << ": no differences\n";
  } else {
    out << differences.size() << " difference" << (differences.size() == 1 ? "" : "s")
        << " between " << o.compare[1] << " and the translation of " << o.compare[0] << '\n';
  }
  // A set that matches field by field still ends in kStatusProblems if it has problems of its own.
  // Those of the old file do not count here.
  return differences.empty() && !has_problems(*set.content) ? kStatusSound : kStatusProblems;
}

// What an output of this run may replace: the files the content was read
// from never.
OutputRules output_rules(const StreetContent& content, const char* what, bool overwrite) {
  // An old file is its own single input, while a set was read from several files, each of which
  // needs protecting.
  const std::vector<std::string> inputs =
      content.format == StreetFormat::kOldFile
          ? std::vector<std::string>{content.name}
          : std::vector<std::string>(content.set_files.begin(), content.set_files.end());
  return OutputRules{what, overwrite, identities_of(inputs)};
}

bool write_svg_file(const StreetContent& content, const Options& o, std::ostream& out,
                    std::ostream& err) {
  // The single --overwrite flag governs the map as well as the export.
  return publish_single_output(
      o.svg, output_rules(content, "the map", o.export_request.overwrite),
      [&content](std::ostream& stream) { write_svg_map(content, stream); }, out, err);
}

int inspect(const Options& o, std::ostream& out, std::ostream& err) {
  // Checked before anything is loaded: the map and the listing would otherwise mix in one stream.
  if (o.svg == "-" && (o.json || o.records)) {
    return usage_error(err,
                       "--svg - writes the map to standard output, which --json and "
                       "--records write to");
  }
  const LoadedInput input = load_street_input(o.file);
  if (!input.content) {
    err << "stinfo: " << input.error << '\n';
    return kStatusTrouble;
  }
  const StreetContent& content = *input.content;
  // With only --svg or --export the summary is left out and problem messages go to err, which
  // keeps standard output free for "--svg -". Adding --records brings the summary back, followed
  // by the records.
  const bool to_files = !o.svg.empty() || !o.export_request.output.empty();
  if (o.json) {
    write_json(content, out);
  } else if (o.records || !to_files) {
    write_summary(content, out);
    if (o.records) {
      write_records(content, out);
    }
  } else {
    write_problem_messages(content, err);
  }
  // The map comes before the export: if it fails, no export is tried, but a failed export does not
  // take back a map already written.
  if (!o.svg.empty() && !write_svg_file(content, o, out, err)) {
    return kStatusTrouble;
  }
  if (!o.export_request.output.empty() && !export_streets(content, o.export_request, err)) {
    return kStatusTrouble;
  }
  return has_problems(content) ? kStatusProblems : kStatusSound;
}

}  // namespace

int run_stinfo(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "stinfo: shows what is inside a street file (version 1.0 or 2.0, .st) or a version 3.0\n"
      "set (.st1 segments, .st2 addresses, .st3 names; named by its base name or any of\n"
      "its files), checks a converted set against its source, and draws the map.",
      "stinfo");
  // The options below write into this object through references during parse, so it must outlive
  // the parsing.
  Options o;
  app.add_option("FILE", o.file, "the street file, or the set's base name or one of its files");
  auto* records = app.add_flag("--records", o.records, "list every record after the summary");
  auto* json = app.add_flag("--json", o.json, "write the whole content as one JSON document");
  auto* compare_option =
      app.add_option("--compare", o.compare,
                     "whether the set NEW is the translation of OLD.st, field by field")
          ->expected(2)
          ->type_name("OLD.st NEW");
  app.add_option("--limit", o.limit, "show at most N differences (default 20)")
      ->check(CLI::NonNegativeNumber)
      ->type_name("N");
  app.add_option("--svg", o.svg, "draw the map into OUT.svg")->type_name("OUT.svg");
  // Kept in a variable because the help branch below builds a longer description from it.
  const std::string export_text =
      "write the segments and street names into a GIS file: .gpkg, .geojson, .shp or .csv; " +
      export_fields_text();
  auto* export_option =
      app.add_option("--export", o.export_request.output, export_text)->type_name("OUT");
  app.add_option("--format", o.export_request.driver,
                 "the GDAL driver of --export, as ogr2ogr -f names it (default: from OUT's "
                 "extension)")
      ->type_name("NAME");
  app.add_flag("--overwrite", o.export_request.overwrite, "let --export replace an existing OUT");
  app.add_option("--srs", o.export_request.srs,
                 "the coordinate system of --export, in any form GDAL accepts (EPSG:3857, WKT, "
                 "PROJ); default: none")
      ->type_name("TEXT");
  app.set_version_flag("--version", std::string("stinfo (v2to3) ") + V2TO3_VERSION);
  // Exclusion works in both directions in CLI11, so either order on the command line is a parse
  // error.
  json->excludes(records);
  compare_option->excludes(json)->excludes(records);
  app.footer(kFooter);
  // CLI11 reports help and version requests as exceptions derived from ParseError. Their handlers
  // must stay ahead of the general one, or both requests would end as usage errors.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Only help looks for the export helper, to say when it is missing.
    export_option->description(export_text + export_help_note());
    out << app.help();
    return kStatusSound;
  } catch (const CLI::CallForVersion&) {
    out << app.version() << '\n';
    return kStatusSound;
  } catch (const CLI::ParseError& e) {
    return usage_error(err, e.what());
  }
  if (!o.compare.empty()) {
    // Parsing has already ruled out --json and --records beside --compare; this covers the
    // remaining inputs and outputs.
    if (!o.file.empty() || !o.svg.empty() || !o.export_request.output.empty()) {
      return usage_error(err, "--compare takes two files and no other file or output");
    }
    return compare(o, out, err);
  }
  // FILE is not marked as required in the parser, since --compare runs without it, so its absence
  // is caught here.
  if (o.file.empty()) {
    return usage_error(err, "no FILE named");
  }
  return inspect(o, out, err);
}
