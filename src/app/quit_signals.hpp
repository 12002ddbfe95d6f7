#pragma once

// The player's program ends by way of its frame loop when it is asked to by a signal (SIGINT,
// SIGTERM, SIGHUP and SIGQUIT, the ones that would end it at once), so that it keeps its world
// first. A second one while it is on its way out ends it at once.

// Catches the four signals from now on, each that the program does not ignore already.
void catch_quit_signals();
// The signal that asked the program to end, or 0 for none yet.
int quit_signal();
// Ends the program as `signal` would have, once the world is kept.
[[noreturn]] void end_by_signal(int signal);
