/*
 * Gives each test a folder of its own and the small file helpers that work in it. The constructor
 * makes the folder, enter moves the process into it, and the destructor moves back before deleting
 * it.
 */
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

ScratchDir::ScratchDir() {
  // mkdtemp replaces the six X characters in this string itself, so it then holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "v2to3-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (!previous_.empty()) {
    (void)::chdir(previous_.c_str());
  }
  std::error_code ignored;
  // A test may have taken rights away from the folder, and without them its entries could not be
  // listed or removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::enter() {
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) != nullptr) {
    previous_ = cwd;
  }
  ASSERT_EQ(::chdir(path_.c_str()), 0);
}

bool file_present(const std::string& path) {
  std::error_code ignored;
  // The entry itself is examined, so a link whose target is missing still counts as present.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

Bytes read_whole_file(const std::string& path) {
  // A file that cannot be opened reads as empty.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_whole_file(const std::string& path, const Bytes& bytes) {
  ASSERT_TRUE(write_bytes_to_file(path, bytes)) << path;
}

void write_text_file(const std::string& path, const std::string& text) {
  write_whole_file(path, Bytes(text.begin(), text.end()));
}
