// Orders and splits one group of equal files into keeper, copies, files for review and hard
// links; orders the groups of a report. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "engine/report.h"

namespace kelva {

// Orders files by Priority ascending, then Path ascending in byte order.
void sortFiles(std::vector<FileRef>& files);

// Builds the group of files (at least two, in keeper order) sharing checksum.
Group classify(const std::string& checksum, std::vector<FileRef> files);

// Orders groups by Reclaimable descending, then Checksum ascending.
void sortGroups(std::vector<Group>& groups);

}  // namespace kelva
