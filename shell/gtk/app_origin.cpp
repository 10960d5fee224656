#include "shell/gtk/app_origin.h"

namespace kelva {

bool isAppUri(std::string_view uri) { return uri.starts_with(kAppStartUri); }

bool allowsPageRequest(PageRequest request, std::string_view uri) {
  return request == PageRequest::kNavigation && isAppUri(uri);
}

}  // namespace kelva
