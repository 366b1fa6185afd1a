// The path plug-in's operations on texts, as tables of (input, result).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/path/posix_path.hpp"

namespace {

namespace pp = vireo::posix_path;

// One input and the exact text the operation must return for it; the loops print the input in
// quotes on failure, so an empty path still shows up as "".
struct One {
  std::string path;
  std::string expected;
};

// Covers the folding edge cases: empty and root-only inputs, runs of slashes collapsing to one
// root, and a trailing "/" kept even after "." or ".." is removed ("a/../" gives "./"). ".." is
// dropped above an absolute root but kept above a relative start, and "...", backslashes and
// non-ASCII bytes stay ordinary segment names.
TEST(PosixPath, Normalize) {
  const One cases[] = {
      {"", "."},
      {".", "."},
      {"..", ".."},
      {"/", "/"},
      {"//", "/"},
      {"///a", "/a"},
      {"a//b/", "a/b/"},
      {"a//b", "a/b"},
      {"./", "./"},
      {"./a", "a"},
      {"a/.", "a"},
      {"a/./", "a/"},
      {"a/..", "."},
      {"a/../", "./"},
      {"../a", "../a"},
      {"a/../../b", "../b"},
      {"../../", "../../"},
      {"/..", "/"},
      {"/../a/..", "/"},
      {"/a/b/../c", "/a/c"},
      {".bashrc", ".bashrc"},
      {"a/.../b", "a/.../b"},
      {"a\\b", "a\\b"},
      {"é/ü/../x", "é/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(pp::normalize(c.path), c.expected) << '"' << c.path << '"';
}

// Trailing slashes are ignored before the last segment is cut, so "a/b//" gives "a". The slashes
// between segments go as well, so "a//b" gives "a", not "a/".
TEST(PosixPath, Dirname) {
  const One cases[] = {
      {"", "."},      {".", "."},    {"..", "."},      {"/", "/"},         {"///", "/"},
      {"a", "."},     {"a/", "."},   {"/a", "/"},      {"//a", "/"},       {"/a/", "/"},
      {"a/b", "a"},   {"a/b/", "a"}, {"a/b//", "a"},   {"a//b", "a"},      {"/a/b/c", "/a/b"},
      {"../a", ".."}, {"./a", "."},  {".bashrc", "."}, {"a/.bashrc", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(pp::dirname(c.path), c.expected) << '"' << c.path << '"';
}

// A leading "." of the last segment never starts an extension: ".bashrc" has none. "..a" yields
// ".a" because its last "." is not its first character.
TEST(PosixPath, Extname) {
  const One cases[] = {
      {"", ""},           {".", ""},       {"..", ""},    {"...", "."},
      {"/", ""},          {"a", ""},       {"a.", "."},   {"a..", "."},
      {".bashrc", ""},    {".a.b", ".b"},  {"..a", ".a"}, {"a.tar.gz", ".gz"},
      {"a.b/", ".b"},     {"a.b//", ".b"}, {"a.b/c", ""}, {"/x/y.txt", ".txt"},
      {"dir.d/file", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pp::extname(c.path), c.expected) << '"' << c.path << '"';
}

// The suffix need not begin with ".": "txt" strips to "a.". A suffix equal to the whole name is
// left alone.
TEST(PosixPath, Basename) {
  struct Case {
    std::string path;
    std::string suffix;
    std::string expected;
  };
  const Case cases[] = {
      {"", "", ""},
      {"/", "", ""},
      {"//", "", ""},
      {".", "", "."},
      {"a", "", "a"},
      {"a/b", "", "b"},
      {"a/b/", "", "b"},
      {"a/b//", "", "b"},
      {"/a.txt", ".txt", "a"},
      {"/a.txt", "txt", "a."},
      {"/a.txt", ".md", "a.txt"},
      {".txt", ".txt", ".txt"},  // the whole name is never stripped away
      {"a.txt/", ".txt", "a"},
      {"a.tar.gz", ".gz", "a.tar"},
      {".bashrc", "", ".bashrc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pp::basename(c.path, c.suffix), c.expected) << '"' << c.path << "\" \"" << c.suffix << '"';
  }
}

TEST(PosixPath, IsAbsolute) {
  EXPECT_TRUE(pp::is_absolute("/"));
  EXPECT_TRUE(pp::is_absolute("//a"));
  EXPECT_TRUE(pp::is_absolute("/.."));
  EXPECT_FALSE(pp::is_absolute(""));
  EXPECT_FALSE(pp::is_absolute("."));
  EXPECT_FALSE(pp::is_absolute("a/b"));
  EXPECT_FALSE(pp::is_absolute("~/a"));
  EXPECT_FALSE(pp::is_absolute(" /a"));
}

struct Many {
  std::vector<std::string> parts;
  std::string expected;
};

// Empty parts are skipped and the rest goes through normalize, so the last part's trailing "/"
// survives and ".." past a relative start stays in the result.
TEST(PosixPath, Join) {
  const Many cases[] = {
      {{}, "."},
      {{""}, "."},
      {{"", ""}, "."},
      {{"a"}, "a"},
      {{"a", "b"}, "a/b"},
      {{"a", "", "/b/"}, "a/b/"},
      {{"/", "a"}, "/a"},
      {{"/", ".."}, "/"},
      {{"a", "/b"}, "a/b"},  // joining never restarts at an absolute part (resolve does)
      {{"a", "..", "..", "b"}, "../b"},
      {{"a/", "./", "b"}, "a/b"},
      {{"..", ""}, ".."},
      {{".", "."}, "."},
  };
  for (const auto& c : cases) EXPECT_EQ(pp::join(c.parts), c.expected) << testing::PrintToString(c.parts);
}

// Every relative case is checked against this fixed current directory; "../../../../.." climbs
// past its three segments and stops at "/".
TEST(PosixPath, Resolve) {
  const std::string cwd = "/home/ada/work";
  const Many cases[] = {
      {{}, "/home/ada/work"},      {{""}, "/home/ada/work"},
      {{"a"}, "/home/ada/work/a"}, {{"a", "b/"}, "/home/ada/work/a/b"},
      {{".."}, "/home/ada"},       {{"../../../../.."}, "/"},
      {{"/a/b/", ".."}, "/a"},     {{"a", "/b", "c"}, "/b/c"},
      {{"/a", "/b"}, "/b"},        {{"/", ""}, "/"},
      {{"/a//b/./c/"}, "/a/b/c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pp::resolve(c.parts, cwd), c.expected) << testing::PrintToString(c.parts);
  }
  // With "/" as the current directory, prefixing must give "/x", not "//x".
  const std::vector<std::string> relative = {"x"};
  EXPECT_EQ(pp::resolve(relative, "/"), "/x");
}

}  // namespace
