#pragma once

// What a run writes to standard output has to arrive: a full disk or a closed pipe is a failure
// like any other, not a silent success.

// Flushes standard output. Returns `status` when everything written to it arrived; otherwise
// says why on standard error ("siltbox: cannot write to standard output: REASON") and returns 1.
int finish_standard_output(int status);
