#include "inspector/publish/commit_journal.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kHeading = "stinfo commit journal 1\n";
constexpr std::string_view kEnd = "end\n";

void put_number(std::string& out, std::uint64_t value) {
  out += std::to_string(value);
  out += ' ';
}

// A name as its length and its bytes, so that any byte may be in it.
void put_name(std::string& out, const std::string& name) {
  put_number(out, name.size());
  out += name;
  out += ' ';
}

struct Reader {
  std::string_view rest;
  bool ok = true;

  std::uint64_t number() {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end == rest.data() + rest.size() || *end != ' ') {
      ok = false;
      return 0;
    }
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
    return value;
  }
  std::string name() {
    const std::uint64_t length = number();
    if (!ok || length + 1 > rest.size() || rest[length] != ' ') {
      ok = false;
      return {};
    }
    std::string text(rest.substr(0, length));
    rest.remove_prefix(length + 1);
    return text;
  }
  FileIdentity identity() {
    FileIdentity id;
    id.device = number();
    id.inode = number();
    return id;
  }
  bool literal(std::string_view text) {
    ok = ok && rest.substr(0, text.size()) == text;
    if (ok) {
      rest.remove_prefix(text.size());
    }
    return ok;
  }
};

}  // namespace

std::string encode_journal(const CommitJournal& journal) {
  std::string out(1, journal.committed ? kJournalCommitted : kJournalPending);
  out += kHeading;
  put_number(out, journal.steps.size());
  out += '\n';
  for (const CommitStep& step : journal.steps) {
    out += static_cast<char>(step.kind);
    out += ' ';
    put_name(out, step.final_name);
    put_name(out, step.staged);
    put_name(out, step.aside);
    put_number(out, step.placed.device);
    put_number(out, step.placed.inode);
    put_number(out, (step.had_earlier ? 1U : 0U) | (step.may_replace ? 2U : 0U));
    put_number(out, step.earlier.device);
    put_number(out, step.earlier.inode);
    out += '\n';
  }
  out += kEnd;
  return out;
}

std::optional<CommitJournal> decode_journal(const std::string& text) {
  if (text.empty() || (text[0] != kJournalPending && text[0] != kJournalCommitted)) {
    return std::nullopt;
  }
  CommitJournal journal;
  journal.committed = text[0] == kJournalCommitted;
  Reader in{std::string_view(text).substr(1)};
  in.literal(kHeading);
  const std::uint64_t count = in.number();
  in.literal("\n");
  for (std::uint64_t i = 0; in.ok && i < count; ++i) {
    CommitStep step;
    const char kind = in.rest.empty() ? '\0' : in.rest[0];
    if (kind != CommitStep::kPlace && kind != CommitStep::kSetAside) {
      return std::nullopt;
    }
    step.kind = static_cast<CommitStep::Kind>(kind);
    in.rest.remove_prefix(1);
    in.literal(" ");
    step.final_name = in.name();
    step.staged = in.name();
    step.aside = in.name();
    step.placed = in.identity();
    const std::uint64_t flags = in.number();
    step.had_earlier = (flags & 1U) != 0;
    step.may_replace = (flags & 2U) != 0;
    step.earlier = in.identity();
    in.literal("\n");
    journal.steps.push_back(step);
  }
  if (!in.literal(kEnd) || !in.rest.empty() || journal.steps.empty()) {
    return std::nullopt;
  }
  return journal;
}
