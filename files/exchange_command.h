#pragma once
// Exports and review reports of a data file without a window: what the
// command line's --export and --report do.

#include <QString>

#include "files/exchange_file.h"

struct CommandOutcome {
  // 0 done, 1 the output could not be written (or is the data file itself), 2 not a readable
  // data file
  int exitCode = 0;
  QString message;  // one line for standard error; empty when all went well
};

// FILE.qmr becomes FILE.csv beside it (or .msl, .txt, .pdf, .table.csv).
QString OutputPathFor(const QString& dataPath, const QString& extension);

// Reads the data file and writes it in `format` to `outputPath`, the rows as a
// replot of the file shows them (the whole recording, not only its last three
// chart sections).
CommandOutcome ExportDataFile(ExchangeFormat format, const QString& dataPath,
                              const QString& outputPath, const QString& programName);

// The mixture table of the data file (MixtureTableCsv, columns by load),
// from its reading lines and the engine values in its companion file. A data
// file without a companion, or whose companion gives none of its readings an
// rpm and a load, is refused (2): an empty table would say the recording was
// looked at and had nothing, when it was never asked.
CommandOutcome ExportMixtureTable(const QString& dataPath, const QString& outputPath);

// The review report of the data file as a one-page PDF. Needs a
// QGuiApplication for the fonts.
CommandOutcome ReportDataFile(const QString& dataPath, const QString& outputPath,
                              const QString& programName);
