#pragma once

// Finds and reads what the user named: an old street file, or a version
// 3.0 set by its base name or by any of its three files, whose other two
// files are looked for beside it. A set's missing file is a problem of the
// set; only a name that leads to nothing readable at all is an error.
//
// Each file is opened once and judged on its open descriptor: only a
// regular file is read, never a folder, a device, a FIFO or a socket.
// The loaders then read through that descriptor what they show and no
// more (byte_source.h).
//
// The descriptors can be handed to another process, which loads the same
// files from them (load_old_file_from, load_set_from) without opening
// anything by name.

#include <array>
#include <optional>
#include <string>

#include "inspector/common/street_content.h"
#include "inspector/load/unfinished_commits.h"
#include "platform/common/file_identity.h"
#include "platform/publish/name_lock.h"

namespace stinfo::load {

struct LoadedInput {
  std::optional<common::StreetContent> content;
  std::string error;    // "FILE: what is wrong" when there is no content
  bool no_set = false;  // a set was wanted and no file of it is there
};

enum class InputKind { kAny, kOldFile, kNewSet };

// What a name that may be either leads to: the old file the translator
// reads by that name, or else a set; a bare name that leads to both is the
// old file.
LoadedInput load_old_file_or_set(const std::string& path, const UnfinishedCommits& commits);

// Whether path leads to an old file the translator reads (not refused).
bool leads_to_old_file(const std::string& path);

LoadedInput load_street_input(const std::string& path, InputKind wanted = InputKind::kAny,
                              const UnfinishedCommits* commits = nullptr);

// One file of an input, open for reading or not. A regular file that is
// there but could not be opened is still an input: its identity, from its
// name, keeps every output off it.
struct OpenedFile {
  int fd = -1;             // -1 when it could not be opened
  std::string name;        // as looked for, for messages
  std::string unreadable;  // why it could not be opened
  std::optional<v2to3::platform::FileIdentity> identity =
      std::nullopt;  // of a regular file not opened
};

// An old file from its descriptor, or a set from the descriptors of its
// .st1, .st2 and .st3 in that order (fd -1 for a file that could not be
// opened, with the reason). The descriptors stay open; the caller owns
// them. Reads use explicit offsets, so a descriptor's position is never
// used or moved.
LoadedInput load_old_file_from(const OpenedFile& file);
LoadedInput load_set_from(const std::string& base, const std::array<OpenedFile, 3>& files);

// What the user named, resolved and opened once, owning its descriptors
// until it is destroyed: the old file in files()[0], or the set's three.
//
// An old file is found as the translator finds it: the name as typed,
// ".st" added when it has no extension, and when that names nothing, the
// one file spelt so apart from letter case (CHICAGO and chicago.st both
// find CHICAGO.ST). A name without an extension names the set when one is
// there, though an old file may share its base name; aside() then says so
// for the summary's first line.
//
// A set's three files are opened and read under the shared side of the
// publication's lock on their names (unfinished_commits.h), taken before
// the first is opened and given up once load() has read them; commits
// asks first whether an unfinished commit stands on them.
class OpenedInput {
 public:
  OpenedInput(const std::string& path, InputKind wanted,
              const UnfinishedCommits* commits = nullptr);
  ~OpenedInput();
  OpenedInput(const OpenedInput&) = delete;
  OpenedInput& operator=(const OpenedInput&) = delete;

  // "FILE: what is wrong" when nothing readable was found.
  const std::string& error() const { return error_; }
  common::StreetFormat format() const { return format_; }
  const std::string& name() const { return name_; }  // the old file, or the set's base
  const std::array<OpenedFile, 3>& files() const { return files_; }
  const std::string& aside() const { return aside_; }

  LoadedInput load() const;

 private:
  // Takes the shared lock on the set's files (their names as they will be
  // opened), after commits has recovered what stands on them.
  void hold_set(const std::array<std::string, 3>& members, const UnfinishedCommits* commits);

  std::string error_;
  bool no_set_ = false;
  common::StreetFormat format_ = common::StreetFormat::kOldFile;
  std::string name_;
  std::string aside_;
  std::array<OpenedFile, 3> files_;
  mutable v2to3::platform::NameLock reading_lock_;
  const char* possibly_mixed_ = nullptr;  // the set's problem, when its files may be mixed
};

}  // namespace stinfo::load
