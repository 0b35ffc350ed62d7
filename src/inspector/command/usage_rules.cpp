/*
 * Checks a parsed command line for options that make no sense together and returns the first error
 * as a ready message, or none. The outputs are tested first: empty names, then names that share a
 * file, then extensions of other formats, then claims on standard output. Options that need
 * another and the number of files follow. Later tests rely on what earlier ones ruled out, so the
 * order counts. The parser's own count tells whether an option was given, while the options
 * structure holds its value.
 */
#include "inspector/command/usage_rules.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "inspector/common/display_text.h"
#include "inspector/export/export_names.h"
#include "platform/common/ascii_case.h"
#include "platform/common/path_names.h"

namespace stinfo::command {

namespace {

// Whether two names lead to one file: the same path, or one existing file.
bool same_file_name(const std::string& a, const std::string& b) {
  // The name of an output that was not asked for is empty and must not match anything.
  if (b.empty()) {
    return false;
  }
  // The path comparison also works for files that do not exist yet, such as ./a.svg and a.svg; the
  // second test finds one existing file under two different names.
  return v2to3::platform::lexically_normal_path(a) == v2to3::platform::lexically_normal_path(b) ||
         v2to3::platform::lead_to_one_file(a, b);
}

// Extensions of formats other than the map's and the page's, with the
// words for what they name.
struct KnownFormat {
  // In lower case with its dot, because the name's extension is lowered before the comparison.
  const char* extension;
  // cppcheck-suppress unusedStructMember ; read through the found entry
  const char* what;
};
// The program's own .svg and .html are listed too, so that --svg into a page's name is refused,
// and the other way round.
constexpr KnownFormat kOtherFormats[] = {
    {".png", "a PNG image"},
    {".jpg", "a JPEG image"},
    {".jpeg", "a JPEG image"},
    {".gif", "a GIF image"},
    {".webp", "a WebP image"},
    {".tif", "a TIFF image"},
    {".tiff", "a TIFF image"},
    {".bmp", "a BMP image"},
    {".pdf", "a PDF document"},
    {".ps", "a PostScript document"},
    {".eps", "a PostScript document"},
    {".gpkg", "a GeoPackage"},
    {".geojson", "a GeoJSON file"},
    {".json", "a JSON document"},
    {".shp", "a Shapefile"},
    {".shx", "a Shapefile's index"},
    {".dbf", "a DBF table"},
    {".csv", "a CSV file"},
    {".kml", "a KML file"},
    {".gml", "a GML file"},
    {".svg", "an SVG map"},
    {".html", "an HTML page"},
    {".htm", "an HTML page"},
    {".st", "a street file"},
    {".st1", "a street set's file"},
    {".st2", "a street set's file"},
    {".st3", "a street set's file"},
};

// The usage error of --svg or --html into a name whose extension says
// another known format, or none.
std::optional<std::string> wrong_format(const char* option, const std::string& out, const char* own,
                                        const char* own_format) {
  if (out.empty() || out == "-") {
    return std::nullopt;
  }
  // Lowered only for the comparison; the message shows the extension as typed.
  const std::string ext = v2to3::platform::ascii_lower(v2to3::platform::extension_part(out));
  // This must come before the table search, which would find the option's own extension there and
  // refuse it.
  if (ext == own || (std::string(own) == ".html" && ext == ".htm")) {
    return std::nullopt;
  }
  const auto* format = std::find_if(std::begin(kOtherFormats), std::end(kOtherFormats),
                                    [&ext](const KnownFormat& f) { return ext == f.extension; });
  // An extension outside the table, or no extension, is accepted: only a name that clearly says
  // another format is an error.
  if (format == std::end(kOtherFormats)) {
    return std::nullopt;
  }
  // For --svg Map.PNG this reads "--svg writes an SVG map, not a PNG image: Map.PNG ends in .PNG;
  // name it with .svg".
  return std::string(option) + " writes " + own_format + ", not " + format->what + ": " +
         common::display_name(out) + " ends in " +
         common::display_name(v2to3::platform::extension_part(out)) + "; name it with " + own;
}

std::optional<std::string> output_misuse(const CLI::App& app, const Options& o) {
  const auto given = [&app](const char* option) { return app.count(option) > 0; };
  // --export must stay last, at index 2: the pair loop below recognizes it by that index.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--svg", &o.svg}, {"--html", &o.html}, {"--export", &o.export_request.output}};
  for (const auto& [option, out] : outputs) {
    // Only the parser's count tells an option given with an empty name from one not given; the
    // tests below take an empty name as not given.
    if (given(option) && out->empty()) {
      return std::string(option) + ": an empty OUT names no file";
    }
  }
  // Two outputs into one file would leave only the last, or refuse it.
  for (std::size_t a = 0; a < std::size(outputs); ++a) {
    // With b above a the pairs are (0,1), (0,2) and (1,2), so the export is always the second of
    // its pair.
    for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
      const std::string& first = *outputs[a].second;
      const std::string& second = *outputs[b].second;
      const bool into_export = b == 2 && first != "-" && export_may_write(second, first);
      // Tested before into_export, because OUT itself is among the files an export may write and
      // the plainer message should win.
      if (!first.empty() && first != "-" && same_file_name(first, second)) {
        return std::string(outputs[a].first) + " and " + outputs[b].first + " name one OUT, " +
               common::display_name(first);
      }
      if (into_export) {
        return std::string(outputs[a].first) + ": " + common::display_name(first) +
               " is one of the files --export " + common::display_name(second) + " writes";
      }
    }
  }
  if (auto wrong = wrong_format("--svg", o.svg, ".svg", "an SVG map")) {
    return wrong;
  }
  if (auto wrong = wrong_format("--html", o.html, ".html", "an HTML page")) {
    return wrong;
  }
  if (o.svg == "-" && (o.json || o.records)) {
    return std::string(
        "--svg - writes the map to standard output, which --json and --records "
        "write to");
  }
  // Two outputs to "-" pass the pair loop, which skips "-" as a first name, so --svg - with --html
  // - is caught here.
  if (o.html == "-" && (o.json || o.records || o.svg == "-")) {
    return std::string(
        "--html - writes the page to standard output, which --json, --records "
        "and --svg - write to");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> count_of(const std::string& text) {
  std::size_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // from_chars takes no sign or leading blank for an unsigned value and reports overflow as an
  // error. It stops at the first other character, so "12a" leaves at short of end and is refused.
  if (text.empty() || error != std::errc() || at != end) {
    return std::nullopt;
  }
  return value;
}

// Whether the export into out may write a file named name beside it: OUT
// itself, a Shapefile's or a CSV's side files, or the street names' file
// (OUT's name with "_names"), each in either letter case.
bool export_may_write(const std::string& out, const std::string& name) {
  return exports::export_could_write(out, name);
}

std::optional<std::string> misuse(const CLI::App& app, const Options& o) {
  const auto given = [&app](const char* option) { return app.count(option) > 0; };
  if (std::optional<std::string> wrong = output_misuse(app, o)) {
    return wrong;
  }
  for (const char* option : {"--format", "--srs"}) {
    if (given(option) && !given("--export")) {
      return std::string(option) + " needs --export";
    }
  }
  // An empty refusal text means the driver is accepted; otherwise the text itself is the error.
  if (given("--format") && !exports::format_refusal(o.export_request.driver).empty()) {
    return exports::format_refusal(o.export_request.driver);
  }
  if (given("--overwrite") && !given("--svg") && !given("--html") && !given("--export")) {
    return std::string("--overwrite needs an output option: ") + kOutputOptions;
  }
  if (given("--limit") && !o.compare) {
    return std::string("--limit needs --compare");
  }
  // Only what lists or draws the segments shows their names.
  if (given("--names-from-carried-word") && !o.compare && !o.records && !o.json &&
      !given("--svg") && !given("--html") && !given("--export")) {
    return std::string(
        "--names-from-carried-word needs an option that shows the segments: --records, --json, "
        "--svg, --html or --export");
  }
  // A comparison has its own rules on files and outputs and returns here, so the one FILE rules
  // below never apply to it.
  if (o.compare) {
    if (o.files.size() != 2) {
      return std::string("--compare needs two files: OLD.st NEW, or two sets");
    }
    if (given("--svg") || given("--html") || given("--export")) {
      return std::string("--compare takes two files and no output");
    }
    // The earlier test of this option lets --compare through, so that this more exact message is
    // given.
    if (given("--names-from-carried-word")) {
      return std::string("--names-from-carried-word names no field of --compare");
    }
    return std::nullopt;
  }
  if (o.files.empty()) {
    return std::string("no FILE named");
  }
  if (o.files.size() > 1) {
    return "one FILE only, not also " + common::display_name(o.files[1]) +
           "; to check a set against an old file: --compare OLD.st NEW";
  }
  return std::nullopt;
}

}  // namespace stinfo::command
