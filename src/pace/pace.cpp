#include "pace/pace.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The rates the keys step through, about doubling each time; 15 rather than 16 so that halving
// from 60 and doubling back both land on the rates a player knows.
constexpr int ladder[] = {1, 2, 4, 8, 15, 30, 60, 120, 240, 480, 960};
static_assert(ladder[0] == Pace::slowest && ladder[std::size(ladder) - 1] == Pace::fastest,
              "the ladder spans the rates");

// Before a period has been measured for long enough, this much of one serves.
constexpr double shortest_measure_seconds = 0.25;

}  // namespace

Pace::Pace(int rate) {
    set_rate(rate);
}

void Pace::set_rate(int rate) {
    current_rate = rate <= one_step_a_frame ? one_step_a_frame : std::min(rate, fastest);
    owed = 0.0;
    dropped_total = 0;
    // A new rate is measured and reported afresh; what the world did lately stays known, for the
    // way down from one step a frame.
    if (period_elapsed >= shortest_measure_seconds) {
        last_measured = static_cast<int>(std::lround(period_taken / period_elapsed));
    }
    period_elapsed = 0.0;
    period_taken = 0;
    period_dropped = 0;
    since_report = 0.0;
    reported = false;
    pending_report.reset();
}

int Pace::slower() const {
    int below = current_rate;
    if (current_rate == one_step_a_frame) {
        const int lately = period_elapsed >= shortest_measure_seconds
                               ? static_cast<int>(std::lround(period_taken / period_elapsed))
                               : last_measured;
        // Nothing measured yet: the top of the ladder, the next thing down from the top.
        below = lately > 0 ? lately / 2 + 1 : fastest + 1;
    }
    int slower_rate = slowest;
    for (const int step : ladder) {
        if (step < below) {
            slower_rate = step;
        }
    }
    return slower_rate;
}

int Pace::faster() const {
    if (current_rate == one_step_a_frame) {
        return one_step_a_frame;
    }
    for (const int step : ladder) {
        if (step > current_rate) {
            return step;
        }
    }
    return one_step_a_frame;
}

int Pace::steps_for(double elapsed_seconds, bool running) {
    if (!running) {
        owed = 0.0;
        return 0;
    }
    // A clock that went backwards, or nothing at all, counts as no time.
    const double elapsed = elapsed_seconds > 0.0 ? elapsed_seconds : 0.0;
    long long wanted = 1;
    int taken = 1;
    if (current_rate != one_step_a_frame) {
        owed += elapsed * current_rate;
        const double whole = std::floor(owed);
        owed -= whole;
        // Far more than any frame could owe is still only a lot.
        wanted = static_cast<long long>(std::min(whole, 1e15));
        int cap = std::max(1, static_cast<int>(std::ceil(current_rate * most_owed_seconds)));
        if (step_cost > 0.0) {
            const double affordable = std::floor(frame_step_budget_seconds / step_cost);
            cap = std::min(cap, static_cast<int>(std::max(1.0, std::min(affordable, 1e6))));
        }
        taken = static_cast<int>(std::min<long long>(wanted, cap));
    }
    const long long dropped_now = wanted - taken;
    dropped_total += dropped_now;

    period_elapsed += elapsed;
    period_taken += taken;
    period_dropped += dropped_now;
    if (period_elapsed >= period_seconds) {
        last_measured = static_cast<int>(std::lround(period_taken / period_elapsed));
        since_report += period_elapsed;
        const bool noticed = period_dropped * noticed_drop_share > period_taken + period_dropped;
        if (noticed && (!reported || since_report >= report_interval_seconds)) {
            pending_report = last_measured;
            reported = true;
            since_report = 0.0;
        }
        period_elapsed = 0.0;
        period_taken = 0;
        period_dropped = 0;
    }
    return taken;
}

double Pace::steps_worth(double elapsed_seconds) const {
    if (current_rate == one_step_a_frame) {
        return 1.0;
    }
    return current_rate * std::clamp(elapsed_seconds, 0.0, most_owed_seconds);
}

void Pace::took(int steps, double seconds) {
    if (steps <= 0 || !(seconds >= 0.0)) {
        return;
    }
    const double cost = seconds / steps;
    // Smoothed, so that one slow step (the machine busy elsewhere) does not halve the next frame.
    step_cost = step_cost > 0.0 ? 0.75 * step_cost + 0.25 * cost : cost;
}

std::optional<int> Pace::lag() {
    const std::optional<int> report = pending_report;
    pending_report.reset();
    return report;
}

std::string pace_name(int rate) {
    if (rate == Pace::one_step_a_frame) {
        return "one step a frame";
    }
    return std::to_string(rate) + (rate == 1 ? " step a second" : " steps a second");
}

std::string lag_message(int kept, int rate) {
    return "falling behind: " + std::to_string(kept) + " of " + pace_name(rate);
}
