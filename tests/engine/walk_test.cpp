/*
 * Exercises the git-aware directory walk and its helpers on real temporary trees. Each fixture
 * test builds files under a fresh mkdtemp folder, runs walkGitAware through walk(), and checks the
 * Report counters, the size-bucketed candidates and the order of progress calls. HomeGuard pins
 * HOME so that the home-dependent rules give fixed results. allSkips and noSkips are the two
 * option baselines. openDescriptors detects leaked folder handles. Table tests call isSystemDir,
 * gitIgnored, isCloudOnly, statEntry and scanOneLevel directly.
 */
#include "engine/walk.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/priority.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;

// Sets HOME for the life of the guard and restores it afterwards (nullptr: unset).
class HomeGuard {
 public:
  explicit HomeGuard(const char* home) {
    if (const char* old = std::getenv("HOME")) saved_ = old;
    if (home) {
      setenv("HOME", home, 1);
    } else {
      unsetenv("HOME");
    }
  }
  ~HomeGuard() {
    if (saved_) {
      setenv("HOME", saved_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

 private:
  // Empty means HOME was unset at construction, which is not the same as HOME set to an empty
  // string.
  std::optional<std::string> saved_;
};

struct WalkOutcome {
  Report report;
  SizeBuckets buckets;
  Status status;
  std::vector<std::string> progressPaths;

  // Every candidate path, sorted.
  std::vector<std::string> candidates() const {
    std::vector<std::string> paths;
    for (const auto& [size, list] : buckets) {
      for (const candidate& c : list) paths.push_back(c.path);
    }
    // Buckets are keyed by size, so flattening them gives an order that depends on file sizes;
    // sorting makes comparisons independent of it.
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

// Leaves every skip switch at its Options default and only lowers MinSize to 1, so the 10-byte
// files made by file() are never too small. The hidden-entry test shows that these defaults skip
// hidden entries.
Options allSkips() {
  Options o;
  o.MinSize = 1;
  return o;
}

Options noSkips() {
  // Same minimum size with all four switches off, so only the rules that apply regardless of
  // switches remain.
  Options o;
  o.MinSize = 1;
  o.SkipHidden = o.SkipDevFolders = o.SkipSystem = o.SkipCloudOnly = false;
  return o;
}

// Descriptors open in this process right now.
size_t openDescriptors() {
  size_t n = 0;
  // Each entry under /proc/self/fd is one open descriptor. The iterator's own descriptor is
  // included on every call, so two counts can still be compared.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX suffix in place, so the template must be a writable array.
    char tmpl[] = "/tmp/kelva-walk-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string at(const std::string& rel) const { return root_ + "/" + rel; }

  // Creates missing parent folders first, then writes size bytes of 'x'; size 0 gives an empty
  // file.
  void file(const std::string& rel, size_t size = 10) {
    fs::create_directories(fs::path(at(rel)).parent_path());
    std::ofstream(at(rel)) << std::string(size, 'x');
  }
  void folder(const std::string& rel) { fs::create_directories(at(rel)); }

  WalkOutcome walk(const Options& opts, const std::string& dir = "",
                   std::function<void(const std::string&)> onProgress = {},
                   std::stop_token stop = {}) {
    WalkOutcome out;
    out.report.opts = opts;
    // Every progress call is checked: phase is "scanning", total is 0, and done matches the
    // report's FilesScanned at that moment. The path is recorded and then passed to the test's own
    // callback.
    ProgressFunc progress = [&](const std::string& phase, int64_t done, int64_t total,
                                const std::string& path) {
      EXPECT_EQ(phase, "scanning");
      EXPECT_EQ(total, 0);
      EXPECT_EQ(done, out.report.FilesScanned);
      out.progressPaths.push_back(path);
      if (onProgress) onProgress(path);
    };
    // The report and buckets are filled in place. Status is empty on success and carries an error,
    // such as cancellation, otherwise.
    out.status =
        walkGitAware(stop, dir.empty() ? root_ : dir, false, {}, out.report, out.buckets, progress);
    return out;
  }

  std::string root_;
};

TEST_F(WalkTest, NeverEnteredFoldersAreNotCountedWhateverTheSwitches) {
  // HOME is the fixture root, so ".local/share/Trash" is the home Trash.
  HomeGuard home(root_.c_str());
  for (const char* name : {".git", ".svn", ".hg", ".Trashes", ".fseventsd", ".Spotlight-V100",
                           ".DocumentRevisions-V100", ".PKInstallSandboxManager-SystemSoftware",
                           ".Trash", ".Trash-1000", ".local/share/Trash"}) {
    file(std::string(name) + "/inside.bin");
  }
  file(".local/share/kept.bin");
  file(".Trashy/kept.bin");  // only the exact ".Trash" and ".Trash-" forms are trash folders
  // Even with noSkips none of these folders is entered, yet FoldersSkipped stays 0: they are
  // dropped without being counted. Only the two kept.bin files are scanned.
  WalkOutcome w = walk(noSkips());
  ASSERT_FALSE(w.status);
  EXPECT_EQ(w.report.FoldersSkipped, 0);
  EXPECT_EQ(w.report.FilesScanned, 2);
  EXPECT_EQ(w.candidates(),
            (std::vector<std::string>{at(".Trashy/kept.bin"), at(".local/share/kept.bin")}));
}

TEST_F(WalkTest, HiddenFoldersFilesAndLinksWithSkipHidden) {
  file(".venv/lib.bin");
  file(".hidden");
  file("visible");
  fs::create_symlink(at("visible"), at(".link"));
  fs::create_symlink(at("visible"), at("link"));

  // With allSkips, .venv is one skipped folder, and .hidden plus the .link symlink are two hidden
  // files, so the hidden rule claims .link before the symlink rule does. Only "link" reaches
  // SymlinksSkipped.
  WalkOutcome on = walk(allSkips());
  EXPECT_EQ(on.report.FoldersSkipped, 1);
  EXPECT_EQ(on.report.HiddenFilesSkipped, 2);
  EXPECT_EQ(on.report.SymlinksSkipped, 1);
  EXPECT_EQ(on.candidates(), std::vector<std::string>{at("visible")});

  // With noSkips, both links count as symlinks and the hidden entries become candidates.
  WalkOutcome off = walk(noSkips());
  EXPECT_EQ(off.report.FoldersSkipped, 0);
  EXPECT_EQ(off.report.HiddenFilesSkipped, 0);
  EXPECT_EQ(off.report.SymlinksSkipped, 2);
  EXPECT_EQ(off.candidates(),
            (std::vector<std::string>{at(".hidden"), at(".venv/lib.bin"), at("visible")}));
}

TEST_F(WalkTest, DeveloperFoldersOnlyWithTheSwitchAndOnlyByExactName) {
  file("node_modules/pkg.js");
  file("Node_Modules/pkg.js");
  file("__pycache__/m.pyc");
  Options opts = noSkips();
  opts.SkipDevFolders = true;
  // Names match case-sensitively: node_modules and __pycache__ are the two skipped folders, while
  // Node_Modules is walked.
  WalkOutcome on = walk(opts);
  EXPECT_EQ(on.report.FoldersSkipped, 2);
  EXPECT_EQ(on.candidates(), std::vector<std::string>{at("Node_Modules/pkg.js")});

  WalkOutcome off = walk(noSkips());
  EXPECT_EQ(off.report.FoldersSkipped, 0);
  EXPECT_EQ(off.candidates().size(), 3u);
}

TEST_F(WalkTest, PackagesAndTheUserLibraryWithSkipSystem) {
  HomeGuard home(root_.c_str());
  file("Photos Library.photoslibrary/db");
  file("Tool.APP/Contents/bin");
  file("x.app");  // a file with a package suffix is examined like any file
  file("Library/Preferences/p.plist");
  file("Documents/Library/kept");
  Options opts = noSkips();
  opts.SkipSystem = true;
  // The three skips are the .photoslibrary package, Tool.APP (suffix matched regardless of case)
  // and root/Library as the home's Library. Documents/Library is not under HOME directly and is
  // walked.
  WalkOutcome w = walk(opts);
  EXPECT_EQ(w.report.FoldersSkipped, 3);
  EXPECT_EQ(w.candidates(), (std::vector<std::string>{at("Documents/Library/kept"), at("x.app")}));

  EXPECT_EQ(walk(noSkips()).candidates().size(), 5u);
}

// Each row sets or unsets HOME first. Top-level names match only directly under /, and package
// suffixes match as a whole suffix, regardless of case. Library directly inside a /Users or /home
// user folder matches whatever HOME is. Any other Library matches only when its parent equals
// HOME, with or without a trailing slash, and only with that exact case.
TEST(IsSystemDirTest, Table) {
  struct {
    const char* path;
    const char* name;
    const char* home;  // nullptr: HOME unset
    bool want;
  } cases[] = {
      {"/System", "System", "/Users/u", true},
      {"/usr", "usr", "/Users/u", true},
      {"/proc", "proc", "/Users/u", true},
      {"/lost+found", "lost+found", "/Users/u", true},
      {"/Users", "Users", "/Users/u", false},
      {"/home", "home", "/Users/u", false},
      {"/data/usr", "usr", "/Users/u", false},
      {"/x/Photos Library.photoslibrary", "Photos Library.photoslibrary", nullptr, true},
      {"/x/Tool.APP", "Tool.APP", nullptr, true},
      {"/x/Tool.apps", "Tool.apps", nullptr, false},
      // The user library: any user's, under /Users or /home, and the home folder's own.
      {"/Users/user1/Library", "Library", "/Users/someone", true},
      {"/Users/user1/Library", "Library", nullptr, true},
      {"/home/user1/Library", "Library", "", true},
      {"/Users/user1/Documents/Library", "Library", "/Users/user1", false},
      {"/Users/user1/Documents/Library", "Library", "/Users/user1/Documents", true},
      {"/Users/user1/Documents/Library", "Library", "/Users/user1/Documents/", true},
      {"/srv/me/Library", "Library", "/srv/me", true},
      {"/srv/me/Library", "Library", nullptr, false},
      {"/srv/me/library", "library", "/srv/me", false},
  };
  for (const auto& c : cases) {
    // A new guard per row restores the process's HOME at the end of each iteration, so rows do not
    // affect each other.
    HomeGuard home(c.home);
    EXPECT_EQ(isSystemDir(c.path, c.name), c.want)
        << c.path << " with HOME " << (c.home ? c.home : "(unset)");
  }
}

TEST_F(WalkTest, SymbolicLinksAreCountedAndNeverFollowed) {
  file("real/data");
  fs::create_symlink(at("real"), at("folder-link"));
  fs::create_symlink(at("real/data"), at("file-link"));
  fs::create_symlink(at("missing"), at("dangling"));
  // The folder link, the file link and the dangling link are all counted as symlinks and none is
  // followed, so real is scanned only once, through its real path.
  WalkOutcome w = walk(allSkips());
  EXPECT_EQ(w.report.SymlinksSkipped, 3);
  EXPECT_EQ(w.report.FilesScanned, 1);
  EXPECT_EQ(w.candidates(), std::vector<std::string>{at("real/data")});
}

TEST_F(WalkTest, FileRulesCountersAndCandidateRecord) {
  file("empty", 0);
  file("small", 99);
  file("exact", 100);
  file("big (1).bin", 250);
  ASSERT_EQ(mkfifo(at("pipe").c_str(), 0644), 0);  // stat only: opening it would block
  Options opts = noSkips();
  opts.MinSize = 100;
  // The doubled trailing slash on the root must not appear in candidate paths, which are compared
  // with single-slash at() values.
  WalkOutcome w = walk(opts, root_ + "//");
  ASSERT_FALSE(w.status);
  // The fifo is not counted, so FilesScanned is 4. The empty file and the 99-byte file fall below
  // MinSize 100 while the 100-byte file passes, so the minimum is inclusive.
  EXPECT_EQ(w.report.FilesScanned, 4);
  EXPECT_EQ(w.report.EmptyFilesSkipped, 1);
  EXPECT_EQ(w.report.SmallFilesSkipped, 1);
  EXPECT_EQ(w.report.CloudFilesSkipped, 0);
  EXPECT_EQ(w.report.Warnings.size(), 0u);
  EXPECT_EQ(w.candidates(), (std::vector<std::string>{at("big (1).bin"), at("exact")}));

  // The 250-byte file is alone in its bucket. Its record carries the size, the priority computed
  // from its path, and the device and inode that stat reports.
  ASSERT_EQ(w.buckets.count(250), 1u);
  const candidate& c = w.buckets.at(250).front();
  struct stat st;
  ASSERT_EQ(stat(at("big (1).bin").c_str(), &st), 0);
  EXPECT_EQ(c.size, 250);
  EXPECT_EQ(c.priority, calculateFilePriority(c.path));
  EXPECT_GT(c.priority, 0);
  EXPECT_EQ(c.dev, static_cast<uint64_t>(st.st_dev));
  EXPECT_EQ(c.ino, static_cast<uint64_t>(st.st_ino));
}

TEST_F(WalkTest, EntriesInByteOrderWithMonotonicProgress) {
  for (const char* name : {"b", "B", "a", "Z", "_", "\xc3\xa9"}) file(name);
  file("m/inner");
  file("m-file");
  WalkOutcome w = walk(allSkips());
  // Entries are taken in raw byte order, so "B", "Z" and "_" precede "a" and "b", and the
  // high-byte name comes last. Folder m is walked on reaching it, before m-file, because the
  // shorter prefix "m" sorts first.
  EXPECT_EQ(w.progressPaths,
            (std::vector<std::string>{at("B"), at("Z"), at("_"), at("a"), at("b"), at("m/inner"),
                                      at("m-file"), at("\xc3\xa9")}));
  EXPECT_EQ(w.report.FilesScanned, 8);
}

TEST_F(WalkTest, GitIgnoreAppliesInsideAWorkingTree) {
  folder(".git");
  // The .git folder makes the root a working tree. *.log drops a.log and src/b.log, build/ drops
  // both build folders at any depth, and the anchored /out drops only the top-level out.
  std::ofstream(at(".gitignore")) << "*.log\nbuild/\n/out\n";
  file("a.log");
  file("keep.txt");
  file("build/x.o");
  file("src/build/y.o");
  file("src/b.log");
  file("out/z");
  WalkOutcome w = walk(noSkips());
  EXPECT_EQ(w.candidates(), (std::vector<std::string>{at(".gitignore"), at("keep.txt")}));
  // Ignored entries are neither counted as scanned files nor added to FoldersSkipped.
  EXPECT_EQ(w.report.FilesScanned, 2);
  EXPECT_EQ(w.report.FoldersSkipped, 0);
  // Ignored files get no progress call either.
  EXPECT_EQ(w.progressPaths, (std::vector<std::string>{at(".gitignore"), at("keep.txt")}));
}

TEST_F(WalkTest, NestedWorkingTreeAddsALayerAndOuterLayersKeepApplying) {
  folder(".git");
  std::ofstream(at(".gitignore")) << "*.tmp\n";
  // A .git file still marks sub as a working tree, which adds a layer for sub/.gitignore.
  file("sub/.git", 5);  // a worktree's ".git" may be a file
  std::ofstream(at("sub/.gitignore")) << "!*.tmp\n*.bak\n";
  file("sub/x.tmp");
  file("sub/y.bak");
  file("y.bak");
  file("other/z.bak");
  WalkOutcome w = walk(allSkips());
  // The outer *.tmp still ignores sub/x.tmp despite sub's !*.tmp, because each layer decides
  // alone. sub's *.bak applies only inside sub, so y.bak and other/z.bak survive.
  EXPECT_EQ(w.candidates(), (std::vector<std::string>{at("other/z.bak"), at("y.bak")}));
}

TEST_F(WalkTest, GitIgnoreHasNoEffectOutsideAWorkingTree) {
  std::ofstream(at(".gitignore")) << "*\n";
  file("a");
  file("child/b");
  // Without .git at the root, the match-everything pattern is not applied and every file,
  // .gitignore included, is a candidate.
  EXPECT_EQ(walk(noSkips()).candidates(),
            (std::vector<std::string>{at(".gitignore"), at("a"), at("child/b")}));
}

TEST_F(WalkTest, RootInsideATreeWithoutItsOwnGitStartsWithoutLayers) {
  folder(".git");
  std::ofstream(at(".gitignore")) << "*.log\n";
  file("child/a.log");
  file("child/repo/.git/HEAD");
  std::ofstream(at("child/repo/.gitignore")) << "*.bin\n";
  file("child/repo/b.bin");
  file("child/repo/c.log");
  // The walk starts at child, which lies inside the root's tree but has no .git of its own, so the
  // root's *.log is not inherited and child/a.log stays. child/repo has its own .git, so its *.bin
  // removes b.bin.
  WalkOutcome w = walk(allSkips(), at("child"));
  EXPECT_EQ(w.candidates(), (std::vector<std::string>{at("child/a.log"), at("child/repo/c.log")}));
}

TEST_F(WalkTest, GitIgnoreThatIsAPipeIsNeverOpened) {
  folder(".git");
  // A fifo named .gitignore would block if opened. The walk must skip it without a warning and
  // apply no pattern, so a.log is kept.
  ASSERT_EQ(mkfifo(at(".gitignore").c_str(), 0644), 0);
  file("a.log");
  WalkOutcome w = walk(allSkips());
  EXPECT_EQ(w.candidates(), std::vector<std::string>{at("a.log")});
  EXPECT_EQ(w.report.Warnings.size(), 0u);
}

TEST(GitIgnoredTest, LayersDecideAloneOutermostFirst) {
  std::vector<gitIgnoreLayer> layers = {
      {"/repo", GitIgnore::compile("*.tmp\n")},
      {"/repo/sub", GitIgnore::compile("!*.tmp\n/local\n")},
  };
  // Each layer matches paths relative to its own folder. An inner negation cannot undo an outer
  // ignore, and the inner /local is anchored to sub, so /repo/local is not ignored.
  EXPECT_TRUE(gitIgnored(layers, "/repo/sub/a.tmp"));
  EXPECT_TRUE(gitIgnored(layers, "/repo/sub/local"));
  EXPECT_FALSE(gitIgnored(layers, "/repo/local"));
  EXPECT_FALSE(gitIgnored(layers, "/elsewhere/a.txt"));
  // Paths are normalised lexically first, so this one falls under /repo. A layer's own folder, and
  // paths that climb out of it with "..", are not ignored.
  EXPECT_TRUE(gitIgnored(layers, "/elsewhere/../repo/x.tmp"));
  EXPECT_FALSE(gitIgnored(layers, "/repo"));
  EXPECT_FALSE(gitIgnored({{"/", GitIgnore::compile("/etc\n")}}, "/home/etc"));
  EXPECT_TRUE(gitIgnored({{"/", GitIgnore::compile("/etc\n")}}, "/etc/x"));
  EXPECT_TRUE(gitIgnored({{".", GitIgnore::compile("a\n")}}, "a/b"));
  EXPECT_FALSE(gitIgnored({{".", GitIgnore::compile("a\n")}}, "../a/b"));
  // A file whose name merely begins with two dots is inside the layer's folder.
  EXPECT_TRUE(gitIgnored({{"/r", GitIgnore::compile("..x\n")}}, "/r/..x"));
}

TEST_F(WalkTest, UnreadableRootIsOneWarning) {
  file("plain");
  // A missing or non-folder root gives exactly one warning and an empty status, not an error as
  // scanOneLevel returns for the same roots.
  WalkOutcome missing = walk(allSkips(), at("missing"));
  EXPECT_FALSE(missing.status);
  EXPECT_EQ(missing.report.Warnings, std::vector<std::string>{"could not read " + at("missing") +
                                                              ": no such file or directory"});
  WalkOutcome notFolder = walk(allSkips(), at("plain"));
  EXPECT_EQ(notFolder.report.Warnings,
            std::vector<std::string>{"could not read " + at("plain") + ": not a directory"});
  EXPECT_TRUE(notFolder.buckets.empty());
}

TEST_F(WalkTest, VanishedFolderAndFileBecomeWarningsAndTheWalkGoesOn) {
  file("a");
  file("b/inside");
  file("c");
  file("d");
  // The listing is read before any entry is examined: remove entries as the walk reaches "a".
  WalkOutcome w = walk(allSkips(), "", [&](const std::string& path) {
    if (path == at("a")) {
      fs::remove_all(at("b"));
      fs::remove(at("c"));
    }
  });
  ASSERT_FALSE(w.status);
  // The removed folder gives "could not read", since its listing fails. The removed file gives
  // "could not stat". The walk still succeeds, with a and d as candidates.
  EXPECT_EQ(w.report.Warnings, (std::vector<std::string>{
                                   "could not read " + at("b") + ": no such file or directory",
                                   "could not stat " + at("c") + ": no such file or directory"}));
  EXPECT_EQ(w.candidates(), (std::vector<std::string>{at("a"), at("d")}));
}

TEST_F(WalkTest, VeryDeepTreeIsWalkedCompletely) {
  std::string rel = "d";
  // 201 nested d folders; the substring of 2*150+1 characters keeps "d" plus 150 "/d", so the
  // middle file sits 151 levels down.
  for (int i = 0; i < 200; ++i) rel += "/d";
  file(rel + "/bottom");
  file(rel.substr(0, 2 * 150 + 1) + "/middle");
  WalkOutcome w = walk(allSkips());
  // Walking this deep must produce no warnings and reach both files.
  EXPECT_EQ(w.report.Warnings.size(), 0u);
  EXPECT_EQ(w.candidates().size(), 2u);
}

TEST_F(WalkTest, CancellationStopsAtTheNextEntryAndClosesEveryFolder) {
  file("a");
  file("b/c/d/e");
  file("b/c/d/f");
  file("g");
  std::stop_source source;
  source.request_stop();
  // A stop requested before the call ends the walk before any file is counted, with the cancelled
  // flag set.
  WalkOutcome before = walk(allSkips(), "", {}, source.get_token());
  ASSERT_TRUE(before.status);
  EXPECT_TRUE(before.status->cancelled);
  EXPECT_EQ(before.report.FilesScanned, 0);

  // Taken after the first walk, so that only the second walk's descriptors are measured.
  const size_t descriptors = openDescriptors();
  std::stop_source during;
  WalkOutcome w = walk(
      allSkips(), "",
      [&](const std::string& path) {
        // Stopping four folders deep: f and g are never reported, and the equal descriptor count
        // proves every folder opened on the way down was closed.
        if (path == at("b/c/d/e")) during.request_stop();
      },
      during.get_token());
  ASSERT_TRUE(w.status);
  EXPECT_EQ(w.status->message, cancelledError().message);
  EXPECT_EQ(w.progressPaths, (std::vector<std::string>{at("a"), at("b/c/d/e")}));
  EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(WalkTest, PseudoFileSystemsAreNeverEntered) {
  // A root on a pseudo file system lists nothing and warns about nothing.
  if (access("/proc/self", F_OK) == 0) {
    WalkOutcome proc = walk(noSkips(), "/proc");
    EXPECT_EQ(proc.report.FilesScanned, 0);
    EXPECT_EQ(proc.report.Warnings.size(), 0u);
  }
  folder("mnt");
  file("kept");
  // Mounting proc needs privileges, so the rest of the test is skipped when mount fails.
  if (mount("proc", at("mnt").c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount proc here";
  }
  WalkOutcome w = walk(noSkips());
  // Detached before TearDown's remove_all runs, so that it does not descend into the proc tree.
  // The mounted folder is neither entered, counted as skipped, nor warned about.
  umount2(at("mnt").c_str(), MNT_DETACH);
  EXPECT_EQ(w.candidates(), std::vector<std::string>{at("kept")});
  EXPECT_EQ(w.report.FilesScanned, 1);
  EXPECT_EQ(w.report.FoldersSkipped, 0);
  EXPECT_EQ(w.report.Warnings.size(), 0u);
}

TEST(IsCloudOnlyTest, OnlyTheDatalessBit) {
  // Only the flag in the first row decides: adding another bit to it keeps the result true, and
  // other high bits without it give false.
  EXPECT_TRUE(isCloudOnly(0x40000000));
  EXPECT_TRUE(isCloudOnly(0x40000000 | 0x20));
  EXPECT_FALSE(isCloudOnly(0));
  EXPECT_FALSE(isCloudOnly(0x80000000 | 0x20000000));
}

TEST_F(WalkTest, StatEntryExaminesOnePath) {
  file("f", 5);
  fs::create_symlink(at("f"), at("l"));
  Report report;
  report.opts = allSkips();
  SizeBuckets buckets;
  // One path, no recursion. The regular file is counted and bucketed, the link counts as a skipped
  // symlink, the folder adds no count, and the missing path becomes a "could not stat" warning.
  statEntry(at("f"), report, buckets);
  statEntry(at("l"), report, buckets);
  statEntry(root_, report, buckets);  // a folder: no count
  statEntry(at("gone"), report, buckets);
  EXPECT_EQ(report.FilesScanned, 1);
  EXPECT_EQ(report.SymlinksSkipped, 1);
  EXPECT_EQ(buckets.at(5).size(), 1u);
  EXPECT_EQ(report.Warnings, std::vector<std::string>{"could not stat " + at("gone") +
                                                      ": no such file or directory"});
}

// Reuses WalkTest's temporary root and helpers under a separate suite name.
class OneLevelTest : public WalkTest {};

TEST_F(OneLevelTest, ExaminesOnlyTheRootsOwnFilesWithNoFolderRules) {
  folder(".git");
  std::ofstream(at(".gitignore")) << "*\n";
  file(".hidden");
  file("a");
  file("sub/deep");
  file("node_modules/x");
  fs::create_symlink(at("sub"), at("folder-link"));
  Report report;
  report.opts = allSkips();
  SizeBuckets buckets;
  // Even with allSkips, one-level scanning applies no gitignore, hidden or folder rules. Hidden
  // files become candidates and no folder is entered or counted, but symlinks are still counted.
  // The trailing slash stays out of candidate paths.
  ASSERT_FALSE(scanOneLevel({}, root_ + "/", report, buckets));
  std::vector<std::string> paths;
  for (const auto& [size, list] : buckets) {
    for (const candidate& c : list) paths.push_back(c.path);
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{at(".gitignore"), at(".hidden"), at("a")}));
  EXPECT_EQ(report.FoldersSkipped, 0);
  EXPECT_EQ(report.HiddenFilesSkipped, 0);
  EXPECT_EQ(report.SymlinksSkipped, 1);
}

TEST_F(OneLevelTest, UnlistableRootEndsWithAnError) {
  file("plain");
  Report report;
  SizeBuckets buckets;
  // Unlike the full walk, an unlistable root returns an error status and adds no warning.
  Status missing = scanOneLevel({}, at("missing"), report, buckets);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->message,
            "error reading directory: " + at("missing") + ": no such file or directory");
  Status plain = scanOneLevel({}, at("plain"), report, buckets);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->message, "error reading directory: " + at("plain") + ": not a directory");
  EXPECT_TRUE(report.Warnings.empty());

  std::stop_source source;
  source.request_stop();
  // A stop requested beforehand gives a cancelled status.
  Status cancelled = scanOneLevel(source.get_token(), root_, report, buckets);
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled->cancelled);
}

}  // namespace
}  // namespace kelva
