#include "shell/gtk/about_window.h"

#include <gtk/gtk.h>

namespace kelva {
namespace {

// The dialog's labels are selectable, and the one that takes the focus selects all its text.
void clearSelections(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget) && gtk_label_get_selectable(GTK_LABEL(widget))) {
    gtk_label_select_region(GTK_LABEL(widget), 0, 0);
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    clearSelections(child);
  }
}

}  // namespace

GtkWindow* newAboutWindow(GtkWindow* parent, const AboutPanel& about) {
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  gtk_about_dialog_set_program_name(dialog, about.title.c_str());
  // The version opens the message, so the dialog's own version line stays empty.
  gtk_about_dialog_set_comments(dialog, about.message.c_str());

  GBytes* png = g_bytes_new_static(about.iconPng.data(), about.iconPng.size());
  if (GdkTexture* icon = gdk_texture_new_from_bytes(png, nullptr); icon != nullptr) {
    gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(icon));
    g_object_unref(icon);
  }
  g_bytes_unref(png);

  GtkWindow* window = GTK_WINDOW(dialog);
  // Part of the application, so its shortcuts (Quit) work while the About window has the focus.
  gtk_window_set_application(window, gtk_window_get_application(parent));
  gtk_window_set_transient_for(window, parent);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_destroy_with_parent(window, TRUE);
  gtk_window_set_hide_on_close(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  // Setting the program name resets the title, so the title comes last.
  gtk_window_set_title(window, about.title.c_str());
  return window;
}

void presentAboutWindow(GtkWindow* about) {
  gtk_window_present(about);
  clearSelections(GTK_WIDGET(about));
}

}  // namespace kelva
