/*
 * Gathers scene files into a sorted list and keeps the browser's filter, selection and scroll
 * position over it. The model works through two levels of index: chosen points into visible, and
 * visible points into all. Each change of the entries or the filter goes through narrow, which
 * rebuilds visible and puts selection and scroll back to the start. Moving the selection does not
 * scroll, so a caller follows it with keep_in_view; scrolling in turn leaves the selection where
 * it was.
 */
#include "browser/browser_model.hpp"

#include "text/printable.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
    for (char& c : text) {
        // The cast keeps tolower defined for bytes above 127, which are negative where char is
        // signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The file's entry, or nothing when it is no regular file or cannot be read about.
std::optional<BrowserEntry> entry_of(const fs::path& path) {
    std::error_code error;
    // The error-code overloads do not throw, so a file that vanishes between the two queries is
    // merely left out of the list.
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error) {
        return std::nullopt;
    }
    // The file clock's time as the system clock's, by the difference of their present moments.
    const auto system_time = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t when = std::chrono::system_clock::to_time_t(system_time);
    return BrowserEntry{path.string(), printable(path.filename().string()), entry_date(when),
                        static_cast<std::int64_t>(when)};
}

}  // namespace

std::string entry_date(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::vector<BrowserEntry> list_scene_files(const std::vector<std::string>& folders,
                                           const std::vector<std::string>& files) {
    std::vector<BrowserEntry> entries;
    std::set<std::string> seen;
    const auto add = [&](const fs::path& path) {
        std::error_code error;
        // Links and dots are resolved so that two spellings of one file share a key; if that
        // fails, the path as given is the key. The entry keeps the spelling met first.
        const fs::path same = fs::weakly_canonical(path, error);
        if (!seen.insert(error ? path.string() : same.string()).second) {
            return;
        }
        if (std::optional<BrowserEntry> entry = entry_of(path)) {
            entries.push_back(std::move(*entry));
        }
    };
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        // A folder that cannot be opened skips the loop, and an error midway ends it with the
        // entries found so far kept.
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            // The match is exact, so "a.SILT" is passed over. Paths in `files` are not held to the
            // extension.
            if (it->path().extension() == ".silt") {
                add(it->path());
            }
        }
    }
    for (const std::string& file : files) {
        add(file);
    }
    std::sort(entries.begin(), entries.end(), [](const BrowserEntry& a, const BrowserEntry& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name < b.name;
    });
    return entries;
}

void BrowserModel::open(std::vector<BrowserEntry> entries) {
    all = std::move(entries);
    filter.clear();
    narrow();
}

void BrowserModel::type(std::uint32_t character) {
    // Control codes such as backspace (8) and Enter (13) also arrive as typed characters, and the
    // lower bound keeps them out of the filter.
    if (character < 32 || character > 126 || filter.size() >= max_typed) {
        return;
    }
    filter += static_cast<char>(character);
    narrow();
}

void BrowserModel::erase_letter() {
    if (!filter.empty()) {
        filter.pop_back();
        narrow();
    }
}

void BrowserModel::narrow() {
    visible.clear();
    const std::string wanted = lower(filter);
    for (std::size_t k = 0; k < all.size(); ++k) {
        // An empty filter is found at the start of any name, so with nothing typed every entry is
        // shown.
        if (lower(all[k].name).find(wanted) != std::string::npos) {
            visible.push_back(k);
        }
    }
    // The old position may lie past the end of the shorter list; 0 is valid whenever anything is
    // shown.
    chosen = 0;
    first_row = 0;
}

std::optional<std::size_t> BrowserModel::selected() const {
    if (visible.empty()) {
        return std::nullopt;
    }
    return chosen;
}

const BrowserEntry* BrowserModel::selected_entry() const {
    return visible.empty() ? nullptr : &all[visible[chosen]];
}

void BrowserModel::move(int columns, int rows, int per_row) {
    if (visible.empty()) {
        return;
    }
    const long last = static_cast<long>(visible.size()) - 1;
    // Signed arithmetic lets a move go below 0 before it is clamped. With 12 shown, 5 a row and 8
    // chosen, one row down gives 13, which becomes 11. One column left of 5 is 4, the end of the
    // row above.
    long to = static_cast<long>(chosen) + columns + static_cast<long>(rows) * per_row;
    // A move down past the last row ends on the last entry; up past the first, on the first.
    to = std::clamp(to, 0L, last);
    chosen = static_cast<std::size_t>(to);
}

void BrowserModel::select(std::size_t shown_index) {
    if (shown_index < visible.size()) {
        chosen = shown_index;
    }
}

void BrowserModel::keep_in_view(int per_row, int rows_fit) {
    // With 5 a row, 3 rows in view and the first row 0, choosing 17 lies in row 3, so the first
    // row becomes 3 + 1 - 3 = 1. The lower bound of 1 prevents a division by zero.
    const std::size_t row = chosen / static_cast<std::size_t>(std::max(per_row, 1));
    const std::size_t fit = static_cast<std::size_t>(std::max(rows_fit, 1));
    if (row < first_row) {
        first_row = row;
    } else if (row >= first_row + fit) {
        first_row = row + 1 - fit;
    }
}

void BrowserModel::scroll(int rows, int per_row, int rows_fit) {
    const std::size_t per = static_cast<std::size_t>(std::max(per_row, 1));
    // Rounded up to count a part-filled row: 21 entries at 5 a row make 5 rows, and with 3 in view
    // the last top row is 2. When all rows fit, it is 0.
    const long total_rows = static_cast<long>((visible.size() + per - 1) / per);
    const long last_top = std::max(0L, total_rows - std::max(rows_fit, 1));
    first_row =
        static_cast<std::size_t>(std::clamp(static_cast<long>(first_row) + rows, 0L, last_top));
}
