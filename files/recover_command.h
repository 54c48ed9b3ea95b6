#pragma once
// The latest interrupted recording turned into a data file without a window:
// what the command line's --recover does.
#include <QString>

struct RecoverOutcome {
  // 0 written, 1 the data file could not be written (or is the recording
  // itself), 2 there is nothing to recover
  int exitCode = 0;
  QString written;  // the data file written
  QString message;  // one line for standard error when nothing was written
};

// Takes the recording a dead program left marked in `workFolder`'s TCFiles
// (moving it aside first, as a Start would), or else the newest
// "Interrupted …" file there, and writes it as a data file with its logger,
// fuel and comments: to `saveFile`, or when that is empty into `dataFolder`
// under the interrupted file's name with ".qmr" (" (2)" and so on when taken).
RecoverOutcome RecoverInterrupted(const QString& workFolder, const QString& dataFolder,
                                  const QString& saveFile);
