#pragma once

// stinfo FILE: the input opened once, its summary, records or JSON, and
// the outputs asked for (map, page, export) made from it.

#include <ostream>

#include "inspector/command/stinfo_options.h"

namespace stinfo::command {

int inspect(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace stinfo::command
