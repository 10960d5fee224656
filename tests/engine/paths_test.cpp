/*
 * Table tests for the lexical path helpers cleanPath, joinPath, baseName, dirName and relPath,
 * which the tables show work on the strings alone. Each row pairs an input with the expected
 * output, and a failure names the call and its arguments.
 */
#include "engine/paths.h"

#include <gtest/gtest.h>

namespace kelva {
namespace {

struct PathCase {
  const char* in;
  const char* want;
};

// The table shows these rules. An empty path becomes ".", and repeated or trailing slashes fold to
// one. ".." cancels the element before it. A ".." above the root is dropped for absolute paths but
// kept for relative ones. A relative path that cancels out entirely becomes ".".
TEST(PathsTest, CleanPathFoldsSeparatorsDotsAndParents) {
  const PathCase cases[] = {
      {"", "."},
      {".", "."},
      {"..", ".."},
      {"../..", "../.."},
      {"../../abc", "../../abc"},
      {"abc", "abc"},
      {"abc/def", "abc/def"},
      {"/", "/"},
      {"/abc", "/abc"},
      {"abc/", "abc"},
      {"/abc/", "/abc"},
      {"abc//def//ghi", "abc/def/ghi"},
      {"//abc", "/abc"},
      {"///abc//", "/abc"},
      {"abc/./def", "abc/def"},
      {"/./abc/def", "/abc/def"},
      {"abc/.", "abc"},
      {"abc/def/ghi/../jkl", "abc/def/jkl"},
      {"abc/def/../ghi/../jkl", "abc/jkl"},
      {"abc/def/..", "abc"},
      {"abc/def/../..", "."},
      {"/abc/def/../..", "/"},
      {"abc/def/../../..", ".."},
      {"/abc/def/../../..", "/"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
      {"/../abc", "/abc"},
      {"abc/./../def", "def"},
      {"abc//./../def", "def"},
      {"abc/../../././../def", "../../def"},
      {"a/b/c/", "a/b/c"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(cleanPath(c.in), c.want) << "cleanPath(" << c.in << ")";
}

// An empty part is skipped, yet two empty parts give "" rather than "."; any other result is
// cleaned, so "/x" with "../y" gives "/y".
TEST(PathsTest, JoinPathUsesOneSeparatorAndSkipsEmptyParts) {
  struct {
    const char* dir;
    const char* name;
    const char* want;
  } cases[] = {
      {"a", "b", "a/b"}, {"a", "", "a"},       {"", "b", "b"},         {"/", "a", "/a"},
      {"/", "", "/"},    {"a/", "b", "a/b"},   {"a/", "", "a"},        {"", "", ""},
      {".", "a", "a"},   {"/x", "../y", "/y"}, {"/x//", "y/", "/x/y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joinPath(c.dir, c.name), c.want) << "joinPath(" << c.dir << ", " << c.name << ")";
  }
}

// baseName ignores trailing slashes and gives "/" for a path of slashes only. dirName cleans its
// result and treats "x/" as ending in an empty element, so its directory is "x".
TEST(PathsTest, BaseNameAndDirName) {
  const PathCase bases[] = {
      {"", "."},        {".", "."},       {"/.", "."},        {"/", "/"},
      {"////", "/"},    {"x/", "x"},      {"abc", "abc"},     {"abc/def", "def"},
      {"a/b/.x", ".x"}, {"a/b/c.", "c."}, {"a/b/c.x", "c.x"},
  };
  for (const PathCase& c : bases) EXPECT_EQ(baseName(c.in), c.want) << "baseName(" << c.in << ")";

  const PathCase dirs[] = {
      {"", "."},          {".", "."},        {"/.", "/"},        {"/", "/"},
      {"////", "/"},      {"/foo", "/"},     {"x/", "x"},        {"abc", "."},
      {"abc/def", "abc"}, {"a/b/.x", "a/b"}, {"a/b/c.x", "a/b"}, {"/a//b/", "/a/b"},
  };
  for (const PathCase& c : dirs) EXPECT_EQ(dirName(c.in), c.want) << "dirName(" << c.in << ")";
}

// No link or working directory is looked up. No result exists when one path is absolute and the
// other relative, or when base climbs further up than target does, as for "../.." against "..".
TEST(PathsTest, RelPathIsLexical) {
  struct {
    const char* base;
    const char* target;
    const char* want;  // nullptr: no relative path exists
  } cases[] = {
      {"a/b", "a/b", "."},
      {"a/b/.", "a/b", "."},
      {"./a/b", "a/b", "."},
      {"ab/cd", "ab/cde", "../cde"},
      {"ab/cd", "ab/c", "../c"},
      {"a/b", "a/b/c/d", "c/d"},
      {"a/b", "a/b/../c", "../c"},
      {"a/b/../c", "a/b", "../b"},
      {"a/b/c", "a/c/d", "../../c/d"},
      {"a/b", "c/d", "../../c/d"},
      {"a/b/c/d/", "a/b/", "../.."},
      {"../../a/b", "../../a/b/c/d", "c/d"},
      {"/a/b", "/a/b/c/d", "c/d"},
      {"/a/b/c", "/a/c/d", "../../c/d"},
      {"/a/b/c/d", "/a/b", "../.."},
      {"/", "/a", "a"},
      {"/../../a/b", "/../../a/b/c/d", "c/d"},
      {".", "a/b", "a/b"},
      {".", "..", ".."},
      {".", "/", nullptr},
      {"/", ".", nullptr},
      {"../..", "..", nullptr},
      {"a", "/a", nullptr},
      {"/a", "a", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string> got = relPath(c.base, c.target);
    if (c.want == nullptr) {
      // The streamed message, *got included, is only evaluated when the expectation fails, which
      // is exactly when got holds a value.
      EXPECT_FALSE(got.has_value()) << "relPath(" << c.base << ", " << c.target << ") = " << *got;
    } else {
      // ASSERT ends the whole test on failure, so the dereference below never sees an empty
      // optional.
      ASSERT_TRUE(got.has_value()) << "relPath(" << c.base << ", " << c.target << ")";
      EXPECT_EQ(*got, c.want) << "relPath(" << c.base << ", " << c.target << ")";
    }
  }
}

}  // namespace
}  // namespace kelva
