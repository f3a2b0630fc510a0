#pragma once

namespace writer::api {

// Whether anything exists at a narrow path in the ANSI code page.
bool PathExists(const char* ansiPath);

}  // namespace writer::api
