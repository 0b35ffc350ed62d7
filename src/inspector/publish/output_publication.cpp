/*
 * Takes an output from its declared names to one commit. begin() opens OUT's folder, settles
 * earlier commits, checks the names and makes the private folder; the caller writes there;
 * publish() locks the names, plans, commits and cleans up. The three descriptors are the shared
 * state, and a set private_fd_ means that a private folder still waits to be removed. Failures, a
 * finished commit and the destructor all end in abandon(), which removes nothing once that
 * descriptor is closed. Where the folder has to stay, close_all() runs first for that reason.
 */
#include "inspector/publish/output_publication.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "inspector/common/display_text.h"
#include "inspector/publish/commit.h"
#include "inspector/publish/commit_recovery.h"
#include "platform/common/folder_listing.h"
#include "platform/common/output_files.h"
#include "platform/common/path_separator.h"
#include "platform/publish/folder_files.h"
#include "platform/publish/folder_removal.h"
#include "platform/publish/locked_file.h"
#include "platform/publish/name_lock.h"
#include "platform/publish/publication_guard.h"

namespace stinfo::publish {

namespace {

// All names of an output share one folder, so the last components alone tell them apart; both the
// name lock and the commit's tag are taken from them.
std::vector<std::string> components_of(const std::vector<std::string>& names) {
  std::vector<std::string> components;
  std::transform(names.begin(), names.end(), std::back_inserter(components),
                 v2to3::platform::last_component);
  return components;
}

// A path with its "." components and repeated slashes left out, so that
// two spellings of one path compare equal.
std::string plain_path(const std::string& path) {
  // "/a//./b/" becomes "/a/b": the root slash is set here, empty and "." parts are dropped, the
  // rest joined by single slashes. ".." is kept and no link is resolved, so this compares
  // spellings, not folders. A relative path stays different from an absolute one.
  std::string plain = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find('/', at);
    end = end == std::string::npos ? path.size() : end;
    const std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") {
      plain += (plain.empty() || plain.back() == '/' ? "" : "/") + part;
    }
    at = end + 1;
  }
  return plain;
}

}  // namespace

std::string output_folder(const std::string& name) {
  return v2to3::platform::folder_of(name);
}

// err is kept by reference and must outlive the object, whose destructor may still be cleaning up.
OutputPublication::OutputPublication(OutputRules rules, std::ostream& err)
    : rules_(std::move(rules)), err_(err) {}

OutputPublication::~OutputPublication() {
  abandon();
}

bool OutputPublication::begin(const std::vector<std::string>& final_names) {
  // out_fd_ stays set when begin() fails after opening the folder, so a refused output cannot be
  // begun again on the same object.
  if (final_names.empty() || out_fd_ || closed_) {
    throw std::logic_error("an output begins once, with its final names");
  }
  const auto folder_name = std::find_if(
      final_names.begin(), final_names.end(),
      [](const std::string& name) { return v2to3::platform::last_component(name).empty(); });
  if (folder_name != final_names.end()) {
    // "adir/": what is there, or else that such a name is no file's.
    const v2to3::platform::NameState named = v2to3::platform::examine_name(*folder_name);
    // OUT's folder is not open yet, so the name is examined by its path and the result copied into
    // the form that replace_refusal() takes.
    v2to3::platform::EntryState state;
    state.is_link = named.is_link;
    state.kind = named.kind;
    state.target_identity = named.identity;
    const std::string why =
        named.error != 0 ? describe_error(named.error) : replace_refusal(state, rules_);
    refuse(*folder_name, why.empty() ? "a name ending in / is a folder's" : why);
    return false;
  }
  folder_ = output_folder(final_names.front());
  // Folders are compared as text, so the names should spell their folder alike.
  const auto elsewhere =
      std::find_if(final_names.begin(), final_names.end(),
                   [this](const std::string& name) { return output_folder(name) != folder_; });
  if (elsewhere != final_names.end()) {
    throw std::logic_error("every file of an output lies in OUT's folder: " + *elsewhere);
  }
  names_ = final_names;
  int opened = -1;
  const int error = v2to3::platform::open_folder_path(folder_, opened);
  out_fd_.reset(opened);
  if (error == ENOENT || error == ENOTDIR) {
    // Nothing can be made there: said of the folder, which is what to mend.
    err_ << "stinfo: " << common::display_name(names_.front())
         << ": cannot create: " << (error == ENOENT ? "no such folder '" : "not a folder: '")
         << common::display_name(folder_) << "'\n";
    return false;
  }
  if (error != 0) {
    report_failure(names_.front(), error);
    return false;
  }
  // Recovery may change what lies under the names, so it comes before may_write() looks at them.
  recover_abandoned_commits(out_fd_.get(), folder_, err_);
  // The first refused name ends the check, with its one message, and the private folder is made
  // only after every name has passed.
  return std::all_of(names_.begin(), names_.end(),
                     [this](const std::string& name) { return may_write(name); }) &&
         make_private_folder_here();
}

bool OutputPublication::make_private_folder_here() {
  // The guard is held from before the folder exists until it is either watched or removed again;
  // no return lies between hold() and release().
  const v2to3::platform::PublicationGuard* guard = v2to3::platform::publication_guard();
  if (guard != nullptr) {
    guard->hold();
  }
  int error = 0;
  // Only a name already taken is worth another try with a new name; any other error ends the loop.
  do {
    private_name_ = v2to3::platform::new_private_folder_name();
    int opened = -1;
    error = v2to3::platform::make_private_entry(out_fd_.get(), private_name_, opened);
    private_fd_.reset(opened);
  } while (error == EEXIST);
  // A negative slot means the guard took no watch. It is turned into EMFILE so that the folder
  // just made is removed below like after any other failure.
  if (error == 0 && guard != nullptr) {
    slot_ = guard->watch(out_fd_.get(), private_fd_.get(), private_name_.c_str());
    error = slot_ < 0 ? EMFILE : 0;
  }
  if (error == 0) {
    // Its lock, held for the run's life, tells a live commit from an
    // abandoned one.
    tag_ = commit_tag(components_of(names_));
    int opened = -1;
    error = v2to3::platform::create_locked_file_at(private_fd_.get(), journal_name(tag_), opened);
    journal_fd_.reset(opened);
  }
  // Without private_fd_ no folder was made and there is nothing to take back. The removal comes
  // before forget(), so the guard knows the folder for as long as it exists, and before the
  // descriptors it uses are closed.
  if (error != 0 && private_fd_) {
    (void)v2to3::platform::remove_folder_at(out_fd_.get(), private_fd_.get(),
                                            private_name_.c_str());
    if (guard != nullptr && slot_ >= 0) {
      guard->forget(slot_);
    }
    slot_ = -1;
    journal_fd_.reset();
    private_fd_.reset();
  }
  if (guard != nullptr) {
    guard->release(nullptr);
  }
  if (error != 0) {
    report_failure(names_.front(), error);
    return false;
  }
  private_path_ = folder_ + "/" + private_name_;
  return true;
}

// Only the last component counts: with the private folder "maps/p", both "maps/out.shp" and
// "out.shp" give "maps/p/out.shp".
std::string OutputPublication::staged_path(const std::string& final_name) const {
  return private_path_ + "/" + v2to3::platform::last_component(final_name);
}

int OutputPublication::create_staged(const std::string& final_name, int& fd) const {
  return v2to3::platform::create_file_at(private_fd_.get(),
                                         v2to3::platform::last_component(final_name), fd);
}

std::vector<std::string> OutputPublication::staged_entries() const {
  std::vector<std::string> names;
  if (private_fd_) {
    (void)v2to3::platform::list_folder(private_fd_.get(), names);
  }
  const std::string journal = journal_name(tag_);
  names.erase(std::remove(names.begin(), names.end(), journal), names.end());
  return names;
}

bool OutputPublication::publish(const std::vector<std::string>& staged_paths,
                                const std::function<std::string()>& still_current) {
  // One writer per name from the plan on: what it records as the earlier
  // files stays so until its commit is done.
  v2to3::platform::NameLock lock;
  // The lock is a local of publish(), so it lasts past the abandon() at the end.
  const int locked = lock.take(out_fd_.get(), components_of(names_),
                               v2to3::platform::LockSide::kExclusive, [this] {
                                 err_ << "stinfo: " << common::display_name(names_.front())
                                      << ": waiting for another publication of it to finish...\n";
                               });
  if (locked != 0) {
    refuse(names_.front(), locked == ETIMEDOUT
                               ? "another publication of it has not finished in " +
                                     std::to_string(v2to3::platform::kNameLockWaitSeconds) + " s"
                               : describe_error(locked));
    abandon();
    return false;
  }
  if (still_current) {
    if (const std::string changed = still_current(); !changed.empty()) {
      refuse(names_.front(), changed);
      abandon();
      return false;
    }
  }
  CommitJournal journal;
  // plan() reports its own refusals, so a false answer goes straight on to the clean-up without
  // another message.
  bool ok = plan(staged_paths, journal);
  if (ok) {
    const std::string note = "stinfo: " + common::display_name(names_.front()) + ": " +
                             rules_.what + " was written whole\n";
    CommitFailure failure;
    ok = run_commit(CommitFolders{out_fd_.get(), private_fd_.get(), slot_}, journal_fd_.get(),
                    journal, note, failure);
    // An empty refusal means that the errno value tells the cause. The commit knows names by last
    // component only, so the declared name is looked up for the message, with the main file's name
    // where none matches.
    if (!ok && failure.refusal.empty()) {
      const auto name = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) {
        return v2to3::platform::last_component(n) == failure.final_name;
      });
      report_failure(name == names_.end() ? names_.front() : *name, failure.error);
    } else if (!ok) {
      const auto name = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) {
        return v2to3::platform::last_component(n) == failure.final_name;
      });
      refuse(*name, failure.refusal);
    }
    if (failure.journal_unsettled) {
      err_ << "stinfo: " << common::display_name(private_path_)
           << ": the commit's journal there could not be settled, so nothing was undone; the "
              "next stinfo that writes into this folder finishes or undoes the commit\n";
    } else if (failure.folder_kept) {
      err_ << "stinfo: " << common::display_name(private_path_)
           << ": what could not be put back waits there\n";
    }
    // Closing here empties private_fd_, so the abandon() below leaves the folder and what waits in
    // it alone.
    if (failure.folder_kept) {
      slot_ = -1;
      close_all();
    }
  }
  // After a whole commit the journal goes first, by itself: should that or
  // the folder's removal fail, the output stands, and what is left is said.
  const bool journal_gone =
      !ok || !private_fd_ ||
      v2to3::platform::unlink_entry(private_fd_.get(), journal_name(tag_)) == 0;
  // The folder is given up whole, forgotten by the guard and closed, so that abandon() does not
  // empty it around a journal that is still there.
  if (!journal_gone) {
    const v2to3::platform::PublicationGuard* guard = v2to3::platform::publication_guard();
    if (guard != nullptr && slot_ >= 0) {
      guard->forget(slot_);
    }
    slot_ = -1;
    close_all();
  }
  const std::string left = private_path_;
  // abandon() stands first because it must run whatever ok says; with ok in front, a failed
  // publication would skip its clean-up here.
  if ((!abandon() || !journal_gone) && ok) {
    err_ << "stinfo: " << common::display_name(names_.front()) << ": " << rules_.what
         << " was written whole, but its clean-up did not finish: " << common::display_name(left)
         << " is left\n";
  }
  return ok;
}

void OutputPublication::report_failure(const std::string& name, int error) const {
  refuse(name, describe_error(error));
}

void OutputPublication::refuse(const std::string& name, const std::string& why) const {
  err_ << "stinfo: " << common::display_name(name) << ": cannot write " << rules_.what << ": "
       << why << '\n';
}

// An early look only: plan() examines the names again under the lock, as they may have changed
// while the output was written.
bool OutputPublication::may_write(const std::string& name) const {
  const v2to3::platform::EntryState state =
      v2to3::platform::examine_entry(out_fd_.get(), v2to3::platform::last_component(name));
  if (state.error != 0) {
    report_failure(name, state.error);
    return false;
  }
  const std::string why = replace_refusal(state, rules_);
  if (!why.empty()) {
    refuse(name, why);
  }
  return why.empty();
}

// A bare name is refused, and the folder must match private_path_ up to spelling:
// "maps/./p/out.shp" passes for "maps/p". The pointer leads into names_.
const std::string* OutputPublication::final_name_of(const std::string& staged) const {
  if (!private_fd_ || v2to3::platform::folder_prefix(staged).empty() ||
      plain_path(output_folder(staged)) != plain_path(private_path_)) {
    return nullptr;
  }
  const std::string component = v2to3::platform::last_component(staged);
  const auto it = std::find_if(names_.begin(), names_.end(), [&](const std::string& name) {
    return v2to3::platform::last_component(name) == component;
  });
  return it == names_.end() ? nullptr : &*it;
}

// True also when there was no folder to remove. As in the making, the guard is held throughout and
// forgets the folder only after the removal was tried.
bool OutputPublication::abandon() {
  bool gone = true;
  if (private_fd_) {
    const v2to3::platform::PublicationGuard* guard = v2to3::platform::publication_guard();
    if (guard != nullptr) {
      guard->hold();
    }
    gone =
        v2to3::platform::remove_folder_at(out_fd_.get(), private_fd_.get(), private_name_.c_str());
    if (guard != nullptr && slot_ >= 0) {
      guard->forget(slot_);
    }
    slot_ = -1;
    if (guard != nullptr) {
      guard->release(nullptr);
    }
  }
  close_all();
  return gone;
}

// The names and private_path_ are kept, since messages after the close still show them.
void OutputPublication::close_all() {
  journal_fd_.reset();
  private_fd_.reset();
  out_fd_.reset();
  closed_ = true;
}

}  // namespace stinfo::publish
