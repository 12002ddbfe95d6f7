/*
 * Tries a short connection to the X server and turns the outcome into a reason, which
 * display_ready prints, or into nothing when a window can open.
 */
#include "app/display_check.hpp"

#include "text/printable.hpp"

#include <X11/Xlib.h>

#include <cstdlib>
#include <iostream>

std::optional<std::string> why_no_window(const char* display_name) {
    if (display_name == nullptr) {
        return std::string("no display (DISPLAY is not set)");
    }
    if (*display_name == '\0') {
        return std::string("no display (DISPLAY is empty)");
    }
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) {
        return "cannot connect to the X display " + printable(display_name);
    }
    // The connection only had to show that the server answers.
    XCloseDisplay(display);
    return std::nullopt;
}

bool display_ready() {
    const std::optional<std::string> reason = why_no_window(std::getenv("DISPLAY"));
    if (reason) {
        std::cerr << "siltbox: cannot open a window: " << *reason << std::endl;
        return false;
    }
    return true;
}
