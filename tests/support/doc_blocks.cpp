/*
 * Splits a Markdown page into its fenced blocks in one pass, where open tells whether a line is
 * block text or page text.
 */
#include "support/doc_blocks.h"

#include <fstream>
#include <sstream>

std::vector<DocBlock> fenced_blocks(const std::string& page) {
  std::vector<DocBlock> blocks;
  std::istringstream lines(page);
  std::string line;
  std::string section;
  std::size_t number = 0;
  DocBlock* open = nullptr;
  while (std::getline(lines, line)) {
    ++number;
    if (open != nullptr) {
      if (line == "```") {
        open = nullptr;
      } else {
        open->text += line + "\n";
      }
    } else if (line.starts_with("```")) {
      blocks.push_back({line.substr(3), "", number, section});
      // Stays valid while lines are added, because nothing is pushed until the closing fence
      // clears it.
      open = &blocks.back();
    } else if (line.starts_with("## ")) {
      section = line.substr(3);
    }
  }
  return blocks;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
