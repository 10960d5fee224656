/*
 * Turns the Desktop's volume list into DiskInfo rows, one per volume and in the same order, adding
 * each size as humanSize text; a failed listing passes its error on unchanged.
 */
#include "service/disks.h"

#include "service/human_size.h"

namespace kelva {

Result<std::vector<DiskInfo>> listDisks(Desktop& desktop) {
  Result<std::vector<Volume>> volumes = desktop.listVolumes();
  if (!volumes) return volumes.error();
  std::vector<DiskInfo> disks;
  for (const Volume& v : volumes.value()) {
    disks.push_back({v.path, v.name, v.internal, v.totalBytes, v.freeBytes, humanSize(v.totalBytes),
                     humanSize(v.freeBytes)});
  }
  return disks;
}

}  // namespace kelva
