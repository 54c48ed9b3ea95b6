#pragma once
// Engine data as the OBD-II adapter delivers it: six channels, each value kept
// with the monotonic time it arrived, so a reading of the mixture can take the
// engine's state of the same moment.
#include <QtGlobal>
#include <array>
#include <deque>
#include <optional>

enum class EngineChannel {
  Rpm,               // rpm
  Load,              // calculated load, %
  Throttle,          // absolute throttle position, %
  ManifoldPressure,  // intake manifold absolute pressure, kPa
  Speed,             // vehicle speed, km/h
  Coolant,           // coolant temperature, degrees C
};
inline constexpr int kEngineChannelCount = 6;
inline constexpr std::array<EngineChannel, kEngineChannelCount> kEngineChannels = {
    EngineChannel::Rpm,      EngineChannel::Load,
    EngineChannel::Throttle, EngineChannel::ManifoldPressure,
    EngineChannel::Speed,    EngineChannel::Coolant,
};

// One value or none for each channel.
struct EngineValues {
  std::array<std::optional<double>, kEngineChannelCount> values;

  std::optional<double> operator[](EngineChannel channel) const {
    return values[static_cast<int>(channel)];
  }
  std::optional<double>& operator[](EngineChannel channel) {
    return values[static_cast<int>(channel)];
  }
  bool IsEmpty() const;
  bool operator==(const EngineValues&) const = default;
};

class EngineHistory {
 public:
  // A value older than this is no longer the engine's state: a reading
  // without a fresher one has none for that channel.
  static constexpr double kFreshSeconds = 1.0;

  // Adds a value that arrived at `monotonicSeconds`; arrivals come in order.
  void Add(EngineChannel channel, double value, double monotonicSeconds);
  // For each channel the newest value that had arrived by `monotonicSeconds`
  // and is at most kFreshSeconds older than it.
  EngineValues At(double monotonicSeconds) const;
  void Clear();

 private:
  struct Sample {
    double at;
    double value;
  };
  // A few seconds of each channel, so a reading handled a little late still
  // finds the values of its own moment rather than later ones.
  std::array<std::deque<Sample>, kEngineChannelCount> samples_;
};
