#include "shell/gtk/app_icon.h"

#include <gio/gio.h>

#include <string>

// Defined by glib-compile-resources' output, which the build compiles as C++.
GResource* kelva_icon_get_resource();

namespace kelva {

std::string_view applicationIconPng() {
  // The resource is compiled in, so its bytes are static; the reference is kept for good. The
  // file's place is set by icon/kelva.gresource.xml.
  static GBytes* const png =
      g_resource_lookup_data(kelva_icon_get_resource(),
                             (std::string(kIconResourcePath) + "/512x512@2/apps/kelva.png").c_str(),
                             G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (png == nullptr) return {};
  gsize size = 0;
  const void* data = g_bytes_get_data(png, &size);
  return {static_cast<const char*>(data), size};
}

}  // namespace kelva
