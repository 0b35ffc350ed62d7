#include "inspector/command/stinfo_command.h"

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "inspector/common/display_text.h"
#include "inspector/draw/html_page.h"
#include "inspector/report/json_document.h"
#include "platform/ascii_case.h"
#include "inspector/publish/output_publication.h"
#include "inspector/report/record_listing.h"
#include "inspector/report/set_comparison.h"
#include "inspector/export/street_export.h"
#include "inspector/load/street_input.h"
#include "inspector/report/summary_report.h"
#include "inspector/draw/svg_map.h"
#include "platform/output_files.h"

#ifndef V2TO3_VERSION
#define V2TO3_VERSION "unknown"
#endif

namespace {

constexpr int kDefaultLimit = 20;

struct Options {
  std::vector<std::string> files;  // FILE, or OLD and NEW with --compare
  bool records = false;
  bool json = false;
  bool compare = false;
  std::size_t limit = kDefaultLimit;
  std::string svg;
  std::string html;  // "-" for standard output
  ExportRequest export_request;
};

// The options that write an output file, which --overwrite belongs to.
const char* const kOutputOptions = "--svg, --html or --export";

const char* const kFooter =
    "Exit status: 0 the file is sound (or the set is the translation), 1 problems or\n"
    "differences found, 2 a usage error or a file that cannot be read.\n"
    "\n"
    "Examples:\n"
    "  stinfo springfield.st                    summary of an old street file\n"
    "  stinfo --compare springfield.st spring3  check a converted set against its source\n"
    "\n"
    "Report problems in the project's issue tracker, with the command, its output\n"
    "and, if you can, the street file.";

int usage_error(std::ostream& err, const std::string& what) {
  err << "stinfo: " << what << "\nTry 'stinfo --help' for more information.\n";
  return kStatusTrouble;
}

// Why a set has fewer address records than segments, which the old file
// tells: it had fewer itself, or the conversion ended Incomplete.
void explain_fewer_addresses(const StreetContent& old, const StreetContent& set,
                             std::ostream& out) {
  if (!set.set_files_read[0] || !set.set_files_read[1] ||
      set.address_records >= static_cast<std::int64_t>(set.new_segments.size())) {
    return;
  }
  out << "note: " << display_name(set.set_files[1]) << ": "
      << (old.address_records < old.segment_count
              ? "fewer address records than segments, as the old file has"
              : "fewer address records than segments, though the old file has one for every "
                "segment: the conversion that wrote the set ended Incomplete")
      << '\n';
}

int compare(const Options& o, std::ostream& out, std::ostream& err) {
  const std::string& old_name = o.files[0];
  const std::string& set_name = o.files[1];
  const LoadedInput old = load_street_input(old_name, InputKind::kOldFile);
  const LoadedInput set = load_street_input(set_name, InputKind::kNewSet);
  if (!old.content || !set.content) {
    err << "stinfo: " << display_name(old.content ? set.error : old.error) << '\n';
    return kStatusTrouble;
  }
  if (old.content->refused) {
    write_problem_messages(*old.content, err);
    err << "stinfo: " << display_name(old_name)
        << ": the translator does not read this file, so no set is its translation\n";
    return kStatusTrouble;
  }
  write_problem_messages(*set.content, err);
  explain_fewer_addresses(*old.content, *set.content, out);
  const std::vector<std::string> differences = compare_with_translation(*old.content, *set.content);
  const std::size_t limit = o.limit;
  for (std::size_t i = 0; i < differences.size() && i < limit; ++i) {
    out << differences[i] << '\n';
  }
  if (differences.size() > limit) {
    out << "... and " << differences.size() - limit << " more\n";
  }
  const std::array<bool, 3>& read = set.content->set_files_read;
  const bool whole_set = read[0] && read[1] && read[2];
  if (differences.empty() && whole_set) {
    out << display_name(set_name) << " is the translation of " << display_name(old_name)
        << ": no differences\n";
  } else if (differences.empty()) {
    out << display_name(set_name) << ": no differences from the translation of "
        << display_name(old_name) << " in the files that could be read\n";
  } else {
    out << differences.size() << " difference" << (differences.size() == 1 ? "" : "s")
        << " between " << display_name(set_name) << " and the translation of "
        << display_name(old_name) << '\n';
  }
  return differences.empty() && !has_problems(*set.content) ? kStatusSound : kStatusProblems;
}

// What an output of this run may replace: never a file the run read,
// known by the descriptors it was read through, whatever name leads to it.
OutputRules output_rules(const OpenedInput& opened, const char* what, bool overwrite) {
  std::vector<FileIdentity> inputs;
  for (const OpenedFile& file : opened.files()) {
    if (file.fd < 0) {
      continue;
    }
    if (const std::optional<FileIdentity> identity = identity_of_descriptor(file.fd)) {
      inputs.push_back(*identity);
    }
  }
  return OutputRules{what, overwrite, std::move(inputs)};
}

using Drawing = void (*)(const StreetContent&, std::ostream&);

// The map or the page into OUT, published whole; false after a message.
bool write_drawing(const StreetContent& content, const OpenedInput& opened, const std::string& path,
                   const char* what, Drawing draw, bool overwrite, std::ostream& out,
                   std::ostream& err) {
  return publish_single_output(
      path, output_rules(opened, what, overwrite),
      [&content, draw](std::ostream& stream) { draw(content, stream); }, out, err);
}

int inspect(const Options& o, std::ostream& out, std::ostream& err) {
  // Opened once: whatever is made of the input reads these descriptors.
  const OpenedInput opened(o.files[0], InputKind::kAny);
  const LoadedInput input = opened.load();
  if (!input.content) {
    err << "stinfo: " << display_name(input.error) << '\n';
    return kStatusTrouble;
  }
  const StreetContent& content = *input.content;
  const bool to_files = !o.svg.empty() || !o.html.empty() || !o.export_request.output.empty();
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
  // What could not be read as a street file gets no output file: its
  // summary reports the problem (status 1), but what was asked for cannot
  // be made.
  if (to_files && !is_street_content(content)) {
    err << "stinfo: " << display_name(content.name)
        << ": not read as a street file, so no output is written\n";
    return kStatusTrouble;
  }
  const bool overwrite = o.export_request.overwrite;
  if (!o.svg.empty() &&
      !write_drawing(content, opened, o.svg, "the map", write_svg_map, overwrite, out, err)) {
    return kStatusTrouble;
  }
  if (!o.html.empty() &&
      !write_drawing(content, opened, o.html, "the page", write_html_page, overwrite, out, err)) {
    return kStatusTrouble;
  }
  if (!o.export_request.output.empty() &&
      !export_streets(content, opened.files(), o.export_request, err)) {
    return kStatusTrouble;
  }
  return has_problems(content) ? kStatusProblems : kStatusSound;
}

// Shows --compare as taking the two names it gives meaning to, though
// they are the positionals.
class StinfoFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    return option->get_name() == "--compare" ? " OLD.st NEW"
                                             : CLI::Formatter::make_option_opts(option);
  }
};

// A count of 0 or more, all digits; none otherwise.
std::optional<std::size_t> count_of(const std::string& text) {
  std::size_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) {
    return std::nullopt;
  }
  return value;
}

// Whether two names lead to one file: the same path, or one existing file.
bool same_file_name(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (b.empty()) {
    return false;
  }
  std::error_code ec;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal() ||
         fs::equivalent(a, b, ec);
}

// Whether the export into out may write a file named name beside it: OUT
// itself, a Shapefile's or a CSV's side files, or the street names' file
// (OUT's name with "_names"), each in either letter case.
bool export_may_write(const std::string& out, const std::string& name) {
  return export_could_write(out, name);
}

// The usage error of options that make no sense together, or none.
std::optional<std::string> misuse(const CLI::App& app, const Options& o) {
  const auto given = [&app](const char* option) { return app.count(option) > 0; };
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--svg", &o.svg}, {"--html", &o.html}, {"--export", &o.export_request.output}};
  for (const auto& [option, out] : outputs) {
    if (given(option) && out->empty()) {
      return std::string(option) + ": an empty OUT names no file";
    }
  }
  // Two outputs into one file would leave only the last, or refuse it.
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
      const std::string& first = *outputs[a].second;
      const std::string& second = *outputs[b].second;
      const bool into_export = b == 2 && first != "-" && export_may_write(second, first);
      if (!first.empty() && first != "-" && same_file_name(first, second)) {
        return std::string(outputs[a].first) + " and " + outputs[b].first + " name one OUT, " +
               display_name(first);
      }
      if (into_export) {
        return std::string(outputs[a].first) + ": " + display_name(first) +
               " is one of the files --export " + display_name(second) + " writes";
      }
    }
  }
  if (o.svg == "-" && (o.json || o.records)) {
    return std::string(
        "--svg - writes the map to standard output, which --json and --records "
        "write to");
  }
  if (o.html == "-" && (o.json || o.records || o.svg == "-")) {
    return std::string(
        "--html - writes the page to standard output, which --json, --records "
        "and --svg - write to");
  }
  for (const char* option : {"--format", "--srs"}) {
    if (given(option) && !given("--export")) {
      return std::string(option) + " needs --export";
    }
  }
  if (given("--overwrite") && !given("--svg") && !given("--html") && !given("--export")) {
    return std::string("--overwrite needs an output option: ") + kOutputOptions;
  }
  if (given("--limit") && !o.compare) {
    return std::string("--limit needs --compare");
  }
  if (o.compare) {
    if (o.files.size() != 2) {
      return std::string("--compare needs two files: OLD.st NEW");
    }
    if (given("--svg") || given("--html") || given("--export")) {
      return std::string("--compare takes two files and no output");
    }
    return std::nullopt;
  }
  if (o.files.empty()) {
    return std::string("no FILE named");
  }
  if (o.files.size() > 1) {
    return "one FILE only, not also " + display_name(o.files[1]) +
           "; to check a set against an old file: --compare OLD.st NEW";
  }
  return std::nullopt;
}

}  // namespace

int run_stinfo(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "stinfo: shows what is inside a street file (version 1.0 or 2.0, .st) or a version 3.0\n"
      "set (.st1 segments, .st2 addresses, .st3 names; named by its base name or any of\n"
      "its files), checks a converted set against its source, and draws the map.",
      "stinfo");
  app.formatter(std::make_shared<StinfoFormatter>());
  Options o;
  app.add_option("FILE", o.files,
                 "the street file, or the set's base name or one of its files; with --compare, "
                 "the old file and the set")
      ->type_name("");
  auto* records = app.add_flag("--records", o.records, "list every record after the summary");
  auto* json = app.add_flag("--json", o.json, "write the whole content as one JSON document");
  auto* compare_flag = app.add_flag(
      "--compare", o.compare, "whether the set NEW is the translation of OLD.st, field by field");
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
      export_fields_text();
  auto* export_option =
      app.add_option("--export", o.export_request.output, export_text)->type_name("OUT");
  app.add_option("--format", o.export_request.driver,
                 "with --export: the GDAL driver, as ogr2ogr -f names it (default: from OUT's "
                 "extension)")
      ->type_name("NAME");
  app.add_flag("--overwrite", o.export_request.overwrite,
               std::string("let an output (") + kOutputOptions + ") replace an existing OUT");
  app.add_option("--srs", o.export_request.srs,
                 "with --export: the coordinate system, in any form GDAL accepts (EPSG:3857, "
                 "WKT, PROJ); default: none")
      ->type_name("TEXT");
  app.set_version_flag("--version", std::string("stinfo (v2to3) ") + V2TO3_VERSION);
  json->excludes(records);
  compare_flag->excludes(json)->excludes(records);
  app.footer(kFooter);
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
    return usage_error(err, display_name(e.what()));
  }
  if (app.count("--limit") > 0) {
    const std::optional<std::size_t> limit = count_of(limit_text);
    if (!limit) {
      return usage_error(err, "--limit: a count of 0 or more, not " + display_name(limit_text));
    }
    o.limit = *limit;
  }
  if (const std::optional<std::string> wrong = misuse(app, o)) {
    return usage_error(err, *wrong);
  }
  return o.compare ? compare(o, out, err) : inspect(o, out, err);
}
