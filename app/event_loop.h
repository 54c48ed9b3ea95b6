#pragma once
// Long operations let the window's events run at fixed points, so clicks,
// keys, menu commands and timer ticks can run inside them.

// Runs every event that is waiting (input, paint, timers), then returns at once.
void LetEventsRun();

// One iteration of a wait loop (the frame reader's polls and the start-up
// calibration of its patience): runs what is waiting, and when nothing is,
// sleeps until an event comes (port data, a timer, input) or about 10 ms have
// passed. A loop of these does not spin the processor, and its count of
// iterations measures time the same way on a fast and a slow computer.
void WaitForEventsBriefly();

// Runs what is waiting, and when nothing is, sleeps until an event comes or
// `milliseconds` have passed. True when it returned because an event was
// handled before the time was up (the caller may look for new port data).
bool WaitForEventsAtMost(int milliseconds);

// How long one wait of WaitForEventsBriefly lasts at most.
constexpr int kBriefWaitMilliseconds = 10;
