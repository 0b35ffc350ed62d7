#pragma once

// Publishes the three files of a set as one: written in a private folder
// beside them, synced, and renamed into place through stinfo's
// publication (inspector/publish/), so that a failure leaves nothing of
// this run and an earlier set as it was.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "inspector/driver/set_draft.h"

namespace stinfo::driver {

// Finishes or undoes, in the folder of the set's files, a commit that a
// run killed outright left; what it did, in stinfo's words (empty when
// there was none).
std::string recover_set_folder(const std::string& st1);

// None when the set was written (notes then has what the publication said
// all the same: a wait for another writer of the set, a clean-up left
// unfinished); else what failed, in stinfo's words. still_current, when
// given, is asked under the publication's lock, before anything is
// renamed: a non-empty answer (why the set on disk is not the one the
// bytes were made from) refuses the commit.
std::optional<std::string> commit_set(const std::array<std::string, 3>& files,
                                      const SetBytes& bytes, bool overwrite, std::string& notes,
                                      const std::function<std::string()>& still_current = {});

}  // namespace stinfo::driver
