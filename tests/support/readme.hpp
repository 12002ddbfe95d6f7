#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// The rows of the README's tables of materials under the section `heading` ("## Materials"):
// every line of the section that begins "| `", as written. The tests run from the repository
// root, where the README is.
inline std::vector<std::string> readme_material_rows(const std::string& heading) {
    std::ifstream readme("README.md");
    EXPECT_TRUE(readme) << "run from the repository root";
    std::vector<std::string> rows;
    bool in_section = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("## ", 0) == 0) {
            in_section = line == heading;
            continue;
        }
        if (in_section && line.rfind("| `", 0) == 0) {
            rows.push_back(line);
        }
    }
    return rows;
}
