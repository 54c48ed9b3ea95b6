#pragma once
// The simulated engine behind both simulators: the wideband logger's mixture
// and the OBD-II adapter's rpm, load and throttle come from the same driving
// cycle on the same time base, so a log of both shows the mixture rich where
// the throttle is wide open, as on a real dyno.
namespace engine_model {

// The cycle, in seconds from its start: idle, tip-in to full throttle, a pull
// through the rev range, lift-off into overrun, back to idle; then again.
inline constexpr double kTipInSeconds = 8;
inline constexpr double kLiftOffSeconds = 20;
inline constexpr double kIdleAgainSeconds = 30;
inline constexpr double kCycleSeconds = 36;

// Idle, and where the pull ends at the lift-off.
inline constexpr double kIdleRpm = 850;
inline constexpr double kPullEndRpm = 6800;

struct EngineState {
  double rpm = 0;
  double loadPercent = 0;      // calculated load value
  double throttlePercent = 0;  // absolute throttle position
  double manifoldKpa = 0;      // intake manifold absolute pressure
  double speedKmh = 0;
  double coolantC = 0;
};

// The engine `seconds` into a run (the cycle repeats; coolant warms up over
// minutes). Every quantity moves smoothly: no step between two nearby times.
EngineState EngineAt(double seconds);

}  // namespace engine_model
