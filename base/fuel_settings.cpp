#include "base/fuel_settings.h"

namespace {

struct FuelRow {
  const char* name;
  double factor;
  // Scale ends for an RQ-G7 and for an RQ-M9. The RQ-M9 reads a wider band,
  // so its dial and chart span more.
  float g7Min, g7Max;
  float m9Min, m9Max;
};

// Propane reads about 1.072 times gasoline (11.8 .. 18.2 on the RQ-G7's span,
// 8.6 .. 21.4 on the RQ-M9's); these ranges keep its readings and its colour
// changes at 14.73 and 17.14 well inside the dial, with whole-number labels.
const FuelRow kFuels[kFuelCount] = {
    {"Fuel: Gasoline", 1.0, 11.0f, 17.0f, 8.0f, 20.0f},
    {"Fuel: Methanol", 0.442, 4.5f, 7.5f, 3.0f, 9.0f},
    {"Fuel: Ethanol", 0.614, 6.0f, 12.0f, 4.0f, 16.0f},
    {"Fuel: Propane", 1.072, 12.0f, 18.0f, 9.0f, 21.0f},
    {"Fuel: CNG", 0.99, 10.0f, 16.0f, 8.0f, 20.0f},
    // The lambda readout divides a gasoline ratio by the stoichiometric 14.7.
    {"Reading Lambda", 1.0 / 14.7, 0.6f, 1.2f, 0.3f, 1.5f},
};

}  // namespace

FuelType KnownFuel(FuelType fuel) { return fuel >= 0 && fuel < kFuelCount ? fuel : kFuelGasoline; }

double FuelFactor(FuelType fuel) { return kFuels[KnownFuel(fuel)].factor; }

QString FuelName(FuelType fuel) { return QString::fromLatin1(kFuels[KnownFuel(fuel)].name); }

void FillFuelTable(double (&factors)[kFuelCount], QString (&names)[kFuelCount]) {
  for (FuelType fuel = 0; fuel < kFuelCount; ++fuel) {
    factors[fuel] = FuelFactor(fuel);
    names[fuel] = FuelName(fuel);
  }
}

StripChartScale StripChartScaleFor(FuelType fuel, LoggerModel model) {
  const FuelRow& row = kFuels[KnownFuel(fuel)];
  float low = row.g7Min;
  float high = row.g7Max;
  if (IsRQM9(model)) {
    low = row.m9Min;
    high = row.m9Max;
  }
  StripChartScale scale;
  scale.scaleMax = high;
  scale.scaleMin = low;
  scale.scaleFactor = 1.0 / (scale.scaleMax - scale.scaleMin);
  return scale;
}

int ThicknessItem(qint16 lineThickness) {
  return lineThickness == 1 || lineThickness == 2 ? lineThickness : 0;
}

QString StopHint() { return QStringLiteral("Click on 'Stop' or press <F2> to stop recording."); }

QString StartHint() {
  return QStringLiteral("Click on 'Start' or press <F1> to ") +
         QStringLiteral("start recording data.");
}
