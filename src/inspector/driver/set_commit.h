#pragma once

// Publishes the three files of a set as one: written in a private folder
// beside them, synced, and renamed into place through stinfo's
// publication (inspector/publish/), so that a failure leaves nothing of
// this run and an earlier set as it was.

#include <array>
#include <optional>
#include <string>

#include "inspector/driver/set_draft.h"

// None when the set was written; else what failed, in stinfo's words.
std::optional<std::string> commit_set(const std::array<std::string, 3>& files,
                                      const SetBytes& bytes, bool overwrite);
