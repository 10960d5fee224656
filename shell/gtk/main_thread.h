// Handing work to the GTK main thread, where every GTK and WebKit call must be made.
#pragma once

#include <functional>

namespace kelva {

// True on the thread that runs the default main context (the GTK main thread).
bool onMainThread();

// Runs work on the main thread: at once when called there, otherwise from the main loop, in the
// order posted. Work posted after the main loop has ended never runs. Any thread.
void runOnMainThread(std::function<void()> work);

}  // namespace kelva
