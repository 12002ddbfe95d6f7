/*
 * Turns a choice of cell tool into the words shown for it and into the Edit that carries it out.
 * The four functions switch on the enum separately and share no state, so a new tool needs a case
 * in each.
 */
#include "tools/temperature_tool.hpp"

const char* cell_tool_name(CellTool tool) {
    switch (tool) {
        case CellTool::Heat:
            return "heat";
        case CellTool::Cool:
            return "cool";
        case CellTool::Ignite:
            return "ignite";
        case CellTool::Wind:
            return "wind";
    }
    return "";
}

const char* cell_tool_description(CellTool tool) {
    switch (tool) {
        case CellTool::Heat:
            // The 10 here and in cell_tool_status is plain text, so a change to
            // temperature_tool_step must be copied into both by hand.
            return "tool: warms what lies under the brush by 10 degrees a step, up to 5000";
        case CellTool::Cool:
            return "tool: cools what lies under the brush by 10 degrees a step, down to -273";
        case CellTool::Ignite:
            return "tool: sets alight what burns under the brush";
        case CellTool::Wind:
            return "tool: a drag blows the air under the brush along it (natural rules)";
    }
    return "";
}

std::string cell_tool_status(CellTool tool) {
    switch (tool) {
        case CellTool::Heat:
            return "heat: +10 degrees a step";
        case CellTool::Cool:
            return "cool: -10 degrees a step";
        case CellTool::Ignite:
            return "ignite: lights what burns";
        case CellTool::Wind:
            return "wind: drag to blow the air";
    }
    return "";
}

Edit cell_tool_action(CellTool tool, double steps) {
    // Fractions of a step count: 0.5 steps makes 5 degrees.
    const float degrees = static_cast<float>(temperature_tool_step * steps);
    switch (tool) {
        case CellTool::Heat:
            return Edit::heat(degrees);
        case CellTool::Cool:
            return Edit::heat(-degrees);
        case CellTool::Ignite:
            return Edit::ignite();
        case CellTool::Wind:
            // Zero degrees, so the cells keep their temperature; the air is moved by blow_wind.
            return Edit::heat(0.0f);
    }
    return Edit::ignite();
}
