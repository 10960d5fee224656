// Derived figures of groups and reports, and the error value of a cancelled scan.
#include "engine/report.h"

#include "engine/result.h"

namespace kelva {

Error cancelledError() { return Error{"scan cancelled", true}; }

bool NeedsReview(const Group& g) { return !g.Ambiguous.empty(); }

int64_t Reclaimable(const Group& g) { return g.Size * static_cast<int64_t>(g.Delete.size()); }

int64_t DeleteCount(const Report& r) {
  int64_t n = 0;
  for (const Group& g : r.Groups) n += static_cast<int64_t>(g.Delete.size());
  return n;
}

int64_t ReviewCount(const Report& r) {
  int64_t n = 0;
  for (const Group& g : r.Groups) n += NeedsReview(g) ? 1 : 0;
  return n;
}

int64_t TotalReclaimable(const Report& r) {
  int64_t total = 0;
  for (const Group& g : r.Groups) total += Reclaimable(g);
  return total;
}

}  // namespace kelva
