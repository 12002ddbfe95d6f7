#pragma once

#include <optional>
#include <string>

// The pace a world runs at in the window: a number of steps a second, whatever the frame rate,
// or one step a frame as the program has always run. Told how long each frame came after the one
// before, it says how many steps that frame takes: none, one or several. When the machine cannot
// keep up, what a frame cannot take is dropped, not owed to the frames after it, so a slow moment
// never turns into a burst of steps; the steps dropped are counted and reported now and then.
class Pace {
public:
    // The rates: one step a frame, or from `slowest` to `fastest` steps a second.
    static constexpr int one_step_a_frame = 0;
    static constexpr int slowest = 1;
    static constexpr int fastest = 960;
    // The player's program starts here.
    static constexpr int player_rate = 60;
    // A frame catches up on at most this much time: what a longer frame owes beyond it is dropped.
    static constexpr double most_owed_seconds = 0.1;
    // The steps of one frame take at most about this long, by what the steps before them cost, so
    // that a world too big for its rate still shows 30 frames a second while it falls behind.
    static constexpr double frame_step_budget_seconds = 1.0 / 30;
    // Steps are counted over periods of this much running time; a period that dropped more than
    // one step in `noticed_drop_share` is reported, once after each change of rate and then at
    // most once every `report_interval_seconds` while it lasts.
    static constexpr double period_seconds = 2.0;
    static constexpr int noticed_drop_share = 20;
    static constexpr double report_interval_seconds = 30.0;

    // The rate is kept within its bounds.
    explicit Pace(int rate = one_step_a_frame);

    int rate() const { return current_rate; }
    void set_rate(int rate);
    // The next rate down and up the ladder the keys step along (about halving and doubling):
    // 1, 2, 4, 8, 15, 30, 60, 120, 240, 480, 960, then one step a frame at the top. Down from
    // one step a frame is the step of the ladder at or below half what the world has lately done
    // a second.
    int slower() const;
    int faster() const;

    // The steps of a frame that came `elapsed_seconds` after the one before; none while not
    // running, and a pause owes nothing afterwards.
    int steps_for(double elapsed_seconds, bool running);
    // How many steps' worth a frame that came `elapsed_seconds` after the one before stands for,
    // a fraction of one too, running or not: what a tool held through it does (heat and cool act
    // per step). One at one step a frame; else the rate's share of the time, of at most
    // most_owed_seconds, so that a second held is the rate's steps at any frame rate.
    double steps_worth(double elapsed_seconds) const;
    // What the steps of the last frame cost, for the budget of the frames after it.
    void took(int steps, double seconds);

    // Once, at the end of a period whose drops are to be reported: the steps a second the world
    // actually made in it.
    std::optional<int> lag();

    // Steps dropped since the pace was made or last set.
    long long dropped() const { return dropped_total; }

private:
    int current_rate = one_step_a_frame;
    // Steps owed, as a fraction of one step.
    double owed = 0.0;
    // What one step costs lately, in seconds; 0 until a step has been timed.
    double step_cost = 0.0;
    long long dropped_total = 0;

    // The period being counted.
    double period_elapsed = 0.0;
    long long period_taken = 0;
    long long period_dropped = 0;
    // Steps a second over the last whole period, whatever its drops.
    int last_measured = 0;
    // Running time since the last report, and whether one was made at this rate.
    double since_report = 0.0;
    bool reported = false;
    std::optional<int> pending_report;
};

// The pace as the status line names it: "one step a frame", "1 step a second", "60 steps a
// second".
std::string pace_name(int rate);

// "falling behind: 97 of 120 steps a second".
std::string lag_message(int kept, int rate);
