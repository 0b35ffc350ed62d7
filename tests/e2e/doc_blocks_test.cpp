// The code blocks of the README, the guide under docs/ and CONTRIBUTING.md,
// run from the pages themselves as a user copies them: every ```sh and
// ```python block of a page, in order, in one scratch folder that holds the
// sample and its translation (springfield.st, the set spring3), with the
// built programs first on PATH and the driver's plugin on GDAL_DRIVER_PATH.
// A block that is only an illustration says so (```text). And every
// relative link between the pages leads to a file, and to a heading there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/doc_blocks.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The pages, relative to the project folder.
std::vector<std::string> doc_pages() {
  std::vector<std::string> pages = {"README.md", "CONTRIBUTING.md"};
  for (const char* folder : {"docs", "docs/design"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(V2TO3_SOURCE_DIR) / folder)) {
      if (entry.path().extension() == ".md") {
        pages.push_back(std::string(folder) + "/" + entry.path().filename().string());
      }
    }
  }
  std::sort(pages.begin() + 2, pages.end());
  return pages;
}

std::string page_text(const std::string& page) {
  return read_text(std::string(V2TO3_SOURCE_DIR) + "/" + page);
}

bool is_run(const DocBlock& block) {
  return block.info == "sh" || block.info == "python";
}

// The pages with a block to run.
std::vector<std::string> pages_with_commands() {
  std::vector<std::string> pages;
  for (const std::string& page : doc_pages()) {
    const std::vector<DocBlock> blocks = fenced_blocks(page_text(page));
    if (std::any_of(blocks.begin(), blocks.end(), is_run)) {
      pages.push_back(page);
    }
  }
  return pages;
}

// GitHub's anchor of a heading: lower case, blanks as "-", other marks
// dropped.
std::string anchor_of(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '_') {
      anchor += static_cast<char>(std::tolower(byte));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> anchors_of(const std::string& text) {
  std::set<std::string> anchors;
  bool in_block = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.starts_with("```")) {
      in_block = !in_block;
    } else if (!in_block && line.starts_with("#")) {
      anchors.insert(anchor_of(line.substr(line.find_first_not_of('#') + 1)));
    }
    at = end + 1;
  }
  return anchors;
}

TEST(DocBlocks, EveryBlockSaysWhetherItIsRun) {
  for (const std::string& page : doc_pages()) {
    for (const DocBlock& block : fenced_blocks(page_text(page))) {
      EXPECT_TRUE(is_run(block) || block.info == "text")
          << page << ":" << block.line << ": a block is ```sh or ```python (run by this test) "
          << "or ```text (an illustration), not ```" << block.info;
    }
  }
}

// The targets of a page's Markdown links, [text](target): up to the
// closing parenthesis, with no blank in them.
std::vector<std::string> link_targets(const std::string& text) {
  std::vector<std::string> targets;
  for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
    const std::size_t start = at + 2;
    const std::size_t end = text.find_first_of(") \t\n", start);
    if (end != std::string::npos && end > start && text[end] == ')') {
      targets.push_back(text.substr(start, end - start));
    }
  }
  return targets;
}

TEST(DocBlocks, EveryRelativeLinkLeadsToAFileAndItsHeading) {
  for (const std::string& page : doc_pages()) {
    const std::string text = page_text(page);
    const fs::path folder = (fs::path(V2TO3_SOURCE_DIR) / page).parent_path();
    for (const std::string& target : link_targets(text)) {
      if (target.find("://") != std::string::npos || target.starts_with("mailto:")) {
        continue;
      }
      const std::size_t hash = target.find('#');
      const std::string file = target.substr(0, hash);
      const fs::path path = file.empty() ? fs::path(V2TO3_SOURCE_DIR) / page : folder / file;
      ASSERT_TRUE(fs::exists(path)) << page << ": " << target << " leads to no file";
      if (hash != std::string::npos) {
        EXPECT_EQ(anchors_of(read_text(path.string())).count(target.substr(hash + 1)), 1U)
            << page << ": " << target << " leads to no heading";
      }
    }
  }
}

class PageBlocks : public ::testing::TestWithParam<std::string> {};

TEST_P(PageBlocks, RunInOrderAsCopied) {
  const std::string page = GetParam();
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "springfield\nspring3\n").status, 0);
  ScratchDir tools;
  ASSERT_EQ(::symlink(V2TO3_PROGRAM, tools.file("v2to3").c_str()), 0);
  ASSERT_EQ(::symlink(STINFO_PROGRAM, tools.file("stinfo").c_str()), 0);

  int count = 0;
  for (const DocBlock& block : fenced_blocks(page_text(page))) {
    if (!is_run(block)) {
      continue;
    }
    const std::string file = tools.file("block" + std::to_string(++count));
    write_text_file(file, block.text);
    // Debian's python3, the one with python3-gdal and python3-fiona.
    const std::string run_it =
        std::string("exec env " SANITIZER_PRELOAD " ") +
        (block.info == "sh" ? "bash -e -o pipefail \"$2\"" : "/usr/bin/python3 \"$2\"");
    const ProgramRun run =
        run_program_args("/bin/bash", dir.path(),
                         {"-c", "PATH=\"$0:$PATH\" GDAL_DRIVER_PATH=\"$1\" " + run_it, tools.path(),
                          STREET_PLUGIN_DIR, file});
    EXPECT_EQ(run.status, 0) << page << ":" << block.line << ":\n"
                             << block.text << "--- out:\n"
                             << run.out << "--- err:\n"
                             << run.err;
  }
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(),
      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageBlocks, ::testing::ValuesIn(pages_with_commands()), test_name);

}  // namespace
