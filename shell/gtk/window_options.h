// What the desktop window shows and whom it calls, as the program's entry describes it. Plain
// values, read by the shell on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "service/app.h"
#include "service/shell.h"
#include "shell/assets/assets.h"

namespace kelva {

// A colour with 8-bit channels; alpha 255 is opaque.
struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
};

// The About window: its title, the lines of its message, and the application icon.
struct AboutPanel {
  std::string title;
  std::string message;
  std::string_view iconPng;  // PNG bytes; must outlive the shell
};

struct WindowOptions {
  std::string title;
  int width = 0;  // initial size in pixels
  int height = 0;
  int minWidth = 0;  // the window can't be made smaller than this
  int minHeight = 0;
  Rgba background;  // the web view's colour behind the page
  // The front end: the embedded file served at a path ("/" is "/index.html"), or nullptr.
  const Asset* (*findAsset)(std::string_view path) = nullptr;
  // The start-up hook: called once, on a thread of its own, while the page loads.
  std::function<void(Shell*)> startup;
  // The one bound object whose methods the page calls; must outlive the shell.
  App* bound = nullptr;
  AboutPanel about;
};

}  // namespace kelva
