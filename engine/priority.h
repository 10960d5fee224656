// Copy scores from file names: the lower the score, the more a file looks like the one to keep.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report.h"

namespace kelva {

// One copy marker found at the end of a name stem.
struct marker {
  std::string stem;   // the part before the marker
  int64_t seq = 1;    // its sequence number (1 when absent or too large)
  bool firm = false;  // proves a copy by itself
};

// The lower-cased last path element without its extension ("Report (1).PDF" -> "report (1)").
// Bytes that are not valid UTF-8 are kept as they are.
std::string nameStem(std::string_view path);

// The markers of a stem, in pattern order: "(N)", "copy [N]", then a plain trailing number.
std::vector<marker> copyMarkers(std::string_view stem);

// Score from the file's own name: 1000 + seq for a firm marker, 500 for a copy word, 300 for a
// later-suffix, else 0. 1000 + seq saturates at the largest int64.
int64_t calculateFilePriority(std::string_view path);

// Raises the score of each file whose marker (firm or not) names the stem of a file of the group.
void rankWithinGroup(std::vector<FileRef>& files);

}  // namespace kelva
