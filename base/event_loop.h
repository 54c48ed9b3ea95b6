#pragma once
// Long operations let the window's events run at fixed points, so clicks,
// keys, menu commands and timer ticks can run inside them.

// Runs every event that is waiting (input, paint, timers), then returns at once.
void LetEventsRun();

// One iteration of a loop that waits for the clock: runs what is waiting, and
// when nothing is, sleeps until an event comes (port data, a timer, input) or
// about 10 ms have passed. A loop of these does not spin the processor.
void WaitForEventsBriefly();

// Runs what is waiting, and when nothing is, sleeps until an event comes
// (port data, a timer, input); then runs it and returns. The caller keeps a
// timer running when it must wake at a given time.
void WaitForEvents();

// How long one wait of WaitForEventsBriefly lasts at most.
constexpr int kBriefWaitMilliseconds = 10;
