/*
 * Writes and reads the settings file's fields in one fixed order, one value to a CR LF line. Only
 * a line's position says which field it holds, so the writer and the reader must list the same
 * fields in the same order. Lines written blank are read into a throwaway string.
 */
#include "base/settings_file.h"

#include "base/app_state.h"
#include "base/text_fields.h"

namespace {
const QByteArray kLineEnd("\r\n");
}

QByteArray SettingsFileText(const AppState& state) {
  QByteArray out;
  // A number line is padded by NumberFieldText: 15 is written as " 15 " followed by CR LF.
  auto number = [&](qint64 value) { out += NumberFieldText(value) + kLineEnd; };
  auto text = [&](const QString& value) { out += value.toLatin1() + kLineEnd; };
  number(state.stripChartSeconds);
  text(QString());
  text(state.settingsReserved3);
  text(state.settingsReserved4);
  text(state.settingsReserved5);
  number(state.lineThickness);
  number(state.settingsReserved7);
  text(QString());
  text(QString());
  number(state.loggerModel);
  for (qint16 port : state.comPorts) number(port);
  number(state.recordToFile);
  return out;
}

void ReadSettingsText(const QByteArray& bytes, AppState& state) {
  TextFieldReader reader(bytes);
  // Each line is read only while the file has more; a short file leaves the
  // rest of the fields as they were.
  auto number = [&](qint16& field) {
    if (!reader.AtEnd()) field = FieldToInt16(reader.ReadNumberField());
  };
  auto text = [&](QString& field) {
    if (!reader.AtEnd()) field = reader.ReadTextField();
  };
  QString dropped;
  number(state.stripChartSeconds);
  text(dropped);
  // This field is read as a whole line, so any commas in it stay; a text field would stop at the
  // first comma.
  if (!reader.AtEnd()) reader.ReadWholeLine(state.settingsReserved3);
  text(state.settingsReserved4);
  text(state.settingsReserved5);
  number(state.lineThickness);
  number(state.settingsReserved7);
  text(dropped);
  text(dropped);
  number(state.loggerModel);
  for (qint16& port : state.comPorts) number(port);
  number(state.recordToFile);
}
