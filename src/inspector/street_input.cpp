/*
 * Turns a name given by the user into loaded street content, either from a set of three files or
 * from one old file. load_street_input tries the choices in order: a name with a set extension,
 * then a base name with at least one member beside it, then an old file. For a set, load_set
 * settles each member's spelling through member_path, reads it with read_bytes and hands all three
 * to load_street_set. A member's failure reason stays with that member, while a name that leads
 * nowhere fills LoadedInput::error.
 */
#include "inspector/street_input.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "inspector/old_file_loader.h"
#include "inspector/set_loader.h"

namespace {

namespace fs = std::filesystem;

const char* const kSetExtensions[3] = {".st1", ".st2", ".st3"};

std::string lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
  // which a byte above 127 can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool is_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Reads a whole file; none, with the reason, when that is not possible.
std::optional<std::vector<unsigned char>> read_bytes(const std::string& path, std::string& reason) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    reason = "cannot open: no such file";
    return std::nullopt;
  }
  // A folder is caught before the open, because on Linux opening one for reading can succeed and
  // only the read then fails.
  if (fs::is_directory(status)) {
    reason = "cannot read: it is a folder";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot open: permission denied or not a readable file";
    return std::nullopt;
  }
  // One read of the size the file system gives, then on to the end in
  // case the file has grown since.
  const std::uintmax_t size = fs::file_size(path, ec);
  std::vector<unsigned char> bytes(ec ? 0 : static_cast<std::size_t>(size));
  std::size_t have = 0;
  for (;;) {
    in.read(reinterpret_cast<char*>(bytes.data() + have),
            static_cast<std::streamsize>(bytes.size() - have));
    have += static_cast<std::size_t>(in.gcount());
    // peek tells an exactly filled vector from one with more to come. If a file of 5000 bytes has
    // grown to 6000, the first read fills 5000, peek finds a byte, the vector doubles to 10000,
    // and the second read stops at the end with have at 6000.
    if (!in || in.peek() == std::ifstream::traits_type::eof()) {
      break;
    }
    // The floor of 4096 makes room when the size was zero or unknown, since doubling zero would
    // never get further.
    bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
  }
  bytes.resize(have);
  if (in.bad()) {
    reason = "cannot read: a read error";
    return std::nullopt;
  }
  return bytes;
}

// The set file's extension index, 0 to 2, or -1 when path names no set file.
int set_member_index(const std::string& path) {
  const std::string ext = lower(fs::path(path).extension().string());
  for (std::size_t m = 0; m < 3; ++m) {
    if (ext == kSetExtensions[m]) {
      return static_cast<int>(m);
    }
  }
  return -1;
}

// The member's name beside the base: in the letter case the user wrote
// when such a file is there, else in the other case, else as written.
std::string member_path(const std::string& base, std::size_t m, bool upper_case) {
  const std::string written = base + (upper_case ? upper(kSetExtensions[m]) : kSetExtensions[m]);
  const std::string other = base + (upper_case ? kSetExtensions[m] : upper(kSetExtensions[m]));
  return !is_file(written) && is_file(other) ? other : written;
}

StreetContent load_set(const std::string& base, bool upper_case) {
  SetMember members[3];
  for (std::size_t m = 0; m < 3; ++m) {
    members[m].file = member_path(base, m, upper_case);
    members[m].bytes = read_bytes(members[m].file, members[m].unreadable);
  }
  return load_street_set(base, members);
}

bool any_member_present(const std::string& base) {
  for (std::size_t m = 0; m < 3; ++m) {
    if (is_file(base + kSetExtensions[m]) || is_file(base + upper(kSetExtensions[m]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

LoadedInput load_street_input(const std::string& path, InputKind wanted) {
  LoadedInput loaded;
  const int member = set_member_index(path);
  if (member >= 0 && wanted != InputKind::kOldFile) {
    const std::string ext = fs::path(path).extension().string();
    // Cuts off just the extension: "maps/A.ST1" gives the base "maps/A", and as ".ST1" differs
    // from its lower-case form, the members are sought in upper case first.
    const std::string base = path.substr(0, path.size() - ext.size());
    if (!is_file(path)) {
      std::string reason;
      (void)read_bytes(path, reason);
      loaded.error = path + ": " + reason;
      return loaded;
    }
    loaded.content = load_set(base, ext != lower(ext));
    return loaded;
  }
  std::error_code ec;
  // A path that exists is not taken as a base name, so with kAny a plain file "A" is read as an
  // old file even when "A.st1" lies beside it.
  if (wanted != InputKind::kOldFile && !fs::exists(path, ec) && any_member_present(path)) {
    loaded.content = load_set(path, !is_file(path + ".st1") && is_file(path + ".ST1"));
    return loaded;
  }
  if (wanted == InputKind::kNewSet) {
    loaded.error = path + ": no version 3.0 set by this name (" + path + ".st1, .st2, .st3)";
    return loaded;
  }
  std::string reason;
  const auto bytes = read_bytes(path, reason);
  if (!bytes) {
    loaded.error = path + ": " + reason;
    return loaded;
  }
  loaded.content = load_old_street_file(*bytes, path);
  return loaded;
}
