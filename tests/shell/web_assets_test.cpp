// The front end embedded in the program, and the page the web shell makes of it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "shell/assets/assets.h"
#include "shell/assets/content_type.h"
#include "shell/web/shell_page.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;

TEST(EmbeddedAssets, EveryFileOfTheBuiltFrontEndIsEmbeddedByteForByte) {
  const fs::path dist = KELVA_FRONTEND_DIST;
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The asset path is the file's path below dist in forward-slash form with a leading slash, so
    // dist/assets/a.js becomes /assets/a.js.
    std::string path = "/" + entry.path().lexically_relative(dist).generic_string();

    const Asset* asset = findAsset(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->path, path);
    EXPECT_EQ(asset->data, bytes) << path;
    EXPECT_EQ(asset->contentType, contentTypeFor(path));
  }
  // More than one file is required so that a nearly empty folder cannot let the loop check
  // nothing.
  EXPECT_GT(files, 1);
}

TEST(EmbeddedAssets, TheRootIsTheIndexPageAndUnknownPathsAreNotFound) {
  const Asset* root = findAsset("/");
  ASSERT_NE(root, nullptr);
  // The root resolves to the very same Asset object as /index.html, not to an equal copy.
  EXPECT_EQ(root, findAsset("/index.html"));
  EXPECT_EQ(root->contentType, "text/html; charset=utf-8");

  // Directories, near-miss names, paths that climb with .. and paths without a leading slash are
  // not assets.
  for (const char* path :
       {"", "/assets", "/assets/", "/index.htm", "/../index.html", "index.html"}) {
    EXPECT_EQ(findAsset(path), nullptr) << path;
  }
}

TEST(EmbeddedAssets, ContentTypesFollowTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Matching ignores case (PHOTO.PNG) and goes by the last extension only (index.js.map), and a
  // dot in a folder name is not an extension (/assets.d/README).
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-1a2B.js", "text/javascript; charset=utf-8"},
      {"/assets/index-1a2B.css", "text/css; charset=utf-8"},
      {"/assets/monogram-x.svg", "image/svg+xml"},
      {"/assets/PHOTO.PNG", "image/png"},
      {"/assets/font.woff2", "font/woff2"},
      {"/assets/index.js.map", "application/json"},
      {"/assets.d/README", "application/octet-stream"},
      {"/assets/archive.xyz", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
  }
}

TEST(ShellPage, TheBridgeScriptComesBeforeThePagesModuleScript) {
  struct Case {
    const char* html;
    const char* page;
  };
  // The bridge script goes before the first module script and repeats that line's indentation
  // after its own line feed. Without a module script it goes just before </head>, and without a
  // head it is put at the front.
  const Case cases[] = {
      {"<head>\n    <script type=\"module\" src=\"/assets/a.js\"></script>\n</head>",
       "<head>\n    <script src=\"/kelva-shell.js\"></script>\n"
       "    <script type=\"module\" src=\"/assets/a.js\"></script>\n</head>"},
      {"<head><title>t</title></head><body></body>",
       "<head><title>t</title><script src=\"/kelva-shell.js\"></script>\n</head><body></body>"},
      {"<p>bare</p>", "<script src=\"/kelva-shell.js\"></script>\n<p>bare</p>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withShellScript(c.html), c.page);
  }
}

}  // namespace
}  // namespace kelva
