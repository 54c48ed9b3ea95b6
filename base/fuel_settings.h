#pragma once
// The fuel, logger-model and line-thickness settings as numbers and texts: the
// fuel table, the scale range of gauge and strip chart per fuel and model, and
// the fixed texts the A/F logger mode puts on the window. No widgets here; the
// main window's UpdateForm and SwitchToTC apply these to the menus and labels.

#include <QString>
#include <QtGlobal>

#include "base/app_state.h"

// The fuel the engine burns, or the lambda readout (code 5). Never stored in the
// settings file; a data file opened for another fuel changes it.
using FuelType = qint16;
constexpr FuelType kFuelGasoline = 0;
constexpr FuelType kFuelMethanol = 1;
constexpr FuelType kFuelEthanol = 2;
constexpr FuelType kFuelPropane = 3;
constexpr FuelType kFuelCNG = 4;
constexpr FuelType kFuelLambda = 5;

// The logger model: kLoggerRQM9 (100) or anything else, which behaves as kLoggerRQG7.
using LoggerModel = qint16;
inline bool IsRQM9(LoggerModel model) { return model == kLoggerRQM9; }
// "RQ-G7" or "RQ-M9", as the A/F Sensor Type menu names them.
inline QString LoggerModelName(LoggerModel model) {
  return IsRQM9(model) ? QStringLiteral("RQ-M9") : QStringLiteral("RQ-G7");
}

// A code outside the fuel table (only a damaged data file brings one) is gasoline.
FuelType KnownFuel(FuelType fuel);

// Multiplier from a gasoline air/fuel ratio to the ratio of `fuel` (lambda for
// code 5), and the caption shown below the Start and Stop buttons.
double FuelFactor(FuelType fuel);
QString FuelName(FuelType fuel);
// Both tables at once, entries 0..5, as AppState holds them.
void FillFuelTable(double (&factors)[kFuelCount], QString (&names)[kFuelCount]);

// The vertical range shared by the strip chart and the dial gauge.
struct StripChartScale {
  double scaleMin = 0;
  double scaleMax = 0;
  double scaleFactor = 0;  // 1 / (scaleMax - scaleMin), always positive
};

// The range for a fuel and logger model. The table values pass through single
// precision on the way (0.6 arrives as 0.6000000238), as the gauge and the
// chart have always computed with them.
StripChartScale StripChartScaleFor(FuelType fuel, LoggerModel model);

// Which of "Thin", "Thick", "Thickest" (0, 1, 2) carries the check mark; any
// stored value other than 1 or 2 shows as "Thin".
int ThicknessItem(qint16 lineThickness);

// The hint below the Start and Stop buttons.
QString StopHint();
QString StartHint();

// What the A/F logger mode sets up.
inline const QString kAFDataFolder = QStringLiteral("\\AFFiles");
inline const QString kAFTextFolder = QStringLiteral("\\Text\\");
inline const QString kAFProgramKindName = QStringLiteral("D/A Dide Zidude");
constexpr qint16 kAFChannelCount = 1;
inline const QString kListHeading = QStringLiteral("Time     A/F");
constexpr int kListWidthTwips = 1575;
