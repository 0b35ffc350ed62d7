#pragma once

// One set open for update: the tables as last published, the tables being
// edited, and the files' bytes as last published, which every save is
// written over (set_patch.h) and checked against.
//
// Each table (the segments with their address records, the names) is
// saved on its own, as a GIS program saves one layer at a time: a save
// puts that table's edits over the published tables and publishes all
// three files as one through stinfo's commit (set_commit.h), under the
// publication's lock on their names. Under that lock, before anything is
// renamed, it reads the three files again: should they differ from the
// bytes last published (another program wrote the set meanwhile), it
// refuses and publishes nothing. A save that leaves every byte as it was
// publishes nothing. A save of the names that deletes one a segment's
// carried word as saved still reaches is refused, and so is a save of the
// segments whose carried word reaches a deletion of names not yet saved
// (set_name_deletion.h).
//
// A batch opened by start() ends with save() or drop(); a change refused
// inside it spoils the batch, whose save then drops it all, as a
// database's transaction ends after an error. A change made outside a
// batch waits for the next save of its table, which start() makes too.

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "inspector/driver/set_draft.h"
#include "inspector/driver/set_edits.h"

namespace stinfo::driver {

class SetEditSession {
 public:
  SetEditSession(common::StreetContent content, SetBytes bytes, std::array<std::string, 3> files);

  // The tables with every edit so far.
  const SetTables& tables() const { return working_; }

  // Runs a change (one of set_edits.h's, over the tables being edited)
  // and answers its refusal, which spoils a batch of table.
  template <typename Change>
  std::optional<std::string> change(SetTable table, Change&& make) {
    std::optional<std::string> refusal = make(working_);
    if (refusal && batch_[index(table)]) {
      spoiled_[index(table)] = *refusal;
    }
    return refusal;
  }

  const std::array<std::string, 3>& files() const { return files_; }

  // A batch of table's changes, after the changes made before it are
  // saved; none, or why not (one is open already, that save failed).
  std::optional<std::string> start(SetTable table);
  bool in_batch(SetTable table) const { return batch_[index(table)]; }
  // Publishes table's changes; none, or why nothing was published (the
  // changes are then dropped).
  std::optional<std::string> save(SetTable table);
  // Drops table's changes since its last save.
  void drop(SetTable table);
  // What the publication said of the last saves all the same (a wait for
  // another writer of the set, a clean-up left), once; empty when nothing.
  std::string take_notes() { return std::exchange(notes_, {}); }

 private:
  static std::size_t index(SetTable table) { return table == SetTable::kSegments ? 0 : 1; }
  // Writes bytes over the set through the commit, if the files are still
  // the ones last published; none, or what failed.
  std::optional<std::string> publish(const SetBytes& bytes);

  SetTables published_;
  SetTables working_;
  SetBytes bytes_;
  std::array<std::string, 3> files_;
  std::array<bool, 2> batch_{};
  std::array<std::optional<std::string>, 2> spoiled_;
  std::string notes_;
};

// The whole of an open file (name for the message), or why it could not
// be read; and the three files of a set by their names.
std::optional<std::string> read_open_file(int fd, const std::string& name,
                                          std::vector<unsigned char>& bytes);
std::optional<std::string> read_set_files(const std::array<std::string, 3>& files, SetBytes& bytes);

}  // namespace stinfo::driver
