// The modal folder chooser: one existing local folder, no preset folder, no filters, no folder
// creation. Main thread.
#pragma once

#include <functional>
#include <string>

#include "engine/result.h"

typedef struct _GtkWindow GtkWindow;

namespace kelva {

// Shows the chooser titled title over parent and returns at once; later calls done, on the main
// thread, with the chosen folder's absolute path, "" when the user cancels, or the failure.
void showFolderChooser(GtkWindow* parent, const std::string& title,
                       std::function<void(Result<std::string>)> done);

}  // namespace kelva
