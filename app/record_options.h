#pragma once
// The command line of a recording without a screen:
//   --record [--port N|DEVICE] [--model RQ-G7|RQ-M9]
//            [--fuel gasoline|methanol|ethanol|propane|cng|lambda]
//            [--seconds S] [--save FILE] [--reconnect-seconds S]
//            [--engine-port N|DEVICE|None]
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include "app/headless_recording.h"

struct RecordOptionNames {
  QCommandLineOption record{QStringLiteral("record"),
                            QStringLiteral("Record from the logger without a window.")};
  QCommandLineOption port{QStringLiteral("port"),
                          QStringLiteral("Port number 1-16, or a serial device such as "
                                         "/dev/ttyUSB0 (default: the settings file's)."),
                          QStringLiteral("N|DEVICE")};
  QCommandLineOption model{QStringLiteral("model"),
                           QStringLiteral("Logger model, RQ-G7 or RQ-M9 (default: the settings "
                                          "file's); frames of the other model on the line switch "
                                          "to it."),
                           QStringLiteral("MODEL")};
  QCommandLineOption fuel{QStringLiteral("fuel"),
                          QStringLiteral("gasoline, methanol, ethanol, propane, cng or lambda "
                                         "(default: gasoline)."),
                          QStringLiteral("FUEL")};
  QCommandLineOption seconds{QStringLiteral("seconds"),
                             QStringLiteral("Stop after S seconds (default: at SIGINT, "
                                            "SIGTERM or SIGHUP)."),
                             QStringLiteral("S")};
  QCommandLineOption save{QStringLiteral("save"),
                          QStringLiteral("Save the recording to FILE in the program's data file "
                                         "format when it ends (checked before it begins); with "
                                         "--recover, the data file to write."),
                          QStringLiteral("FILE")};

  QCommandLineOption enginePort{
      QStringLiteral("engine-port"),
      QStringLiteral("The OBD-II adapter's port for engine data beside the readings: a port "
                     "number 1-16, a serial device such as /dev/rfcomm0, or None (default: the "
                     "program's own settings file's, AFDataLogger.ini)."),
      QStringLiteral("N|DEVICE")};

  QCommandLineOption reconnectSeconds{
      QStringLiteral("reconnect-seconds"),
      QStringLiteral("Wait up to S seconds for a lost logger to come back; 0 ends the "
                     "recording at once (default: 60)."),
      QStringLiteral("S")};

  void AddTo(QCommandLineParser& parser) const {
    parser.addOptions({record, port, model, fuel, seconds, save, reconnectSeconds, enginePort});
  }
};

// What the parsed options ask for a recording without a screen. The port,
// when given as a device rather than a number, is returned in `device`.
// False with `error` set when a value is not one the program knows.
bool ReadRecordOptions(const QCommandLineParser& parser, const RecordOptionNames& names,
                       HeadlessOptions& options, QString& device, QString& error);
