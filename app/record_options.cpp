/*
 * Turns the --record family of options into HeadlessOptions, checking each value in a fixed order:
 * port, model, fuel, seconds, reconnect seconds, engine port, then save. An option not given
 * leaves its field as the caller set it. At the first bad value it sets `error`, naming the option
 * and the text given, and returns false. Options read before that point have already been written
 * into `options`, and later ones are not read.
 */
#include "app/record_options.h"

#include "base/fuel_settings.h"
#include "files/engine_beside.h"

bool ReadRecordOptions(const QCommandLineParser& parser, const RecordOptionNames& names,
                       HeadlessOptions& options, QString& device, QString& error) {
  // A whole number must lie in 1 to 16, so "0" and "17" are errors. Text that is not a number,
  // such as "/dev/ttyUSB0", goes unchanged into `device`, and `portNumber` is left alone.
  if (parser.isSet(names.port)) {
    const QString value = parser.value(names.port);
    bool number = false;
    const int port = value.toInt(&number);
    if (number) {
      if (port < 1 || port > 16) {
        error = QStringLiteral("--port: a port number is 1 to 16, not %1.").arg(value);
        return false;
      }
      options.portNumber = static_cast<qint16>(port);
    } else {
      device = value;
    }
  }
  if (parser.isSet(names.model)) {
    // Matched after upper-casing, so "rq-m9" selects RQ-M9. The error message quotes the text
    // exactly as given.
    const QString value = parser.value(names.model).toUpper();
    if (value == QStringLiteral("RQ-G7")) {
      options.loggerModel = kLoggerRQG7;
    } else if (value == QStringLiteral("RQ-M9")) {
      options.loggerModel = kLoggerRQM9;
    } else {
      error = QStringLiteral("--model: RQ-G7 or RQ-M9, not %1.").arg(parser.value(names.model));
      return false;
    }
  }
  if (parser.isSet(names.fuel)) {
    static const QStringList fuels = {QStringLiteral("gasoline"), QStringLiteral("methanol"),
                                      QStringLiteral("ethanol"),  QStringLiteral("propane"),
                                      QStringLiteral("cng"),      QStringLiteral("lambda")};
    // The list's order is the fuel code, so "CNG" lowers to "cng" at index 4, and "lambda" gives
    // 5.
    const qsizetype fuel = fuels.indexOf(parser.value(names.fuel).toLower());
    if (fuel < 0) {
      error = QStringLiteral("--fuel: one of %1, not %2.")
                  .arg(fuels.join(QStringLiteral(", ")), parser.value(names.fuel));
      return false;
    }
    options.fuelType = static_cast<qint16>(fuel);
  }
  if (parser.isSet(names.seconds)) {
    bool ok = false;
    const double seconds = parser.value(names.seconds).toDouble(&ok);
    // A recording length must be above 0, while the reconnect wait below accepts 0.
    if (!ok || seconds <= 0) {
      error = QStringLiteral("--seconds: a number of seconds above 0, not %1.")
                  .arg(parser.value(names.seconds));
      return false;
    }
    options.seconds = seconds;
  }
  if (parser.isSet(names.reconnectSeconds)) {
    bool ok = false;
    const double seconds = parser.value(names.reconnectSeconds).toDouble(&ok);
    if (!ok || seconds < 0) {
      error = QStringLiteral("--reconnect-seconds: a number of seconds, 0 or more, not %1.")
                  .arg(parser.value(names.reconnectSeconds));
      return false;
    }
    options.reconnectSeconds = seconds;
  }
  if (parser.isSet(names.enginePort)) {
    // An empty result from ParseEngineSource is taken as text it could not read.
    options.engineSource = ParseEngineSource(parser.value(names.enginePort));
    if (!options.engineSource) {
      error = QStringLiteral(
                  "--engine-port: a port number 1 to 16, a device path or None, "
                  "not %1.")
                  .arg(parser.value(names.enginePort));
      return false;
    }
  }
  // The save path is stored without any check here.
  if (parser.isSet(names.save)) options.saveFile = parser.value(names.save);
  return true;
}
