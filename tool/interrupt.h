// Ctrl-C (SIGINT) and SIGTERM noted rather than ending the process at once,
// so that a convert cut short removes its unfinished output before it ends.
#pragma once

// From now on the two signals are noted; one that the process was started
// ignoring (a background job's SIGINT) stays ignored.
void CatchInterrupts();
// Whether one of them arrived.
bool Interrupted();
// Ends the process as the noted signal would have ended it.
[[noreturn]] void EndAsInterrupted();
