#pragma once

#include "tools/edit.hpp"

#include <cstdint>
#include <optional>
#include <string>

// The tools that change what lies under the brush instead of painting: heat and cool move its
// temperature by a fixed amount for each step of the pace the button is held (in the window, by
// the time held: the same on every machine, whatever its frame rate), ignite lights what burns.
// They add no particles. In the window they are chosen from the material panel's tools group. The
// player's program offers wind as well (tools/wind_tool.hpp), which blows the air under the
// brush along a drag instead of changing the cells.
enum class CellTool : std::uint8_t { Heat, Cool, Ignite, Wind };

constexpr CellTool cell_tools[] = {CellTool::Heat, CellTool::Cool, CellTool::Ignite};
// The player's program's: the same, then wind.
constexpr CellTool player_cell_tools[] = {CellTool::Heat, CellTool::Cool, CellTool::Ignite,
                                          CellTool::Wind};

// Degrees a step that heat adds and cool takes: a second at 60 steps a second is 600.
constexpr float temperature_tool_step = 10.0f;

// "heat", "cool", "ignite".
const char* cell_tool_name(CellTool tool);
// What the panel says of it.
const char* cell_tool_description(CellTool tool);
// The status line's words for it, with the amount: "heat: +10 degrees a step".
std::string cell_tool_status(CellTool tool);
// What it does over `steps` steps of the pace, a fraction of one too (with the brush the default
// until one is given): heat and cool move by temperature_tool_step for each; wind, which changes
// only the air, does nothing to the cells.
Edit cell_tool_action(CellTool tool, double steps = 1.0);
