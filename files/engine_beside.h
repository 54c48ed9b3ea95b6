#pragma once
// A data file's engine data, kept beside it in its companion file
// (EngineCompanionPath) and written and read with it: the data file's own
// bytes never change for them, and a data file without a companion opens as
// it always has. Also where the program's choice of the adapter's port is kept.
#include <QByteArray>
#include <QString>
#include <optional>

#include "acquisition/recorder.h"
#include "base/file_io.h"

class ReadingLog;

// The companion's bytes for the rows of `log` and the values beside each;
// empty when no row has any.
QByteArray EngineBytesOfLog(const ReadingLog& log);
// Gives each row of `log` its values from a companion's bytes (paired by the
// rows' time texts); rows without a value in it have none.
void ApplyEngineToLog(ReadingLog& log, const QByteArray& companion);

// Writes `companion` (the whole file) beside the data file just written at
// `dataPath`. With nothing to write, a companion of an earlier save of that
// name goes, since it would pair its values with this recording's times; only
// a file that is one (it begins with the companion's header) is removed.
FileResult SaveEngineBeside(const QString& dataPath, const QByteArray& companion);
// The companion's bytes of the data file at `dataPath`; empty when it has none
// or it cannot be read.
QByteArray ReadEngineBeside(const QString& dataPath);
// The message for a companion that could not be written (or a stale one that
// could not be removed) beside the data file saved at `dataPath`.
QString EngineNotSavedText(const QString& dataPath, const FileResult& result);

// The adapter's port as the program's own settings file (AFDataLogger.ini at
// `iniPath`) keeps it; none when it keeps nothing usable.
EngineSource ReadEngineSource(const QString& iniPath);
// False when the settings file could not be written.
bool WriteEngineSource(const QString& iniPath, const EngineSource& source);
// How a menu or a message names the choice: "None", "3" or the device.
QString EngineSourceText(const EngineSource& source);
// The choice a user typed: "None" (any case) or "0" for none, a port number
// 1..16, or a device's absolute path; nothing for anything else.
std::optional<EngineSource> ParseEngineSource(const QString& text);
