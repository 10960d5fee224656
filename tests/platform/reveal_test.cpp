// Revealing a file: through a file manager on the session bus, else by opening its folder with
// the default handler. No file manager runs here, so a stand-in owns org.freedesktop.FileManager1
// on a private bus; the default folder handler is a small recording program.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "platform/linux/linux_desktop.h"
#include "tests/platform/folder_recorder.h"
#include "tests/platform/temp_home.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;

const fs::path home() { return test::temporaryHome(); }

// g_filename_to_uri percent-escapes the path, so the space in "report 1.pdf" becomes
// "report%201.pdf" in the expected ShowItems argument; the C string is freed at scope exit after
// the std::string is built from it.
std::string fileUri(const fs::path& path) {
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  return uri;
}

class LinuxReveal : public ::testing::Test {
 protected:
  // The recording default folder handler is installed before each test, then Documents/"report
  // 1.pdf" is created under the process-wide temporary home.
  void SetUp() override {
    test::installFolderRecorder();
    folder_ = home() / "Documents";
    fs::create_directories(folder_);
    file_ = folder_ / "report 1.pdf";
    std::ofstream(file_) << "content";
  }

  fs::path folder_;
  fs::path file_;
};

// The temporary home has unset DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR, so revealItem is
// expected to find no file manager and to open the parent folder, Documents, which the recorder
// reports.
TEST_F(LinuxReveal, WithoutASessionBusOpensTheContainingFolder) {
  LinuxDesktop().revealItem(file_);

  EXPECT_EQ(test::waitForOpenedFolders(), std::vector<std::string>{folder_.string()});
}

// Owns org.freedesktop.FileManager1 on the bus at address and records the ShowItems calls.
class RecordingFileManager {
 public:
  explicit RecordingFileManager(const std::string& address) {
    std::promise<bool> ready;
    std::future<bool> started = ready.get_future();
    // ready is captured by reference, which holds because started.get() blocks until run() sets
    // the value. run() assigns context_ and loop_ before set_value, so those writes are visible to
    // the destructor as well.
    thread_ = std::thread([this, address, &ready] { run(address, ready); });
    started_ = started.get();
  }
  ~RecordingFileManager() {
    if (loop_ != nullptr) {
      // The quit is queued as a one-shot callback on the bus thread's own context instead of
      // touching the loop from this thread; once the loop returns, run() closes the connection,
      // and join() waits for that.
      g_main_context_invoke(
          context_,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    thread_.join();
  }
  bool started() const { return started_; }
  std::vector<std::string> calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }

 private:
  static void onMethodCall(GDBusConnection*, const char*, const char*, const char*,
                           const char* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self) {
    auto* manager = static_cast<RecordingFileManager*>(self);
    g_autofree char* text = g_variant_print(parameters, FALSE);
    {
      std::lock_guard lock(manager->mu_);
      manager->calls_.push_back(std::string(method) + " " + text);
    }
    // A null return value sends an empty reply, so the caller's ShowItems call completes without
    // an error.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void run(const std::string& address, std::promise<bool>& ready) {
    context_ = g_main_context_new();
    // With context_ as the thread default before connecting, the connection's dispatch, including
    // onMethodCall, runs on this thread's loop.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* bus =
        g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
    bool owned = false;
    if (bus != nullptr) {
      g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(
          "<node><interface name='org.freedesktop.FileManager1'>"
          "<method name='ShowItems'><arg type='as' direction='in'/>"
          "<arg type='s' direction='in'/></method></interface></node>",
          nullptr);
      // Static, so the table outlives the registration; only method calls are handled, and the
      // property get and set slots are null.
      static const GDBusInterfaceVTable vtable = {onMethodCall, nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                        &vtable, this, nullptr, nullptr);
      // If the call fails or the reply is not primary ownership, owned stays false and started()
      // reports false to the test.
      g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      guint32 result = 0;
      if (reply != nullptr) g_variant_get(reply, "(u)", &result);
      owned = result == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
    }
    ready.set_value(owned);
    if (owned) g_main_loop_run(loop_);
    if (bus != nullptr) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  bool started_ = false;
  std::mutex mu_;
  std::vector<std::string> calls_;
};

// A private session bus for one test; DBUS_SESSION_BUS_ADDRESS names it while it lives.
class PrivateSessionBus {
 public:
  PrivateSessionBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) { g_test_dbus_up(bus_); }
  ~PrivateSessionBus() {
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  std::string address() const { return g_test_dbus_get_bus_address(bus_); }

 private:
  GTestDBus* bus_;
};

TEST_F(LinuxReveal, AFileManagerOnTheSessionBusIsAskedToShowTheFile) {
  PrivateSessionBus bus;
  RecordingFileManager fileManager(bus.address());
  ASSERT_TRUE(fileManager.started());

  LinuxDesktop().revealItem(file_);

  // One URI is sent, for the file itself and not its folder, and the second argument is an empty
  // string.
  EXPECT_EQ(fileManager.calls(),
            std::vector<std::string>{"ShowItems (['" + fileUri(file_) + "'], '')"});
}

}  // namespace
}  // namespace kelva
