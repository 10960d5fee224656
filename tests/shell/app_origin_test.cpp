// What the window's web view may load: only its own embedded files, never a remote page, and
// the content security policy every embedded file carries.

#include "shell/gtk/app_origin.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace kelva {
namespace {

TEST(AppOrigin, TheViewShowsOnlyItsOwnFilesAndOpensNoWindow) {
  for (const char* uri : {"kelva://app/", "kelva://app/index.html", "kelva://app/assets/x.js",
                          "kelva://app/?q=1#top"}) {
    EXPECT_TRUE(allowsPageRequest(PageRequest::kNavigation, uri)) << uri;
    EXPECT_FALSE(allowsPageRequest(PageRequest::kNewWindow, uri)) << uri;
  }
  for (const char* uri :
       {"", "https://example.com/", "http://127.0.0.1:8080/", "file:///etc/passwd",
        "data:text/html,<script>1</script>", "javascript:alert(1)", "about:blank", "kelva://app",
        "kelva://app.example.com/", "kelva://application/", "kelva://other/", "kelva://x@app/",
        "KELVA://APP/", " kelva://app/", "https://kelva://app/", "blob:kelva://app/1"}) {
    EXPECT_FALSE(allowsPageRequest(PageRequest::kNavigation, uri)) << uri;
    EXPECT_FALSE(allowsPageRequest(PageRequest::kNewWindow, uri)) << uri;
  }
}

// Every source any directive names is the page's own origin, "none", inline styles or data:
// pictures and fonts; scripts are the app's own and nothing may be fetched from elsewhere.
TEST(AppOrigin, ThePolicyAdmitsNoOtherOrigin) {
  const std::string policy = kContentSecurityPolicy;
  const std::set<std::string> allowed = {"'self'", "'none'", "'unsafe-inline'", "data:"};
  std::set<std::string> directives;
  std::istringstream list(policy);
  for (std::string directive; std::getline(list, directive, ';');) {
    std::istringstream words(directive);
    std::string name;
    words >> name;
    directives.insert(name);
    for (std::string source; words >> source;) {
      EXPECT_TRUE(allowed.count(source)) << name << " " << source;
      if (name == "script-src" || name == "connect-src" || name == "default-src") {
        EXPECT_EQ(source, "'self'") << name;
      }
    }
  }
  for (const char* name : {"default-src", "script-src", "connect-src", "object-src", "frame-src",
                           "base-uri", "form-action"}) {
    EXPECT_TRUE(directives.count(name)) << name;
  }
}

}  // namespace
}  // namespace kelva
