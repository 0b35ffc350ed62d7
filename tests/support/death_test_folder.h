#pragma once

// The scratch folder of a death test on Windows, shared with its children.
// GoogleTest starts each child anew in the folder the test program started
// in, so the parent names its scratch folder in the environment, which the
// child inherits, and the child enters it before its statement runs.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <optional>

#include "support/scratch_dir.h"

class DeathTestFolder {
 public:
  DeathTestFolder() {
    if (::testing::internal::InDeathTestChild()) {
      char folder[MAX_PATH] = {};
      const DWORD length = GetEnvironmentVariableA(kVariable, folder, MAX_PATH);
      if (length == 0 || length >= MAX_PATH || SetCurrentDirectoryA(folder) == 0) {
        std::_Exit(99);
      }
      return;
    }
    dir_.emplace();
    dir_->enter();
    SetEnvironmentVariableA(kVariable, dir_->path().c_str());
  }
  ~DeathTestFolder() {
    if (dir_) {
      SetEnvironmentVariableA(kVariable, nullptr);
    }
  }
  DeathTestFolder(const DeathTestFolder&) = delete;
  DeathTestFolder& operator=(const DeathTestFolder&) = delete;

 private:
  static constexpr const char* kVariable = "V2TO3_DEATH_TEST_FOLDER";
  std::optional<ScratchDir> dir_;
};
