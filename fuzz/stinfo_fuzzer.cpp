// Fuzzes the inspector: the input bytes are decoded as an old street file
// and as each file of a version 3.0 set (the other two files sound), and
// every output is made of each: summary, records, JSON, map, and the
// comparison of the set with the translation of the old file. Nothing
// touches the disk, so the inputs run at full speed.
//
// Beyond the sanitizers, the outputs are checked for what they promise: a
// JSON document that parses back, and a map whose segment lines match the
// decoded segments.

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "format/street_set_v3.h"
#include "inspector/draw/svg_map.h"
#include "inspector/load/old_file_loader.h"
#include "inspector/load/set_loader.h"
#include "inspector/report/json_document.h"
#include "inspector/report/record_listing.h"
#include "inspector/report/set_comparison.h"
#include "inspector/report/summary_report.h"

namespace {

void require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// The headers of an empty, sound set (last index -1: no segments, no
// names), made by the format's encoders.
std::vector<unsigned char> sound_header(std::size_t file) {
  std::vector<unsigned char> bytes(v2to3::format::kV3HeaderSize, 0);
  const v2to3::format::HeaderBytes header(bytes.data(), v2to3::format::kV3HeaderSize);
  if (file == 0) {
    v2to3::format::St1Header st1{};
    std::strcpy(st1.identity, v2to3::format::kSt1Identity);
    std::strcpy(st1.version, v2to3::format::kV3VersionText);
    st1.segment_last_index = -1;
    encode_st1_header(st1, header);
  } else if (file == 1) {
    v2to3::format::St2Header st2{};
    std::strcpy(st2.identity, v2to3::format::kSt2Identity);
    std::strcpy(st2.version, v2to3::format::kV3VersionText);
    encode_st2_header(st2, header);
  } else {
    v2to3::format::St3Header st3{};
    std::strcpy(st3.identity, v2to3::format::kSt3Identity);
    std::strcpy(st3.version, v2to3::format::kV3VersionText);
    st3.name_last_index = -1;
    encode_st3_header(st3, header);
  }
  return bytes;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

void every_output(const stinfo::common::StreetContent& content) {
  std::ostringstream out;
  stinfo::report::write_summary(content, out);
  stinfo::report::write_records(content, out);
  stinfo::report::write_problem_messages(content, out);
  std::ostringstream json;
  stinfo::report::write_json(content, json);
  require(!nlohmann::json::parse(json.str(), nullptr, false).is_discarded());
  std::ostringstream svg;
  stinfo::draw::write_svg_map(content, svg);
  require(count_of(svg.str(), "<line ") == segment_total(content));
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the name libFuzzer calls
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  const stinfo::common::StreetContent old = stinfo::load::load_old_street_file(bytes, "in.st");
  every_output(old);
  const std::vector<unsigned char> headers[3] = {sound_header(0), sound_header(1), sound_header(2)};
  const stinfo::load::MemoryBytes sound[3] = {stinfo::load::MemoryBytes(headers[0]),
                                              stinfo::load::MemoryBytes(headers[1]),
                                              stinfo::load::MemoryBytes(headers[2])};
  const stinfo::load::MemoryBytes input(bytes);
  for (std::size_t m = 0; m < 3; ++m) {
    stinfo::load::SetMember members[3] = {
        {"in.st1", &sound[0], ""}, {"in.st2", &sound[1], ""}, {"in.st3", &sound[2], ""}};
    members[m].source = &input;
    const stinfo::common::StreetContent set = load_street_set("in", members);
    every_output(set);
    if (!old.refused) {
      (void)stinfo::report::compare_with_translation(old, set);
    }
  }
  return 0;
}
