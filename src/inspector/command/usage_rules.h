#pragma once

// The rules of the command line that its parser cannot state: options
// that need another, outputs that would share a file or whose name says
// another format, and the count of --limit.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string>

#include "inspector/command/stinfo_options.h"

namespace stinfo::command {

// The usage error of options that make no sense together, or none.
std::optional<std::string> misuse(const CLI::App& app, const Options& o);

// A count of 0 or more, all digits; none otherwise.
std::optional<std::size_t> count_of(const std::string& text);

// Whether the export into out may write a file named name beside it.
bool export_may_write(const std::string& out, const std::string& name);

}  // namespace stinfo::command
