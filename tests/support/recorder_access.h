#pragma once
// A recorder put into a state no logger brings it to on cue: a recording that
// "runs" with no port behind it, so a menu can be seen to stop it first, or a
// reading left from before, so a read can be seen to clear it. Tests read the
// recorder through its own accessors; only the setting up comes through here.
#include "acquisition/recorder.h"

struct RecorderTestAccess {
  static RecordingState& State(Recorder& recorder) { return recorder.rs_; }
};
