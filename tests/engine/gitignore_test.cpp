#include "engine/gitignore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace kelva {
namespace {

struct IgnoreCase {
  const char* patterns;  // the whole .gitignore text
  const char* path;      // relative to its folder; leading elements are folders
  bool ignored;
};

TEST(GitIgnoreTest, PatternTable) {
  const IgnoreCase cases[] = {
      // Names without a slash match at any depth, as files and as folders.
      {"*.o", "a.o", true},
      {"*.o", "x/y/a.o", true},
      {"*.o", "a.oo", false},
      {"*.o", "ao", false},
      {"foo", "foo", true},
      {"foo", "x/foo", true},
      {"foo", "foo/bar", true},
      {"foo", "x/foo/bar", true},
      {"foo", "foobar", false},
      {"*.TXT", "a.txt", false},
      // Comments, blank lines, trailing blanks and escapes.
      {"# comment", "# comment", false},
      {"\\#file", "#file", true},
      {"\n\n   \n", "x", false},
      {"foo   ", "foo", true},
      {"foo\\ ", "foo ", true},
      {"foo\\ ", "foo", false},
      {"\\!important", "!important", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"*.tmp\r\n", "a.tmp", true},
      {"\xEF\xBB\xBF*.tmp", "a.tmp", true},
      // Negation: the last matching pattern of the file decides.
      {"*.log\n!keep.log", "a.log", true},
      {"*.log\n!keep.log", "keep.log", false},
      {"*.log\n!keep.log", "x/keep.log", false},
      {"!keep.log\n*.log", "keep.log", true},
      {"/*\n!/src", "src/a.c", false},
      {"/*\n!/src", "lib/a.c", true},
      // A path inside an ignored folder stays ignored whatever later patterns say.
      {"build/\n!build/keep.txt", "build/keep.txt", true},
      {"out\n!out/a", "out/a", true},
      // A leading or inner slash anchors the pattern to this folder.
      {"/build", "build", true},
      {"/build", "build/x", true},
      {"/build", "src/build", false},
      {"doc/*.txt", "doc/a.txt", true},
      {"doc/*.txt", "x/doc/a.txt", false},
      {"doc/*.txt", "doc/sub/a.txt", false},
      // A trailing slash matches folders only; the last element is never a folder.
      {"build/", "build", false},
      {"build/", "build/x", true},
      {"build/", "src/build/x/y", true},
      {"/src/gen/", "src/gen/a", true},
      {"/src/gen/", "lib/src/gen/a", false},
      // Wildcards never cross a separator.
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "x/a/c", false},
      {"a*c", "a/c", false},
      {"x*", "x\xff", true},
      {"caf?", "caf\xe9", true},
      // Bracket expressions.
      {"[abc].txt", "a.txt", true},
      {"[abc].txt", "d.txt", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]x", "dx", true},
      {"[!a-c]x", "ax", false},
      {"[^a]x", "bx", true},
      {"[]]x", "]x", true},
      {"[!]]x", "ax", true},
      {"[[:digit:]]*.log", "1a.log", true},
      {"[[:digit:]]*.log", "a1.log", false},
      {"a[!b]c", "a/c", false},
      {"a[+-0]c", "a/c", false},
      {"a[+-0]c", "a-c", true},
      {"a[b", "a[b", false},
      // The three forms of "**".
      {"**/foo", "foo", true},
      {"**/foo", "a/b/foo", true},
      {"**/foo", "a/foo/x", true},
      {"**/foo/bar", "x/foo/bar", true},
      {"**/foo/bar", "x/foo/baz", false},
      {"foo/**", "foo/x", true},
      {"foo/**", "foo/a/b", true},
      {"foo/**", "foo", false},
      {"foo/**", "x/foo/a", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "ab", false},
      {"a/**/b", "a/xb", false},
      {"**", "any/thing", true},
      {"a**b", "axxb", true},
      {"a**b", "ax/b", false},
  };
  for (const IgnoreCase& c : cases) {
    EXPECT_EQ(GitIgnore::compile(c.patterns)->ignored(c.path), c.ignored)
        << "patterns \"" << c.patterns << "\", path \"" << c.path << "\"";
  }
}

TEST(GitIgnoreTest, ManyPatternsStillDecideByTheLastMatch) {
  // Enough patterns to make a real file: each one names a different file, then one negation.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "file" + std::to_string(i) + "_*.dat\n";
  text += "!file1999_keep.dat\n";
  auto ignore = GitIgnore::compile(text);
  EXPECT_TRUE(ignore->ignored("deep/file0_x.dat"));
  EXPECT_TRUE(ignore->ignored("file1999_x.dat"));
  EXPECT_FALSE(ignore->ignored("file1999_keep.dat"));
  EXPECT_FALSE(ignore->ignored("other.dat"));
}

class GitIgnoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelva-gitignore-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(GitIgnoreFileTest, CompilesARegularFile) {
  std::ofstream(dir_ + "/.gitignore") << "*.log\n";
  auto ignore = GitIgnore::compileFile(dir_ + "/.gitignore");
  ASSERT_TRUE(ignore.ok()) << ignore.error().message;
  EXPECT_TRUE(ignore.value()->ignored("a.log"));
}

TEST_F(GitIgnoreFileTest, MissingFolderPipeAndLinkAreErrorsNamingThePath) {
  const std::string missing = dir_ + "/missing";
  auto r = GitIgnore::compileFile(missing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, missing + ": no such file or directory");

  std::filesystem::create_directory(dir_ + "/folder");
  EXPECT_FALSE(GitIgnore::compileFile(dir_ + "/folder").ok());

  // A named pipe would block a reader forever: it must be refused without being read.
  ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0644), 0);
  EXPECT_FALSE(GitIgnore::compileFile(dir_ + "/pipe").ok());

  std::ofstream(dir_ + "/real") << "*\n";
  std::filesystem::create_symlink(dir_ + "/real", dir_ + "/link");
  EXPECT_FALSE(GitIgnore::compileFile(dir_ + "/link").ok());
}

}  // namespace
}  // namespace kelva
