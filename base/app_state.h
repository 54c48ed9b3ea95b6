#pragma once
// The one program-wide record of run-time state. MainWindow owns the only
// instance; every procedure reads and writes its fields directly. Before
// start-up every number is 0 and every text empty; start-up fills it.
// Flags hold 0 or 1. Widths follow the stored formats (int16 flags and codes).

#include <QString>

constexpr qint16 kLoggerRQG7 = 0;
constexpr qint16 kLoggerRQM9 = 100;
constexpr int kFuelCount = 6;
constexpr int kComPortCount = 4;

struct AppState {
  // Kept in the settings file.
  qint16 stripChartSeconds = 0;  // seconds per chart section; outside 1..1500 means 15
  qint16 lineThickness = 0;      // 0 thin, 1 thick, 2 thickest
  qint16 loggerModel = 0;        // kLoggerRQG7 or kLoggerRQM9; anything but 100 acts as RQ-G7
  qint16 comPorts[kComPortCount] = {};  // 1..16; only entry 0 is used
  qint16 recordToFile = 0;              // 1 = every reading line also goes to the raw file
  QString settingsReserved3, settingsReserved4, settingsReserved5;
  qint16 settingsReserved7 = 0;

  // Mode, fuel and display settings.
  qint16 fuelType = 0;  // 0 gasoline .. 4 CNG, 5 lambda readout; never stored
  double fuelFactors[kFuelCount] = {};
  QString fuelNames[kFuelCount];
  qint16 channelCount = 0;
  QString dataFolder;       // "\AFFiles" below the program's folder
  QString textFolder;       // "\Text\" below the program's folder
  QString programKindName;  // "D/A Dide Zidude"
  QString startHint, stopHint;
  double scaleMin = 0, scaleMax = 0, scaleFactor = 0;  // scaleFactor = 1 / (max - min)

  // File state.
  QString currentFileName;
  QString currentFilePath;
  QString dataFilePath;
  QString comments;
  qint16 dataChanged = 0;  // 1 = a recording started since the last open or save
  qint16 quitCancelled = 0;

  // Start-up lays the chart out only (2); every later update plots (1).
  qint16 doingStripChart = 0;

  // File seek: the file to look for, and afterwards the path chosen.
  QString seekFileName;
};
