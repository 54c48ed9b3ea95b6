#include "sim/engine_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace engine_model {
namespace {

// A quantity over one cycle: values at given times, eased in between. A pull
// gains rpm at a nearly steady rate, so its segment is linear; everything else
// swings in and out of a change with a cosine ease.
struct Key {
  double at;
  double value;
  bool linearToNext = false;
};

double Follow(const Key* keys, std::size_t count, double within) {
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const Key& from = keys[i];
    const Key& to = keys[i + 1];
    if (within < from.at || within >= to.at) continue;
    const double u = (within - from.at) / (to.at - from.at);
    const double eased = from.linearToNext ? u : (1 - std::cos(std::numbers::pi * u)) / 2;
    return from.value + (to.value - from.value) * eased;
  }
  return keys[count - 1].value;
}

template <std::size_t N>
double Follow(const Key (&keys)[N], double within) {
  return Follow(keys, N, within);
}

// The clutch takes up the drive over the seconds after the tip-in while the
// revs rise, then the pull runs in one gear up to the limiter's neighbourhood;
// after the lift-off the car slows in gear on the overrun, and the clutch goes
// down for idle.
constexpr double kRevsUpSeconds = kTipInSeconds + 1.5;
constexpr double kEngagedSeconds = kTipInSeconds + 3;
constexpr double kClutchSeconds = kIdleAgainSeconds - 2;
constexpr double kSlipRpm = 1900;
constexpr double kPullStartRpm = 2100;
constexpr double kOverrunEndRpm = 1400;
constexpr Key kRpm[] = {
    {0, kIdleRpm},
    {kTipInSeconds, kIdleRpm},
    {kRevsUpSeconds, kSlipRpm, true},
    {kEngagedSeconds, kPullStartRpm, true},
    {kLiftOffSeconds, kPullEndRpm},
    {kClutchSeconds, kOverrunEndRpm},
    {kIdleAgainSeconds, kIdleRpm},
    {kCycleSeconds, kIdleRpm},
};

// Closed throttle reads a little above zero, as most sensors do.
constexpr double kClosedThrottle = 1.2;
constexpr Key kThrottle[] = {
    {0, kClosedThrottle},
    {kTipInSeconds, kClosedThrottle},
    {kTipInSeconds + 0.4, 100},
    {kLiftOffSeconds, 100},
    {kLiftOffSeconds + 0.3, kClosedThrottle},
    {kCycleSeconds, kClosedThrottle},
};

// Calculated load and manifold pressure follow the throttle, a little slower
// (the manifold fills); at full throttle the load sags as breathing falls off
// near the top of the pull. On the overrun both drop below idle's.
constexpr Key kLoad[] = {
    {0, 21},
    {kTipInSeconds, 21},
    {kTipInSeconds + 0.6, 98, true},
    {kLiftOffSeconds, 91},
    {kLiftOffSeconds + 0.6, 6},
    {kClutchSeconds, 6},
    {kIdleAgainSeconds, 21},
    {kCycleSeconds, 21},
};
constexpr Key kManifold[] = {
    {0, 32},
    {kTipInSeconds, 32},
    {kTipInSeconds + 0.6, 98, true},
    {kLiftOffSeconds, 96},
    {kLiftOffSeconds + 0.6, 22},
    {kClutchSeconds, 22},
    {kIdleAgainSeconds, 32},
    {kCycleSeconds, 32},
};

// Standing at idle; the clutch slips after the tip-in until it is fully
// engaged, and is let out again for idle: the share of the engine's speed
// that reaches the wheels.
constexpr Key kInGear[] = {
    {0, 0},
    {kTipInSeconds, 0},
    {kEngagedSeconds, 1},
    {kClutchSeconds, 1},
    {kIdleAgainSeconds, 0},
    {kCycleSeconds, 0},
};

// Road speed in the pull's gear, per rpm.
constexpr double kKmhPerRpm = 0.024;

}  // namespace

EngineState EngineAt(double seconds) {
  const double t = std::max(0.0, seconds);
  const double within = t - std::floor(t / kCycleSeconds) * kCycleSeconds;

  EngineState state;
  state.rpm = Follow(kRpm, within);
  state.throttlePercent = Follow(kThrottle, within);
  state.loadPercent = Follow(kLoad, within);
  state.manifoldKpa = Follow(kManifold, within);

  const double overrunRpm = std::max(state.rpm, kOverrunEndRpm);
  state.speedKmh = Follow(kInGear, within) * overrunRpm * kKmhPerRpm;

  // A warm engine: the thermostat holds the coolant near 90 C after a few minutes.
  state.coolantC = 90 - 8 * std::exp(-t / 90);
  return state;
}

}  // namespace engine_model
