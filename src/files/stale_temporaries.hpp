#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The temporaries a save killed outright left behind (SIGKILL, a crash, a power cut: nothing a
// handler sees), found and removed by a later save of the same file.
//
// A temporary's name is what mkstemps() makes of `prefix` followed by "XXXXXX": the prefix and
// exactly six letters or digits. Nothing in it says which process made it, so a file is taken for
// a dead save's only when it cannot be a live one's: unchanged for at least `min_age_seconds` (a
// live save writes its file whole within moments of making it). It must also be a regular file of
// this user's, not a link, and hold nothing or begin with (a start of) `signature`, the bytes every
// such file opens with, so that no other file whose name happens to fit is ever touched.

// Whether `name` is one that mkstemps() can make from `prefix` + "XXXXXX".
bool is_temporary_name(std::string_view name, std::string_view prefix);

struct StaleTemporary {
    std::string folder;     // "" for the working folder
    std::string prefix;     // the name up to the six random characters
    std::string signature;  // what every file of this kind opens with
    long min_age_seconds = 60;
};

// Removes what fits `stale` in its folder, judging ages against `now`; returns how many went.
// A folder that cannot be read, or a file that cannot be checked or removed, is left alone: the
// clean-up is a courtesy and never fails the save it comes with.
int remove_stale_temporaries(const StaleTemporary& stale, std::time_t now);
