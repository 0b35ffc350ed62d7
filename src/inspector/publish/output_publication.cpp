#include "inspector/publish/output_publication.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <streambuf>
#include <utility>

#include "inspector/common/display_text.h"
#include "platform/error_words.h"
#include "platform/output_files.h"

namespace {

namespace fs = std::filesystem;

// Beside the new files in the private folder: the earlier file of a name
// that --overwrite replaces, kept until every rename has worked.
constexpr const char* kPreviousPrefix = "/.previous-";
constexpr std::size_t kStagingBuffer = std::size_t{16} * 1024;

std::string last_component(const std::string& name) {
  return fs::path(name).filename().string();
}

std::string describe_error(int error) {
  switch (error) {
    case ENOENT:
      return "no such folder";
    case EEXIST:
      return "another file took the name meanwhile; it is left as it is";
    default:
      return error_words(error);
  }
}

// Whether link() failed because this file system, or its rules for this
// user, make no second name for the file (rather than for a reason that
// moving it would meet too).
bool no_hard_link(int error) {
  return error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOSYS;
}

// Moves the file or link at name to aside, in the private folder. Should
// something else have taken the name since it was examined (a folder), it
// is put back at once and EISDIR answered: a private folder is removed with
// what is in it, and that must never be anyone else's.
int move_aside(const std::string& name, const std::string& aside) {
  const int error = rename_replacing(name, aside);
  if (error != 0) {
    return error;
  }
  const NameState moved = examine_name(aside);
  if (!moved.is_link && moved.kind != FileKind::kRegular) {
    (void)rename_without_replacing(aside, name);
    return EISDIR;
  }
  return 0;
}

// The signals that end a run wait while this lives.
struct SignalHold {
  SignalHold() { hold_signals(); }
  ~SignalHold() { release_signals(); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};

// A stream buffer over a new file's descriptor that keeps the first write
// error, so that the message can say why (a full disk, the size limit).
class StagedFileBuffer : public std::streambuf {
 public:
  explicit StagedFileBuffer(int fd) : fd_(fd) { setp(data_.data(), data_.data() + data_.size()); }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (count < static_cast<std::streamsize>(data_.size())) {
      return std::streambuf::xsputn(text, count);
    }
    if (!drain()) {
      return 0;
    }
    error_ = write_fully(fd_, text, static_cast<std::size_t>(count));
    return error_ == 0 ? count : 0;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const auto length = static_cast<std::size_t>(pptr() - pbase());
    if (error_ == 0 && length > 0) {
      error_ = write_fully(fd_, pbase(), length);
    }
    setp(data_.data(), data_.data() + data_.size());
    return error_ == 0;
  }

  int fd_;
  int error_ = 0;
  std::array<char, kStagingBuffer> data_{};
};

bool write_to_standard_output(const OutputRules& rules,
                              const std::function<void(std::ostream&)>& write,
                              std::ostream& standard_output, std::ostream& err) {
  arm_output_signals();
  write(standard_output);
  if (!standard_output.flush()) {
    err << "stinfo: standard output: cannot write " << rules.what << '\n';
    // Said once: the end of the run need not say it again.
    standard_output.clear();
    return false;
  }
  return true;
}

}  // namespace

std::string output_folder(const std::string& name) {
  const fs::path parent = fs::path(name).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

OutputPublication::OutputPublication(OutputRules rules, std::ostream& err)
    : rules_(std::move(rules)), err_(err) {}

OutputPublication::~OutputPublication() {
  abandon();
}

bool OutputPublication::begin(const std::vector<std::string>& final_names) {
  if (final_names.empty() || folder_.slot >= 0) {
    throw std::logic_error("an output begins once, with its final names");
  }
  const auto folder_name =
      std::find_if(final_names.begin(), final_names.end(),
                   [](const std::string& name) { return last_component(name).empty(); });
  if (folder_name != final_names.end()) {
    // "adir/": what is there, or else that such a name is no file's.
    if (may_write(*folder_name)) {
      refuse(*folder_name, "a name ending in / is a folder's");
    }
    return false;
  }
  const std::string folder = output_folder(final_names.front());
  const auto elsewhere =
      std::find_if(final_names.begin(), final_names.end(),
                   [&folder](const std::string& name) { return output_folder(name) != folder; });
  if (elsewhere != final_names.end()) {
    throw std::logic_error("every file of an output lies in OUT's folder: " + *elsewhere);
  }
  names_ = final_names;
  if (!std::all_of(names_.begin(), names_.end(),
                   [this](const std::string& name) { return may_write(name); })) {
    return false;
  }
  const int error = make_private_folder(folder, folder_);
  if (error == ENOENT || error == ENOTDIR) {
    // Nothing can be made there: said of the folder, which is what to mend.
    err_ << "stinfo: " << display_name(names_.front())
         << ": cannot create: " << (error == ENOENT ? "no such folder '" : "not a folder: '")
         << display_name(folder) << "'\n";
    return false;
  }
  if (error != 0) {
    report_failure(names_.front(), error);
    return false;
  }
  return true;
}

std::string OutputPublication::staged_path(const std::string& final_name) const {
  return folder_.path + "/" + last_component(final_name);
}

bool OutputPublication::publish(const std::vector<std::string>& staged_paths) {
  std::vector<std::pair<std::string, std::string>> moves;  // staged, final
  for (const std::string& staged : staged_paths) {
    const std::string* name = final_name_of(staged);
    if (name == nullptr) {
      refuse(staged, "not a file this output was checked for");
      abandon();
      return false;
    }
    const NameState state = examine_name(staged);
    const int error = state.error != 0 ? state.error : sync_path(staged);
    if (error != 0 || state.is_link || state.kind != FileKind::kRegular) {
      if (error != 0) {
        report_failure(*name, error);
      } else {
        refuse(*name, "what was written is not a regular file");
      }
      abandon();
      return false;
    }
    moves.emplace_back(staged, *name);
  }
  // The names this output answers for but did not write this time (a
  // Shapefile's .prj without a coordinate system): an earlier file under
  // one would describe the new output wrongly.
  std::vector<std::string> unwritten;
  std::copy_if(names_.begin(), names_.end(), std::back_inserter(unwritten),
               [&moves](const std::string& name) {
                 return std::none_of(moves.begin(), moves.end(),
                                     [&name](const auto& move) { return move.second == name; });
               });
  std::vector<Placement> placed;
  // Undoes this run's renames: only a name that still holds the file this
  // run put there is touched.
  auto undo = [&placed] {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
      if (it->set_aside) {
        (void)rename_without_replacing(it->previous, it->name);
        continue;
      }
      const NameState now = examine_name(it->name);
      if (now.is_link || now.kind != FileKind::kRegular || !(now.identity == it->placed)) {
        continue;
      }
      if (it->previous.empty() || rename_replacing(it->previous, it->name) != 0) {
        (void)remove_name(it->name);
      }
    }
  };
  // Done whole or undone: a signal waits until the renames are over.
  const SignalHold hold;
  bool ok = false;
  try {
    ok = place_all(moves, unwritten, placed);
  } catch (...) {
    undo();
    throw;
  }
  if (!ok) {
    undo();
  }
  abandon();
  return ok;
}

bool OutputPublication::place_all(const std::vector<std::pair<std::string, std::string>>& moves,
                                  const std::vector<std::string>& unwritten,
                                  std::vector<Placement>& placed) const {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const auto& [staged, name] = moves[i];
    Placement placement{name, {}, identity_of_path(staged).value_or(FileIdentity{})};
    bool moved_aside = false;
    if (rules_.overwrite) {
      const NameState existing = examine_name(name);
      const std::string previous = folder_.path + kPreviousPrefix + std::to_string(i);
      // Anything else that appeared since the check (a folder) is left
      // alone, and the rename onto it fails.
      if (existing.is_link || existing.kind == FileKind::kRegular) {
        // Kept by a second name, so the name never stands empty; where the
        // file system makes no hard link, moved aside instead. An earlier
        // file that cannot be kept either way is not replaced at all.
        int kept = link_name(name, previous);
        if (kept != 0 && no_hard_link(kept)) {
          kept = move_aside(name, previous);
          moved_aside = kept == 0;
        }
        if (kept != 0) {
          report_failure(name, kept);
          return false;
        }
        placement.previous = previous;
      }
    }
    const int error =
        rules_.overwrite ? rename_replacing(staged, name) : rename_without_replacing(staged, name);
    if (error != 0) {
      if (moved_aside) {
        (void)rename_without_replacing(placement.previous, name);
      }
      report_failure(name, error);
      return false;
    }
    placed.push_back(placement);
  }
  // With --overwrite, what an earlier OUT had under a name this output no
  // longer writes goes into the private folder, and with it away: a file,
  // or a link as itself, never what it names. Whatever else is there now
  // stays, and so does a file this run has just placed (one name of a file
  // system that ignores case).
  for (std::size_t i = 0; rules_.overwrite && i < unwritten.size(); ++i) {
    const NameState existing = examine_name(unwritten[i]);
    const bool placed_here = std::any_of(
        placed.begin(), placed.end(),
        [&existing](const Placement& p) { return !p.set_aside && existing.identity == p.placed; });
    if ((!existing.is_link && existing.kind != FileKind::kRegular) || placed_here) {
      continue;
    }
    const std::string aside = folder_.path + kPreviousPrefix + "unwritten-" + std::to_string(i);
    const int error = move_aside(unwritten[i], aside);
    if (error == EISDIR) {
      continue;  // no longer a file: left where it is
    }
    if (error != 0) {
      report_failure(unwritten[i], error);
      return false;
    }
    placed.push_back(Placement{unwritten[i], aside, FileIdentity{}, true});
  }
  // A folder this process may write but not read cannot be opened to be
  // synced; its entries are as safe as the file system keeps them.
  const int error = sync_path(output_folder(names_.front()));
  if (error != 0 && error != EACCES) {
    report_failure(names_.front(), error);
    return false;
  }
  return true;
}

void OutputPublication::report_failure(const std::string& name, int error) const {
  refuse(name, describe_error(error));
}

void OutputPublication::refuse(const std::string& name, const std::string& why) const {
  err_ << "stinfo: " << display_name(name) << ": cannot write " << rules_.what << ": " << why
       << '\n';
}

bool OutputPublication::may_write(const std::string& name) const {
  const NameState state = examine_name(name);
  if (state.error != 0) {
    report_failure(name, state.error);
    return false;
  }
  std::string why;
  const std::string link = state.is_link ? "a link to " : "";
  if (state.is_link && state.kind == FileKind::kAbsent) {
    why = "it is a link to nothing";
  } else if (state.kind != FileKind::kAbsent && state.kind != FileKind::kRegular) {
    why = "it is " + link + file_kind_words(state.kind);
  } else if (state.kind == FileKind::kRegular &&
             std::find(rules_.inputs.begin(), rules_.inputs.end(), state.identity) !=
                 rules_.inputs.end()) {
    why = "it is " + link + "an input of this run";
  } else if (state.kind != FileKind::kAbsent && !rules_.overwrite) {
    why = "it exists (--overwrite replaces it)";
  }
  if (why.empty()) {
    return true;
  }
  refuse(name, why);
  return false;
}

const std::string* OutputPublication::final_name_of(const std::string& staged) const {
  if (folder_.slot < 0 || fs::path(staged).parent_path().lexically_normal() !=
                              fs::path(folder_.path).lexically_normal()) {
    return nullptr;
  }
  const std::string component = last_component(staged);
  const auto it = std::find_if(names_.begin(), names_.end(), [&](const std::string& name) {
    return last_component(name) == component;
  });
  return it == names_.end() ? nullptr : &*it;
}

void OutputPublication::abandon() {
  remove_private_folder(folder_);
}

bool publish_single_output(const std::string& out, const OutputRules& rules,
                           const std::function<void(std::ostream&)>& write,
                           std::ostream& standard_output, std::ostream& err) {
  if (out == "-") {
    return write_to_standard_output(rules, write, standard_output, err);
  }
  OutputPublication publication(rules, err);
  if (!publication.begin({out})) {
    return false;
  }
  const std::string staged = publication.staged_path(out);
  int fd = -1;
  int error = create_new_file(staged, fd);
  if (error == 0) {
    StagedFileBuffer buffer(fd);
    std::ostream stream(&buffer);
    try {
      write(stream);
    } catch (...) {
      (void)sync_and_close(fd);
      throw;
    }
    stream.flush();
    error = buffer.error() != 0 ? buffer.error() : (stream ? 0 : EIO);
    const int closed = sync_and_close(fd);
    error = error != 0 ? error : closed;
  }
  if (error != 0) {
    publication.report_failure(out, error);
  }
  return error == 0 && publication.publish({staged});
}
