#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

// What a file the program makes for the user (a new scene, a screenshot) is called, and the
// permissions it gets.

// siltbox-YYYYMMDD-HHMMSS for the local time `when`, then "-N" for every `number` from 2 on, so
// that files of the same second keep clear of each other, then `extension`.
std::string stamped_file_name(const std::tm& when, int number, const std::string& extension);

// The permissions the process's umask gives a new file, as open() would give it. For files made
// under a private name first, which start readable by their owner alone.
mode_t new_file_mode();
