/*
 * Finds an embedded front-end file by path, treating "/" as "/index.html".
 */
#include "shell/assets/assets.h"

#include <algorithm>

#include "shell/assets/embedded_assets.h"

namespace kelva {

const Asset* findAsset(std::string_view path) {
  if (path == "/") {
    path = "/index.html";
  }
  const Asset* begin = kEmbeddedAssets;
  const Asset* end = kEmbeddedAssets + kEmbeddedAssetCount;
  // Binary search that depends on the table being sorted by path in byte order, the order
  // string_view's < uses.
  const Asset* found = std::lower_bound(
      begin, end, path, [](const Asset& asset, std::string_view key) { return asset.path < key; });
  return found != end && found->path == path ? found : nullptr;
}

}  // namespace kelva
