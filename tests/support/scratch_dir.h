#pragma once

// A fresh temporary folder per test, removed with everything in it when the
// test ends. The translator keeps its staging file in the current
// directory, so no two tests may ever share a folder.

#include <string>

#include "street_file_builder.h"

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Makes the folder the current directory until the test ends.
  void enter();

 private:
  std::string path_;
  std::string previous_;
};

bool file_present(const std::string& path);
Bytes read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const Bytes& bytes);
void write_text_file(const std::string& path, const std::string& text);
