/*
 * Shows the native folder chooser and hands its answer to a callback. showFolderChooser moves the
 * callback to the heap as the signal's data, and onResponse calls it once, then frees it and the
 * dialog; chosenFolder turns the selection into a local path.
 */
#include "shell/gtk/folder_chooser.h"

#include <gtk/gtk.h>

#include <utility>

namespace kelva {
namespace {

using Done = std::function<void(Result<std::string>)>;

Result<std::string> chosenFolder(GtkFileChooser* chooser) {
  GFile* folder = gtk_file_chooser_get_file(chooser);
  // No selected file counts as a cancel and gives an empty path.
  if (folder == nullptr) return std::string();
  char* path = g_file_get_path(folder);
  Result<std::string> chosen = std::string();
  if (path != nullptr) {
    chosen = std::string(path);
  } else {
    // A folder with no local path, such as a remote location, fails with its URI instead.
    char* uri = g_file_get_uri(folder);
    chosen = Error{std::string(uri) + ": not a folder on this computer"};
    g_free(uri);
  }
  g_free(path);
  g_object_unref(folder);
  return chosen;
}

void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* done = static_cast<Done*>(data);
  Result<std::string> chosen = std::string();
  // Any other response, such as cancelling or closing the dialog, answers with an empty string.
  if (response == GTK_RESPONSE_ACCEPT) chosen = chosenFolder(GTK_FILE_CHOOSER(dialog));
  (*done)(std::move(chosen));
  delete done;
  g_object_unref(dialog);
}

}  // namespace

void showFolderChooser(GtkWindow* parent, const std::string& title, Done done) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), FALSE);
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), new Done(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace kelva
