// Showing a file in the file manager: the FileManager1 D-Bus interface that Nautilus, Dolphin,
// Nemo, Caja and Thunar implement, else the containing folder opened with the default handler.

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gio/gio.h>

#include "platform/linux/linux_desktop.h"

namespace kelva {
namespace {

// How long a file manager may take to answer (it may be started by D-Bus activation first).
constexpr int kShowItemsTimeoutMs = 3000;

// The session bus address from the environment or the user's bus socket. GLib's own lookup would
// autolaunch a bus daemon when there is none; a reveal must never start one.
std::optional<std::string> sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return address;
  }
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir == nullptr || *runtimeDir == '\0') {
    return std::nullopt;
  }
  std::string socketPath = std::string(runtimeDir) + "/bus";
  struct stat st;
  if (stat(socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
    return std::nullopt;
  }
  g_autofree char* escaped = g_dbus_address_escape_value(socketPath.c_str());
  return std::string("unix:path=") + escaped;
}

// True when a file manager accepted ShowItems for uri. Uses a private connection, so the process
// is not tied to the bus (a shared bus connection exits the process when the bus goes away).
bool showItemInFileManager(const std::string& uri) {
  std::optional<std::string> address = sessionBusAddress();
  if (!address) {
    return false;
  }
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  g_autoptr(GDBusConnection) bus =
      g_dbus_connection_new_for_address_sync(address->c_str(), flags, nullptr, nullptr, nullptr);
  if (bus == nullptr) {
    return false;
  }
  const char* uris[] = {uri.c_str(), nullptr};
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, nullptr);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  return reply != nullptr;
}

// Opens the folder holding file (the file itself when it has no parent) with the default handler
// for folders. Failures are dropped.
void openContainingFolder(GFile* file) {
  g_autoptr(GFile) parent = g_file_get_parent(file);
  g_autofree char* uri = g_file_get_uri(parent != nullptr ? parent : file);
  g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
}

}  // namespace

void LinuxDesktop::revealItem(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autofree char* uri = g_file_get_uri(file);
  if (!showItemInFileManager(uri)) {
    openContainingFolder(file);
  }
}

}  // namespace kelva
