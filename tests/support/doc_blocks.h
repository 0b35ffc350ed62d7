#pragma once

// The fenced code blocks of a Markdown page, as a user copies them: the
// text between a line of three backquotes with an info string ("```sh")
// and the next line of three backquotes alone. The tests that run the
// pages' commands take them from the pages themselves.

#include <string>
#include <vector>

struct DocBlock {
  std::string info;     // what follows the opening backquotes: "sh", "text", "" for none
  std::string text;     // the lines inside, each ending in a line feed
  std::size_t line{0};  // the line of the opening fence, from 1
  std::string section;  // the last "## " heading before it, without the hashes
};

// Every fenced block of page, in order. A fence left open ends the page.
std::vector<DocBlock> fenced_blocks(const std::string& page);

// The whole text of a file; empty when it cannot be read.
std::string read_text(const std::string& path);
