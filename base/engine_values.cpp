#include "base/engine_values.h"

#include <algorithm>

namespace {
// How far back a query may look: well beyond the freshness limit, so a
// reading handled a second or two late still finds the values of its moment.
constexpr double kKeepSeconds = 5.0;
}  // namespace

bool EngineValues::IsEmpty() const {
  return std::none_of(values.begin(), values.end(),
                      [](const std::optional<double>& value) { return value.has_value(); });
}

void EngineHistory::Add(EngineChannel channel, double value, double monotonicSeconds) {
  std::deque<Sample>& samples = samples_[static_cast<int>(channel)];
  samples.push_back({monotonicSeconds, value});
  while (samples.front().at < monotonicSeconds - kKeepSeconds) samples.pop_front();
}

EngineValues EngineHistory::At(double monotonicSeconds) const {
  EngineValues result;
  for (int channel = 0; channel < kEngineChannelCount; ++channel) {
    const std::deque<Sample>& samples = samples_[channel];
    // The first sample that arrived after the moment asked for; the one before it is the newest.
    const auto after =
        std::upper_bound(samples.begin(), samples.end(), monotonicSeconds,
                         [](double moment, const Sample& sample) { return moment < sample.at; });
    if (after == samples.begin()) continue;
    const Sample& newest = *std::prev(after);
    if (monotonicSeconds - newest.at <= kFreshSeconds) result.values[channel] = newest.value;
  }
  return result;
}

void EngineHistory::Clear() {
  for (std::deque<Sample>& samples : samples_) samples.clear();
}
