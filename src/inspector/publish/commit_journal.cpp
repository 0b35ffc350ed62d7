/*
 * Turns a commit's steps into text and back, so that a later run can finish or undo what a killed
 * one left. The first byte is the commit's mark, which run_commit later overwrites in place
 * without touching the rest. Reading sorts a text into a usable commit, one not begun, or one that
 * is unreadable, and the difference between cut short and wrong decides between the last two.
 * Writer and reader go through the fields in the same order, which must be kept in step.
 */
#include "inspector/publish/commit_journal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace stinfo::publish {

namespace {

// Comes after the mark byte. A text with another heading is unreadable, so a changed layout needs
// a changed heading to avoid being misread.
constexpr std::string_view kHeading = "stinfo commit journal 2\n";
constexpr std::string_view kEnd = "end\n";

void put_number(std::string& out, std::uint64_t value) {
  out += std::to_string(value);
  // The space also proves the number is whole: without it, "12" could be the start of "123".
  out += ' ';
}

// A name as its length and its bytes, so that any byte may be in it.
void put_name(std::string& out, const std::string& name) {
  // The name "a b" becomes "3 a b ", so its own space does not end it.
  put_number(out, name.size());
  out += name;
  out += ' ';
}

// No name of a folder entry is this long; a longer one is no journal's.
constexpr std::uint64_t kLongestName = 4096;

// Reads a journal, telling one cut short (the text ends where more was
// due) from one that is wrong where it goes on.
struct Reader {
  std::string_view rest;
  // Once false, the reading methods consume nothing and return zero or empty values, so
  // decode_journal can call them in a row and check once.
  bool ok = true;
  bool cut = false;  // the text ended early

  void fail(bool at_end) {
    // Only the first failure decides whether the text was cut, as ok is false for later ones.
    cut = cut || (ok && at_end);
    ok = false;
  }
  std::uint64_t number() {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // "12" at the end of the text is cut short, and so is no text at all; "12x", or a number too
    // large for 64 bits, is wrong.
    const bool digits_to_end =
        end == rest.data() + rest.size() && (error == std::errc() || rest.empty());
    if (!ok || error != std::errc() || end == rest.data() + rest.size() || *end != ' ') {
      fail(digits_to_end);
      return 0;
    }
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
    return value;
  }
  std::string name() {
    const std::uint64_t length = number();
    // The length must leave room for the closing space, and is checked before rest is indexed.
    // With "abc" left, a length of 3 counts as cut short; one above the limit is wrong however
    // much text is left.
    if (!ok || length > kLongestName || length >= rest.size() || rest[length] != ' ') {
      fail(length <= kLongestName && length >= rest.size());
      return {};
    }
    std::string text(rest.substr(0, length));
    rest.remove_prefix(length + 1);
    return text;
  }
  v2to3::platform::FileStamp stamp(bool with_digest) {
    v2to3::platform::FileStamp stamp;
    stamp.identity.device = number();
    stamp.identity.inode = number();
    stamp.size = number();
    // Undoes the cast in put_stamp, so a time before the epoch survives: -1 is written as
    // 18446744073709551615.
    stamp.modified_ns = static_cast<std::int64_t>(number());
    stamp.digest = with_digest ? number() : 0;
    return stamp;
  }
  bool literal(std::string_view text) {
    if (ok && rest.substr(0, text.size()) != text) {
      // Cut short only if what is left begins the expected text: for "end\n", "en" is cut and "ex"
      // is wrong.
      fail(rest.size() < text.size() && text.substr(0, rest.size()) == rest);
    }
    if (ok) {
      rest.remove_prefix(text.size());
    }
    return ok;
  }
};

// with_digest must match the flag given to Reader::stamp for the same field, or every later field
// shifts.
void put_stamp(std::string& out, const v2to3::platform::FileStamp& stamp, bool with_digest) {
  put_number(out, stamp.identity.device);
  put_number(out, stamp.identity.inode);
  put_number(out, stamp.size);
  put_number(out, static_cast<std::uint64_t>(stamp.modified_ns));
  if (with_digest) {
    put_number(out, stamp.digest);
  }
}

}  // namespace

std::string encode_journal(const CommitJournal& journal) {
  // One byte holds both flags, with kept outranking committed, so a journal with both set reads
  // back as kept only.
  std::string out(1, journal.kept        ? kJournalKept
                     : journal.committed ? kJournalCommitted
                                         : kJournalPending);
  out += kHeading;
  put_number(out, journal.steps.size());
  out += '\n';
  for (const CommitStep& step : journal.steps) {
    out += static_cast<char>(step.kind);
    out += ' ';
    put_name(out, step.final_name);
    put_name(out, step.staged);
    put_name(out, step.aside);
    put_stamp(out, step.placed, true);
    // Bit 0 is had_earlier and bit 1 is may_replace, so both together give 3.
    put_number(out, (step.had_earlier ? 1U : 0U) | (step.may_replace ? 2U : 0U));
    put_stamp(out, step.earlier, false);
    out += '\n';
  }
  out += kEnd;
  return out;
}

JournalReading decode_journal(const std::string& text, CommitJournal& journal) {
  journal = CommitJournal{};
  // An empty file is a journal created but not yet written.
  if (text.empty()) {
    return JournalReading::kNotBegun;
  }
  if (text[0] != kJournalPending && text[0] != kJournalCommitted && text[0] != kJournalKept) {
    return JournalReading::kUnreadable;
  }
  journal.committed = text[0] == kJournalCommitted;
  journal.kept = text[0] == kJournalKept;
  Reader in{std::string_view(text).substr(1)};
  in.literal(kHeading);
  const std::uint64_t count = in.number();
  in.literal("\n");
  // The count is not trusted for any allocation; each round must consume text, so an oversized
  // count stops at the first failure.
  for (std::uint64_t i = 0; in.ok && i < count; ++i) {
    CommitStep step;
    const char kind = in.rest.empty() ? '\0' : in.rest[0];
    if (kind != CommitStep::kPlace && kind != CommitStep::kSetAside) {
      in.fail(in.rest.empty());
      break;
    }
    step.kind = static_cast<CommitStep::Kind>(kind);
    in.rest.remove_prefix(1);
    in.literal(" ");
    step.final_name = in.name();
    step.staged = in.name();
    step.aside = in.name();
    step.placed = in.stamp(true);
    const std::uint64_t flags = in.number();
    step.had_earlier = (flags & 1U) != 0;
    step.may_replace = (flags & 2U) != 0;
    step.earlier = in.stamp(false);
    in.literal("\n");
    // May add a half-read step, which is discarded with the whole journal below.
    journal.steps.push_back(step);
  }
  in.literal(kEnd);
  if (!in.ok) {
    journal = CommitJournal{};
    // run_commit writes the whole journal before it takes a step, so a text cut short belongs to a
    // commit that has changed nothing.
    return in.cut ? JournalReading::kNotBegun : JournalReading::kUnreadable;
  }
  // Every name is one entry of a folder, never a path out of it.
  const auto entry = [](const std::string& name) {
    return name.find('/') == std::string::npos && name != "." && name != "..";
  };
  const bool wrong_name =
      std::any_of(journal.steps.begin(), journal.steps.end(), [&](const CommitStep& step) {
        // The staged and aside names may be empty, but a step without a final name is refused.
        return !entry(step.final_name) || !entry(step.staged) || !entry(step.aside) ||
               step.final_name.empty();
      });
  // Text after the end line makes the journal unreadable, even if everything before it was well
  // formed.
  if (!in.rest.empty() || wrong_name) {
    journal = CommitJournal{};
    return JournalReading::kUnreadable;
  }
  // A commit of no step has nothing to finish or undo.
  return journal.steps.empty() ? JournalReading::kNotBegun : JournalReading::kCommit;
}

}  // namespace stinfo::publish
