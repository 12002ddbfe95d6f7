#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>

// What a file the program makes for the user (a new scene, a screenshot) is called, and the
// permissions it gets.

// siltbox-YYYYMMDD-HHMMSS for the local time `when`, then "-N" for every `number` from 2 on, so
// that files of the same second keep clear of each other, then `extension`.
std::string stamped_file_name(const std::tm& when, int number, const std::string& extension);

// Offers `take` the stamped_file_name()s for `when` and `extension` in `folder`, as
// path_in_folder() writes them, numbers 1, 2 and on up to `attempts` of them, and returns the
// first it takes; when it takes none, the last it was offered. `take` turns a name down by
// returning false, which it does only when a file has that name already; true ends the search at
// that name, whether `take` found it free, made its file there or failed to for another reason.
std::string first_free_file_name(const std::string& folder, const std::tm& when,
                                 const std::string& extension, int attempts,
                                 const std::function<bool(const std::string& path)>& take);

// The permissions the process's umask gives a new file, as open() would give it. For files made
// under a private name first, which start readable by their owner alone.
mode_t new_file_mode();
