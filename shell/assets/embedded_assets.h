// The table of embedded files that embed_assets.cmake generates, sorted by path in byte order.
#pragma once

#include <cstddef>

#include "shell/assets/assets.h"

namespace kelva {

extern const Asset kEmbeddedAssets[];
extern const size_t kEmbeddedAssetCount;

}  // namespace kelva
