// The disks the page offers for a deep scan, from the Desktop's list of mounted volumes. Safe
// from any thread (as the Desktop is).
#pragma once

#include <vector>

#include "engine/result.h"
#include "service/desktop.h"
#include "service/records.h"

namespace kelva {

// The volumes in the Desktop's order with their sizes as text; an empty list when there are
// none. Error: the Desktop's, unchanged.
Result<std::vector<DiskInfo>> listDisks(Desktop& desktop);

}  // namespace kelva
