/*
 * Resolves a typed name to an old file or a set, opens it once, and reads it into content through
 * the open descriptors. The OpenedInput constructor does all the looking up, locking and opening,
 * and leaves any failure in error_, which load() hands back instead of reading. A set is locked
 * before its first file is opened, and load() gives the lock up once the three are read. Loading
 * from descriptors stands apart from names, so it works equally on files opened elsewhere.
 */
#include "inspector/load/street_input.h"

#include <vector>

#include "inspector/common/display_text.h"
#include "inspector/load/byte_source.h"
#include "inspector/load/input_names.h"
#include "inspector/load/names_apart_from_case.h"
#include "inspector/load/old_file_loader.h"
#include "inspector/load/set_loader.h"
#include "platform/common/ascii_case.h"
#include "platform/common/input_file.h"
#include "platform/common/output_files.h"
#include "platform/common/path_names.h"

namespace stinfo::load {

namespace {

bool is_file(const std::string& path) {
  return v2to3::platform::is_regular_file_name(path);
}

// A regular file read through its descriptor, at explicit offsets.
class DescriptorBytes final : public ByteSource {
 public:
  // Borrows the descriptor without closing it, so it must not outlive it; the size is the one
  // found when the file was judged.
  DescriptorBytes(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  std::int64_t size() const override { return size_; }
  std::size_t read(std::int64_t offset, std::size_t count,
                   unsigned char* destination) const override {
    const std::int64_t got = v2to3::platform::read_input_at(fd_, offset, count, destination);
    if (got < 0) {
      // To the loader a failed read looks like one that got no bytes. The flag stays set, so the
      // caller can discard whatever was decoded around the gap.
      failed_ = true;
      return 0;
    }
    return static_cast<std::size_t>(got);
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::int64_t size_;
  mutable bool failed_ = false;
};

// "it is a folder"; of any other kind, that it is not a regular file.
std::string what_it_is(v2to3::platform::FileKind kind) {
  const std::string words = common::file_kind_words(kind);
  const bool plain =
      kind == v2to3::platform::FileKind::kFolder || kind == v2to3::platform::FileKind::kRegular ||
      kind == v2to3::platform::FileKind::kAbsent || kind == v2to3::platform::FileKind::kOther;
  // open_file recognises this wording by its start, "cannot read: it is ", so the two must change
  // together.
  return "it is " + words + (plain ? "" : ", not a regular file");
}

// The bytes of an open file; none, with the reason, unless it is a regular
// file.
std::optional<DescriptorBytes> regular_bytes(const OpenedFile& file, std::string& reason) {
  // A file that was never opened keeps the reason recorded by open_file, which here becomes the
  // reason for having no bytes.
  if (file.fd < 0) {
    reason = file.unreadable;
    return std::nullopt;
  }
  v2to3::platform::InputFileFacts facts;
  std::string why;
  if (!describe_input_file(file.fd, facts, why)) {
    reason = "cannot read: " + why;
    return std::nullopt;
  }
  if (facts.kind != v2to3::platform::FileKind::kRegular) {
    reason = "cannot read: " + what_it_is(facts.kind);
    return std::nullopt;
  }
  return DescriptorBytes(file.fd, facts.size);
}

// Ends with either an open regular file or fd -1 and a reason. The identity is filled only on
// failure, and only when the name is a regular file or its kind could not be determined;
// load_set_from takes that as "present but unreadable".
OpenedFile open_file(const std::string& path) {
  OpenedFile file;
  file.name = path;
  std::string reason;
  file.fd = v2to3::platform::open_input_file(path, reason);
  if (file.fd < 0) {
    file.unreadable = "cannot open: " + reason;
    if (is_file(path)) {
      file.identity = v2to3::platform::identity_of_path(path);
    }
    return file;
  }
  // Judged now, so that what is not a regular file is let go at once. One
  // that opened but cannot be looked at is there all the same: unreadable.
  std::string why;
  if (!regular_bytes(file, why)) {
    // This prefix means the kind was found and is not regular. Any other reason means the look
    // itself failed, so an identity is recorded, an empty one if need be, because having a value
    // is what marks the file as there. It is taken before the close, while the descriptor is still
    // valid.
    if (why.rfind("cannot read: it is ", 0) != 0) {
      file.identity = v2to3::platform::identity_of_descriptor(file.fd).value_or(
          v2to3::platform::FileIdentity{});
    }
    v2to3::platform::close_input_file(file.fd);
    file.fd = -1;
    file.unreadable = why;
  }
  return file;
}

const char* const kReadError = "cannot read: a read error";

}  // namespace

LoadedInput load_old_file_from(const OpenedFile& file) {
  LoadedInput loaded;
  std::string reason;
  // Judged again here, since the descriptor may have been handed over by another process.
  const std::optional<DescriptorBytes> bytes = regular_bytes(file, reason);
  if (!bytes) {
    loaded.error = file.name + ": " + reason;
    return loaded;
  }
  common::StreetContent content = load_old_street_file(*bytes, file.name);
  // Known only after decoding, as the loader cannot tell a read error from missing bytes. The
  // content is dropped, not returned with misleading problems.
  if (bytes->failed()) {
    loaded.error = file.name + ": " + kReadError;
    return loaded;
  }
  loaded.content = std::move(content);
  return loaded;
}

LoadedInput load_set_from(const std::string& base, const std::array<OpenedFile, 3>& files) {
  LoadedInput loaded;
  // The members point into this array, so it must stay in place until load_street_set returns.
  std::optional<DescriptorBytes> bytes[3];
  SetMember members[3];
  for (std::size_t m = 0; m < 3; ++m) {
    members[m].file = files[m].name;
    members[m].present = files[m].identity.has_value();
    bytes[m] = regular_bytes(files[m], members[m].unreadable);
    // A file without bytes is no error here: the set loader gets a null source with the reason and
    // reports it as a problem. A read error in an opened file, checked below, fails the whole set.
    members[m].source = bytes[m] ? &*bytes[m] : nullptr;
  }
  common::StreetContent content = load_street_set(base, members);
  for (std::size_t m = 0; m < 3; ++m) {
    if (bytes[m] && bytes[m]->failed()) {
      loaded.error = files[m].name + ": " + kReadError;
      return loaded;
    }
  }
  loaded.content = std::move(content);
  return loaded;
}

// Ends in one of three states: an error, an old file in files_[0] with format_ left at its
// default, or a set, which alone reaches the code after the branches.
OpenedInput::OpenedInput(const std::string& path, InputKind wanted,
                         const UnfinishedCommits* commits) {
  const int member = set_member_index(path);
  std::string base;
  bool upper_case = false;
  if (member >= 0 && wanted != InputKind::kOldFile) {
    const std::string ext = v2to3::platform::extension_part(path);
    base = path.substr(0, path.size() - ext.size());
    // For "town.ST2" the base is "town" and upper_case is true, which then applies to the other
    // two names.
    upper_case = ext != v2to3::platform::ascii_lower(ext);
    // The typed name goes in unchanged, so the lock covers the very name opened below, even if its
    // extension mixes cases.
    hold_set({member == 0 ? path : member_path(base, 0, upper_case),
              member == 1 ? path : member_path(base, 1, upper_case),
              member == 2 ? path : member_path(base, 2, upper_case)},
             commits);
    // The file named must be there; the other two are looked for.
    OpenedFile named = open_file(path);
    if (named.fd < 0) {
      error_ = path + ": " + named.unreadable;
      return;
    }
    files_[static_cast<std::size_t>(member)] = std::move(named);
  } else {
    const bool bare = v2to3::platform::extension_part(path).empty();
    const std::string old_file = old_file_for(path);
    // Only a name without an extension that names nothing itself can be a set's base; an existing
    // file called "town" is therefore never passed over for town.st1.
    const bool set_wanted =
        wanted != InputKind::kOldFile && bare && !v2to3::platform::name_exists(path);
    // A set spelt so apart from letter case, where no old file is found.
    const std::string other_case = set_wanted && (old_file.empty() || wanted == InputKind::kNewSet)
                                       ? set_apart_from_case(path)
                                       : "";
    // The exact spelling is tried before the one apart from case. An old file of the same base
    // does not stop the set from winning; it is only mentioned in aside_.
    if (set_wanted && any_member_present(path)) {
      base = path;
      // The first file alone decides the case: capitals are used when .ST1 is there and .st1 is
      // not.
      upper_case = !is_file(path + ".st1") && is_file(path + ".ST1");
      if (!old_file.empty()) {
        aside_ =
            " (the set; the old file " + common::display_name(old_file) + " is read by that name)";
      }
    } else if (!other_case.empty()) {
      base = other_case;
      upper_case = !is_file(base + ".st1") && is_file(base + ".ST1");
    } else if (const std::string closed = v2to3::platform::unsearchable_folder(path);
               !closed.empty()) {
      // Nothing can be looked up behind a folder that may not be searched.
      error_ =
          path + ": cannot open: permission denied (the folder " + closed + " may not be searched)";
      return;
    } else if (wanted == InputKind::kNewSet) {
      error_ = path + ": no version 3.0 set by this name (" + path + ".st1, .st2, .st3)";
      no_set_ = true;
      return;
    } else if (old_file.empty()) {
      error_ = looked_for(path, wanted != InputKind::kOldFile);
      return;
    } else {
      // format_ still says kOldFile, and no lock is taken for a single file.
      name_ = old_file;
      files_[0] = open_file(old_file);
      if (files_[0].fd < 0) {
        error_ = old_file + ": " + files_[0].unreadable;
      }
      return;
    }
  }
  format_ = common::StreetFormat::kNewSet;
  name_ = base;
  // A set named by one of its files was locked above, before that file was opened; one found by
  // its base is locked here, still before any open.
  if (member < 0 || wanted == InputKind::kOldFile) {
    hold_set({member_path(base, 0, upper_case), member_path(base, 1, upper_case),
              member_path(base, 2, upper_case)},
             commits);
  }
  for (std::size_t m = 0; m < 3; ++m) {
    // An empty name marks a slot not opened yet, so the file named by the user is not opened
    // twice.
    if (files_[m].name.empty()) {
      files_[m] = open_file(member_path(base, m, upper_case));
    }
  }
}

OpenedInput::~OpenedInput() {
  for (const OpenedFile& file : files_) {
    if (file.fd >= 0) {
      v2to3::platform::close_input_file(file.fd);
    }
  }
}

LoadedInput OpenedInput::load() const {
  if (!error_.empty()) {
    return LoadedInput{std::nullopt, error_, no_set_};
  }
  LoadedInput loaded = format_ == common::StreetFormat::kOldFile ? load_old_file_from(files_[0])
                                                                 : load_set_from(name_, files_);
  // Held until every read is done, so that no commit lands between the files. A second load() on
  // the same object would read without the lock.
  reading_lock_.release();
  // Stays null for an old file, as only hold_set sets it.
  if (possibly_mixed_ != nullptr && loaded.content) {
    loaded.content->problems.push_back({files_[0].name, possibly_mixed_});
  }
  return loaded;
}

LoadedInput load_street_input(const std::string& path, InputKind wanted,
                              const UnfinishedCommits* commits) {
  // The temporary lives until load() has returned, then closes its descriptors.
  return OpenedInput(path, wanted, commits).load();
}

LoadedInput load_old_file_or_set(const std::string& path, const UnfinishedCommits& commits) {
  LoadedInput any = load_street_input(path, InputKind::kAny, &commits);
  // kAny prefers the set for a bare name, so the old file is asked for separately and wins if it
  // gives content, even refused content. Otherwise the first answer stands.
  if (any.content && any.content->format == common::StreetFormat::kNewSet &&
      v2to3::platform::extension_part(path).empty()) {
    LoadedInput old = load_street_input(path, InputKind::kOldFile);
    if (old.content) {
      return old;
    }
  }
  return any;
}

bool leads_to_old_file(const std::string& path) {
  // Decodes the file in full, since whether it is refused is known only from its content.
  const LoadedInput old = load_street_input(path, InputKind::kOldFile);
  return old.content && !old.content->refused;
}

}  // namespace stinfo::load
