#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// What the browser of scenes and stamps lists and which of it is shown: the files, narrowed to
// the names that hold what is typed, one of them selected, and the rows scrolled to. It knows
// nothing of drawing; the widget (browser/scene_browser.hpp) lays it out in a grid.

// One file to choose from.
struct BrowserEntry {
    std::string path;
    // The file's name, safe to show, and when it was last written, as the local time says it.
    std::string name;
    std::string date;
    // When it was last written, for the order and for telling a changed file from the one seen.
    std::int64_t modified = 0;
};

// The scene files (.silt) in each of `folders` and each of `files` that exists, each once however
// often it is named, newest first (then by name). A folder that cannot be read lists nothing.
std::vector<BrowserEntry> list_scene_files(const std::vector<std::string>& folders,
                                           const std::vector<std::string>& files = {});

// "2027-01-03 15:32" for the local time of `when`.
std::string entry_date(std::time_t when);

class BrowserModel {
public:
    // The longest text it takes.
    static constexpr std::size_t max_typed = 32;

    // Lists `entries` with nothing typed, the first selected and the first row at the top.
    void open(std::vector<BrowserEntry> entries);

    // Adds a typed character (printable ASCII; anything else is ignored) or takes the last one
    // back; the selection goes to the first entry shown.
    void type(std::uint32_t character);
    void erase_letter();
    const std::string& typed() const { return filter; }

    const std::vector<BrowserEntry>& entries() const { return all; }
    // The indices into entries() of those whose names hold the typed text (in any case).
    const std::vector<std::size_t>& shown() const { return visible; }
    // The selected one, as an index into shown(); nothing when none is shown.
    std::optional<std::size_t> selected() const;
    const BrowserEntry* selected_entry() const;

    // Moves the selection by `columns` and `rows` in a grid of `per_row` a row, staying within
    // what is shown.
    void move(int columns, int rows, int per_row);
    void select(std::size_t shown_index);

    // The first row shown in a grid of `per_row` a row with `rows_fit` rows in view, after the
    // selection was last moved: scrolled just enough to keep the selection in view.
    std::size_t top_row() const { return first_row; }
    void keep_in_view(int per_row, int rows_fit);
    // Scrolls by `rows` (the wheel), within the rows there are.
    void scroll(int rows, int per_row, int rows_fit);

private:
    void narrow();

    std::vector<BrowserEntry> all;
    std::vector<std::size_t> visible;
    std::string filter;
    std::size_t chosen = 0;
    std::size_t first_row = 0;
};
