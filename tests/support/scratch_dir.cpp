/*
 * Gives a test its own folder: the constructor makes it, enter moves the process into it, and the
 * destructor moves back and deletes it. The helpers below read and write files by path and report
 * failed writes to GoogleTest.
 */
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

// A folder of a fresh random name under the system's temporary folder, for
// this user alone (as mkdtemp makes it); the same on Linux and Windows.
ScratchDir::ScratchDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory gives false for a name already taken, so a clash draws another number.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("v2to3-test-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
      path_ = candidate.generic_string();
    }
  }
  if (path_.empty()) {
    ADD_FAILURE() << "no scratch folder could be made";
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Left first, as Windows does not delete a process's current folder; previous_ is empty if enter
  // never ran.
  if (!previous_.empty()) {
    fs::current_path(previous_, ignored);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDir::enter() {
  std::error_code error;
  previous_ = fs::current_path(error).string();
  fs::current_path(path_, error);
  ASSERT_FALSE(error) << path_ << ": " << error.message();
}

bool file_present(const std::string& path) {
  std::error_code ignored;
  // A link is not followed, so a dangling one counts as present.
  return fs::exists(fs::symlink_status(path, ignored));
}

Bytes read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole_file(const std::string& path, const Bytes& bytes) {
  ASSERT_TRUE(write_bytes_to_file(path, bytes)) << path;
}

void write_text_file(const std::string& path, const std::string& text) {
  write_whole_file(path, Bytes(text.begin(), text.end()));
}
