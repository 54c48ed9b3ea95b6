#pragma once
// Cutting one frame out of the text a read has collected from the logger, and
// turning it into the reading the window shows, logs and plots. No port and no
// widgets here: the frame reader feeds these from the port.
#include <QString>
#include <optional>

// The text that ends every frame: CR for the RQ-M9, CR LF for the RQ-G7 (and
// for any model code other than 100, which acts as an RQ-G7).
QString FrameDelimiterFor(qint16 loggerModel);

// The text between the first two delimiters in `buffer`, or nothing while
// fewer than two have arrived. The text before the first delimiter is the tail
// of a frame that began before the read started listening, so it is dropped;
// anything after the second waits for nobody and is dropped as well.
std::optional<QString> CutFrame(const QString& buffer, const QString& delimiter);

struct FrameReading {
  QString reading;
  // The new caption of the logger status label; nothing leaves it as it is.
  std::optional<QString> status;
};

// One frame of `loggerModel` as the reading text. An RQ-G7 frame already is
// the A/F text and is used as it stands. An RQ-M9 frame is lambda: times 14.7
// and `fuelFactor`, written with "##.00", and the status label is cleared. An
// RQ-M9 frame holding "Not-R" is a not-ready report: "##.000", " T" when it
// mentions "Temp", then " Error"; the text after its first TAB, if it has one,
// is the status for the label.
FrameReading ConvertFrame(const QString& frame, qint16 loggerModel, double fuelFactor);

// The reading of the first whole frame in `buffer`, or nothing while no frame
// is complete.
std::optional<FrameReading> ReadingFromBuffer(const QString& buffer, const QString& delimiter,
                                              qint16 loggerModel, double fuelFactor);
