/*
 * Reads fields by moving one position through the bytes. Each read takes its field and its comma
 * or line end, so the next read starts at the next field. The bytes are taken as Latin-1.
 */
#include "base/text_fields.h"

#include <cmath>

#include "base/numeric.h"

bool TextFieldReader::AtLineEnd() const {
  return pos_ < bytes_.size() && (bytes_[pos_] == '\r' || bytes_[pos_] == '\n');
}

// Passes over one CR LF, lone CR or lone LF, and no more, so an empty line still counts as a
// field.
void TextFieldReader::SkipLineEnd() {
  if (pos_ < bytes_.size() && bytes_[pos_] == '\r') {
    ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  } else if (pos_ < bytes_.size() && bytes_[pos_] == '\n') {
    ++pos_;
  }
}

QString TextFieldReader::ReadTextField() {
  while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
  const qsizetype start = pos_;
  while (pos_ < bytes_.size() && bytes_[pos_] != ',' && !AtLineEnd()) ++pos_;
  QString field = QString::fromLatin1(bytes_.constData() + start, pos_ - start);
  if (pos_ < bytes_.size() && bytes_[pos_] == ',')
    ++pos_;
  else
    SkipLineEnd();
  return field;
}

QString TextFieldReader::ReadNumberField(bool* hadData) {
  if (hadData) *hadData = !AtEnd();
  while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
  const qsizetype start = pos_;
  while (pos_ < bytes_.size() && bytes_[pos_] != ' ' && bytes_[pos_] != ',' && !AtLineEnd()) ++pos_;
  QString field = QString::fromLatin1(bytes_.constData() + start, pos_ - start);
  while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == ',')
    ++pos_;
  else
    SkipLineEnd();
  return field;
}

bool TextFieldReader::ReadWholeLine(QString& line) {
  if (AtEnd()) {
    line.clear();
    return false;
  }
  const qsizetype start = pos_;
  while (pos_ < bytes_.size() && bytes_[pos_] != '\r') ++pos_;
  line = QString::fromLatin1(bytes_.constData() + start, pos_ - start);
  if (pos_ < bytes_.size()) {
    ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  }
  return true;
}

qint16 FieldToInt16(const QString& field, bool* fits) {
  // Rounded before the range check: "2.5" gives 2, and "40000" gives 0 with `fits` false.
  const double value = RoundHalfEven(NumericValue(field));
  const bool inRange = std::isfinite(value) && value >= -32768.0 && value <= 32767.0;
  if (fits) *fits = inRange;
  return inRange ? static_cast<qint16>(value) : 0;
}

QByteArray NumberFieldText(qint64 value) {
  // The sign takes the place of the leading blank: 15 gives " 15 " and -3 gives "-3 ".
  QByteArray text = QByteArray::number(value < 0 ? -value : value);
  return (value < 0 ? QByteArray("-") : QByteArray(" ")) + text + ' ';
}
