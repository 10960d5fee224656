// The application icon (a 1024 x 1024 PNG with alpha, drawn by icon/make_icon.py), compiled into
// the program. Any thread.
#pragma once

#include <string_view>

namespace kelva {

// The icon's PNG bytes; they live as long as the program.
std::string_view applicationIconPng();

// The resource folder that GTK's icon theme searches, and the icon's name there.
inline constexpr char kIconResourcePath[] = "/app/kelva/icons";
inline constexpr char kIconName[] = "kelva";

}  // namespace kelva
