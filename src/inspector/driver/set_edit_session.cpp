#include "inspector/driver/set_edit_session.h"

#include <utility>

#include "inspector/common/display_text.h"
#include "inspector/driver/set_commit.h"
#include "inspector/driver/set_name_deletion.h"
#include "inspector/driver/set_patch.h"
#include "platform/common/input_file.h"

namespace stinfo::driver {

SetEditSession::SetEditSession(common::StreetContent content, SetBytes bytes,
                               std::array<std::string, 3> files)
    : published_(tables_of(std::move(content))),
      working_(published_),
      bytes_(std::move(bytes)),
      files_(std::move(files)) {}

std::optional<std::string> SetEditSession::start(SetTable table) {
  if (batch_[index(table)]) {
    return files_[0] + ": a batch of this layer is open already";
  }
  // What was changed outside a batch is saved on its own first, so that
  // dropping the batch drops only what it holds.
  if (std::optional<std::string> failure = save(table)) {
    return failure;
  }
  batch_[index(table)] = true;
  spoiled_[index(table)].reset();
  return std::nullopt;
}

void SetEditSession::drop(SetTable table) {
  copy_table(published_, working_, table);
  batch_[index(table)] = false;
  spoiled_[index(table)].reset();
}

std::optional<std::string> SetEditSession::save(SetTable table) {
  if (spoiled_[index(table)]) {
    const std::string why = *spoiled_[index(table)];
    drop(table);
    return files_[0] + ": nothing of this save was written, since a change was refused (" + why +
           ")";
  }
  batch_[index(table)] = false;
  if (!table_differs(published_, working_, table)) {
    return std::nullopt;
  }
  // The names are published beside the segments as saved, not as edited:
  // a deletion a segments batch allowed waits for that batch's save.
  // And the segments beside the names as saved: a carried word that
  // reaches a deletion not yet saved waits for it.
  if (table == SetTable::kNames) {
    if (std::optional<std::string> moving = check_names_save(published_, working_)) {
      drop(table);
      return files_[0] + ": nothing of this save of the street names was written, since " + *moving;
    }
  } else if (std::optional<std::string> moving = check_segments_save(published_, working_)) {
    drop(table);
    return files_[0] + ": nothing of this save of the segments was written, since " + *moving;
  }
  SetTables next = published_;
  copy_table(working_, next, table);
  const SetBytes bytes = patch_set(next, &bytes_);
  // A save that leaves every byte as it was writes nothing; the table's
  // FIDs are its places again all the same.
  if (bytes != bytes_) {
    if (std::optional<std::string> failure = publish(bytes)) {
      drop(table);
      return failure;
    }
    bytes_ = bytes;
  }
  mark_published(next, table);
  published_ = std::move(next);
  copy_table(published_, working_, table);
  return std::nullopt;
}

std::optional<std::string> SetEditSession::publish(const SetBytes& bytes) {
  // What stands under the set's names must still be what was loaded or
  // last saved, looked at under the publication's lock: another program's
  // set is never replaced unseen.
  return commit_set(files_, bytes, true, notes_, [this]() -> std::string {
    SetBytes on_disk;
    if (std::optional<std::string> unread = read_set_files(files_, on_disk)) {
      return "the set on disk cannot be read again before it is replaced (" + *unread + ")";
    }
    for (std::size_t m = 0; m < 3; ++m) {
      if (on_disk[m] != bytes_[m]) {
        return common::display_name(files_[m]) +
               " changed on disk since the set was opened (another program wrote it): "
               "open the set again and make the changes there";
      }
    }
    return {};
  });
}

std::optional<std::string> read_open_file(int fd, const std::string& name,
                                          std::vector<unsigned char>& bytes) {
  std::string reason;
  v2to3::platform::InputFileFacts facts;
  bool whole =
      describe_input_file(fd, facts, reason) && facts.kind == v2to3::platform::FileKind::kRegular;
  if (whole) {
    bytes.assign(static_cast<std::size_t>(facts.size), 0);
    whole = v2to3::platform::read_input_at(fd, 0, bytes.size(), bytes.data()) == facts.size;
    reason = whole ? "" : "cut short while it was read";
  } else if (reason.empty()) {
    reason = "not a regular file";
  }
  if (!whole) {
    return common::display_name(name) + ": cannot read: " + reason;
  }
  return std::nullopt;
}

std::optional<std::string> read_set_files(const std::array<std::string, 3>& files,
                                          SetBytes& bytes) {
  for (std::size_t m = 0; m < 3; ++m) {
    std::string reason;
    const int fd = v2to3::platform::open_input_file(files[m], reason);
    if (fd < 0) {
      return common::display_name(files[m]) + ": cannot open: " + reason;
    }
    std::optional<std::string> failure = read_open_file(fd, files[m], bytes[m]);
    v2to3::platform::close_input_file(fd);
    if (failure) {
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace stinfo::driver
