// The About window: the About title, message and application icon, modal over the main window.
// Main thread.
#pragma once

#include "shell/gtk/window_options.h"

typedef struct _GtkWindow GtkWindow;

namespace kelva {

// Creates the About window for parent, hidden; closing it hides it again, so it can be presented
// as often as wanted. It is destroyed with parent.
GtkWindow* newAboutWindow(GtkWindow* parent, const AboutPanel& about);

// Shows the About window in front, with no text selected.
void presentAboutWindow(GtkWindow* about);

}  // namespace kelva
