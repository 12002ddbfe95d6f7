#pragma once

#include <optional>
#include <string>

// Whether the window can open at all, asked before anything else of a window's run starts, so
// that a run without a display ends with a message and status 1 rather than an abort deep in the
// window library.

// Why no window can open on the X display named `display_name` (DISPLAY's value, or null when it
// is not set), or nothing when its server answers.
std::optional<std::string> why_no_window(const char* display_name);

// Asks for the display in DISPLAY; when there is none, says so on standard error
// ("siltbox: cannot open a window: ...") and returns false.
bool display_ready();
