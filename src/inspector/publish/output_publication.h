#pragma once

// How stinfo writes a file the user names (the map, the export, the page):
// published whole, never patched in place. docs/design/publication.md
// says why each step is there; what a caller needs:
//
// Every step is taken relative to OUT's folder, looked up once and held
// open. Each output is written into a private folder made there, synced,
// and put in place by one journaled commit (commit.h); on any failure the
// commit is undone and the private folder removed, and a run killed
// outright is finished or undone by the next publication there
// (commit_recovery.h). From the plan of its commit to its clean-up a
// publication holds the exclusive side of the lock on its final names
// (platform/publish/name_lock.h). What may be replaced is replace_rule.h's.
//
// Nothing here installs a signal handler or touches the signal mask: a
// program that handles the signals lends its guard
// (platform/publish/publication_guard.h).
//
// Messages go to err as "stinfo: NAME: cannot write WHAT: why".

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "inspector/publish/replace_rule.h"
#include "platform/common/file_identity.h"
#include "platform/common/unique_fd.h"
#include "platform/publish/private_folder.h"

namespace stinfo::publish {

// The folder of an output's name ("." for a bare name), where its private
// folder is made.
std::string output_folder(const std::string& name);

// An output of one or several files. Declare every final name it may write
// (all in OUT's folder, OUT itself first); begin() checks the rule for each
// and makes the private folder. Write each file at its staged_path() (or
// create_staged() it), then publish() the files that were written.
// Destroyed unpublished (a failure, an early return, an exception), it
// removes its private folder.
//
//   OutputPublication output({"the export", overwrite, inputs}, err);
//   if (!output.begin({"out.shp", "out.shx", "out.dbf", "out_names.dbf"})) ...
//   (a library writes output.staged_path("out.shp") and names its
//   companions itself, beside it in output.private_folder())
//   return output.publish(files_the_library_lists);  // out.shp first
class OutputPublication {
 public:
  OutputPublication(OutputRules rules, std::ostream& err);
  ~OutputPublication();
  OutputPublication(const OutputPublication&) = delete;
  OutputPublication& operator=(const OutputPublication&) = delete;

  // False, after a message, when a name may not be written or the private
  // folder cannot be made. Before the check, a commit that an earlier run
  // left unfinished in OUT's folder is finished or undone.
  bool begin(const std::vector<std::string>& final_names);

  // The private folder, for a library that names its files itself: a
  // file there called as a final name's last component is that name's.
  const std::string& private_folder() const { return private_path_; }
  // The private folder, open for reading (O_RDONLY | O_DIRECTORY), for a
  // helper that writes there through the descriptor; -1 before begin().
  int private_folder_descriptor() const { return private_fd_.get(); }
  // Where the file of a declared final name is written.
  std::string staged_path(const std::string& final_name) const;
  // Creates the file of a declared final name in the private folder, for
  // writing; 0 or the errno value of the failure.
  int create_staged(const std::string& final_name, int& fd) const;
  // The names of what is now in the private folder (its journal left out),
  // for a check of what a helper wrote there.
  std::vector<std::string> staged_entries() const;

  // Publishes the given staged files (paths in the private folder, each of
  // a declared final name) onto their final names in this order, the main
  // file first, in one commit; each is synced before any is renamed. On
  // failure, after a message, every name this run placed is put back as it
  // was and false is answered. Either way the private folder is removed,
  // with anything else left in it (never what is not this run's own);
  // should that fail after a whole commit, the answer is still true, and
  // a message names what is left. With
  // overwrite, a declared name that was not written this time loses what
  // an earlier output left there, which would otherwise pass for part of
  // this one.
  //
  // still_current, when given, is asked once the names are locked against
  // every other publication and before anything is renamed: a non-empty
  // answer (why the files under the names are not what the output was
  // made from) is reported as the refusal, and nothing is published.
  bool publish(const std::vector<std::string>& staged_paths,
               const std::function<std::string()>& still_current = {});

  // Reports a failure of the writing, with the errno value that caused it,
  // in the same words as the rest.
  void report_failure(const std::string& name, int error) const;

 private:
  bool may_write(const std::string& name) const;
  bool make_private_folder_here();
  bool plan(const std::vector<std::string>& staged_paths, struct CommitJournal& journal) const;
  void refuse(const std::string& name, const std::string& why) const;
  const std::string* final_name_of(const std::string& staged) const;
  // Removes the private folder; false when it is still there.
  bool abandon();
  void close_all();

  OutputRules rules_;
  std::ostream& err_;
  std::vector<std::string> names_;
  std::string folder_;        // OUT's folder, as named
  std::string private_name_;  // in it
  std::string private_path_;
  std::string tag_;  // the start of the names of the journal and the earlier files
  v2to3::platform::UniqueFd out_fd_;
  v2to3::platform::UniqueFd private_fd_;
  v2to3::platform::UniqueFd journal_fd_;
  bool closed_ = false;  // all closed: begin() is not called again
  int slot_ = -1;        // in the program's signal clean-up
};

// The whole-file form for an output of one file: "-" writes to standard
// output (a write error still fails); any other OUT is published as above.
// False, after a message on err, when the output could not be made whole.
bool publish_single_output(const std::string& out, const OutputRules& rules,
                           const std::function<void(std::ostream&)>& write,
                           std::ostream& standard_output, std::ostream& err);

}  // namespace stinfo::publish
