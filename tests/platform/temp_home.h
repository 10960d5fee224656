// Every platform test runs with HOME set to a fresh temporary folder. GLib reads HOME (and the
// XDG folders derived from it) once, at first use, so the folder is made and the environment set
// before main runs; it is removed when the process ends.
#pragma once

#include <string>

namespace kelva::test {

// The temporary home folder of this test process.
const std::string& temporaryHome();

}  // namespace kelva::test
