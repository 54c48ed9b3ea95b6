#pragma once
// Reading the program's line-oriented text files (settings file, data file) the
// way they have always been read: fields that end at a comma or the line end,
// and whole lines that end at CR LF or a lone CR. The bytes are 8-bit text.

#include <QByteArray>
#include <QString>

class TextFieldReader {
 public:
  explicit TextFieldReader(const QByteArray& bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }

  // A text field: leading blanks skipped, ends at a comma or the line end; the
  // comma or line end is passed over. Empty at the end of the data.
  QString ReadTextField();

  // A number field: leading blanks skipped, the number up to the next blank,
  // comma or line end; blanks after it and the comma or line end are passed
  // over. Returns the text of the number; `hadData` is false when the data
  // had already ended.
  QString ReadNumberField(bool* hadData = nullptr);

  // A whole line up to CR LF or a lone CR, which is not part of it. A lone LF
  // stays in the line. False when the data had already ended.
  bool ReadWholeLine(QString& line);

 private:
  bool AtLineEnd() const;
  void SkipLineEnd();
  const QByteArray bytes_;
  qsizetype pos_ = 0;
};

// A number field's text as a 16-bit integer: a text without a number gives 0,
// and so does a number outside -32768..32767, so a damaged file can never
// wrap into a wrong but plausible value. Fractions round half to even.
qint16 FieldToInt16(const QString& field, bool* fits = nullptr);

// An integer written as a number field: a blank (or '-') then the digits and a blank.
QByteArray NumberFieldText(qint64 value);
