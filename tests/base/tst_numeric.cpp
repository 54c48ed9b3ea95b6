/*
 * Data-driven QtTest cases for the numeric helpers. Each _data slot fills a table of named rows,
 * and QtTest runs the slot of the same name once per row, fetching its columns and comparing them
 * with the helper's result. NumericValue is checked for how it reads a number from the front of
 * free text and for how it handles overflow. FormatByPicture is checked for picture-driven layout
 * and rounding, PlainNumberText for short text of doubles and floats, and RoundHalfEven for how it
 * treats exact halves.
 */
#include <QTest>
#include <cmath>

#include "base/numeric.h"

class TstNumeric : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls numericValue_data first and then numericValue once for each row it added; every
  // pair below works the same way.
  void numericValue_data();
  void numericValue();
  void numericValueExtremes_data();
  void numericValueExtremes();
  void formatByPicture_data();
  void formatByPicture();
  void plainNumberText_data();
  void plainNumberText();
  void plainNumberTextSingle_data();
  void plainNumberTextSingle();
  void roundHalfEven_data();
  void roundHalfEven();
};

void TstNumeric::numericValue_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("expected");
  QTest::newRow("plain reading") << "14.70" << 14.7;
  // Blanks, tabs and line breaks before or between digits are skipped rather than ending the
  // number, so " \t1 4 .\t7" reads as 14.7.
  QTest::newRow("blanks and tabs before and between digits") << " \t1 4 .\t7" << 14.7;
  QTest::newRow("CR LF inside the number") << "1\r\n2.5" << 12.5;
  QTest::newRow("negative with blank after sign") << "- 5.5" << -5.5;
  QTest::newRow("explicit plus") << "+3" << 3.0;
  QTest::newRow("leading point") << ".5" << 0.5;
  QTest::newRow("trailing point") << "5." << 5.0;
  QTest::newRow("stops at a letter") << "12.8abc" << 12.8;
  // A comma is not taken as a decimal separator: reading stops at it, so "1,5" gives 1.
  QTest::newRow("stops at a comma") << "1,5" << 1.0;
  QTest::newRow("stops at a second point") << "1.2.3" << 1.2;
  QTest::newRow("exponent E") << "1.5E2" << 150.0;
  QTest::newRow("exponent D with sign") << "25D-1" << 2.5;
  QTest::newRow("lower-case exponent") << "2e3" << 2000.0;
  // An E with no digits after it adds nothing, so 7E reads as 7.
  QTest::newRow("exponent without digits") << "7E" << 7.0;
  QTest::newRow("exponent with blanks") << "1 E + 2" << 100.0;
  QTest::newRow("no digits") << "abc" << 0.0;
  QTest::newRow("empty") << "" << 0.0;
  QTest::newRow("only a point") << "." << 0.0;
  QTest::newRow("sign only") << "-" << 0.0;
  // A second sign makes the text no number at all, so the result is 0 and not -5.
  QTest::newRow("two signs") << "+-5" << 0.0;
  QTest::newRow("error frame keeps its number") << "1.000\tNot-R Temp" << 1.0;
  QTest::newRow("TAB frame without digits before") << "Not-R\t1.0" << 0.0;
  // Blanks do not end a number, so the digits after the blanks extend the first fraction: 12.3 and
  // then 14 read as 12.314, and reading stops at the second point.
  QTest::newRow("blanks between two numbers join them") << "        12.3   14.70" << 12.314;
  // A run of 5000 zeros before 42 must still give exactly 42, however long the digit run is.
  QTest::newRow("many leading zeros") << QString(5000, u'0') + "42" << 42.0;
  // Only ASCII digits count, so the non-ASCII digit ends the number after the 1.
  QTest::newRow("non-ASCII digit stops") << QString::fromUtf8("1\u0663") << 1.0;
}

void TstNumeric::numericValue() {
  QFETCH(QString, text);
  QFETCH(double, expected);
  QCOMPARE(NumericValue(text), expected);
}

void TstNumeric::numericValueExtremes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("kind");  // 0 finite, 1 +inf, 2 -inf, 3 zero
  QTest::newRow("huge exponent") << "1E999999" << 1;
  // Four hundred nines in the exponent exceed any integer, yet the result must still be positive
  // infinity.
  QTest::newRow("exponent digits beyond any integer") << "1E" + QString(400, u'9') << 1;
  QTest::newRow("negative huge exponent") << "-1E999999" << 2;
  // An exponent far below the double range must underflow to exactly zero.
  QTest::newRow("tiny exponent") << "1E-999999" << 3;
  QTest::newRow("huge digit run") << QString(200000, u'9') << 1;
  // A hundred thousand threes after the point must still give a finite positive value.
  QTest::newRow("long fraction") << "0." + QString(100000, u'3') << 0;
  // The largest finite double must be read back without overflowing to infinity.
  QTest::newRow("largest double") << "1.7976931348623157E308" << 0;
}

void TstNumeric::numericValueExtremes() {
  QFETCH(QString, text);
  QFETCH(int, kind);
  const double value = NumericValue(text);
  // kind picks the check for the row: finite and positive, positive infinity, negative infinity,
  // or exact zero.
  switch (kind) {
    case 0:
      QVERIFY(std::isfinite(value) && value > 0);
      break;
    case 1:
      QVERIFY(std::isinf(value) && value > 0);
      break;
    case 2:
      QVERIFY(std::isinf(value) && value < 0);
      break;
    case 3:
      QCOMPARE(value, 0.0);
      break;
  }
}

void TstNumeric::formatByPicture_data() {
  QTest::addColumn<double>("number");
  QTest::addColumn<QString>("picture");
  QTest::addColumn<QString>("expected");
  // In a picture, # is an optional digit and 0 a required one: 0.5 in ##.00 gives .50 with no
  // leading zero, while 5 in 00.0 is padded to 05.0.
  QTest::newRow("below one, no leading zero") << 0.5 << "##.00"
                                              << ".50";
  QTest::newRow("zero placeholders pad") << 5.0 << "00.0"
                                         << "05.0";
  // Zero through a picture of only # writes no digits at all, so the result is the empty string.
  QTest::newRow("zero with ###") << 0.0 << "###"
                                 << "";
  // The integer part is never cut to the picture's width: 12345 in #0.0 keeps all five digits.
  QTest::newRow("integer part longer than picture") << 12345.0 << "#0.0"
                                                    << "12345.0";
  QTest::newRow("lambda converted") << 14.7 << "##.00"
                                    << "14.70";
  QTest::newRow("lambda readout below one") << 0.8 << "##.00"
                                            << ".80";
  QTest::newRow("error reading") << 0.0 << "##.000"
                                 << ".000";
  QTest::newRow("time below a second") << 0.5 << "#########.0"
                                       << ".5";
  QTest::newRow("time") << 123.4 << "#########.0"
                        << "123.4";
  QTest::newRow("review readout") << 0.0 << "#0.0"
                                  << "0.0";
  // Ties round away from zero, so -2.25 to one decimal gives -2.3.
  QTest::newRow("negative") << -2.25 << "#0.0"
                            << "-2.3";
  // The fault: the sign was dropped when the number rounded to zero.
  QTest::newRow("negative rounding to zero keeps its sign") << -0.04 << "#0.0"
                                                            << "-0.0";
  // Negative zero is written like plain zero, unlike -0.04, which keeps its minus sign.
  QTest::newRow("negative zero is no negative number") << -0.0 << "#0.0"
                                                       << "0.0";
  QTest::newRow("half away from zero") << 0.125 << "#0.00"
                                       << "0.13";
  // The double nearest 2.675 lies just below it, yet the tie is judged on the short decimal text
  // 2.675, so the result rounds up to 2.68.
  QTest::newRow("half judged on the shortest text") << 2.675 << "#0.00"
                                                    << "2.68";
  QTest::newRow("carry into integer part") << 9.96 << "#0.0"
                                           << "10.0";
  // Rounding 99.95 to one decimal carries through both nines, so the integer part grows to 100 and
  // exceeds the picture's two places.
  QTest::newRow("carry from all nines") << 99.95 << "##.0"
                                        << "100.0";
  QTest::newRow("dial label") << 11.0 << "##.0"
                              << "11.0";
  // This value is the float 0.6 widened to a double; to one decimal it still gives .6.
  QTest::newRow("dial label lambda") << 0.6000000238418579 << "##.0"
                                     << ".6";
  QTest::newRow("no decimals rounds") << 7.5 << "###"
                                      << "8";
  // A # after the point drops trailing zeros, so 1.5 in 0.## gives 1.5 and not 1.50.
  QTest::newRow("hash decimals drop trailing zeros") << 1.5 << "0.##"
                                                     << "1.5";
  // The point is written even when no decimal follows it, so 5 in #.## gives "5.".
  QTest::newRow("point always written") << 5.0 << "#.##"
                                        << "5.";
  // 1e20 is written in full fixed notation, which is twenty-one digits before the point.
  QTest::newRow("large value") << 1e20 << "#0.0"
                               << "100000000000000000000.0";
}

void TstNumeric::formatByPicture() {
  QFETCH(double, number);
  QFETCH(QString, picture);
  QFETCH(QString, expected);
  QCOMPARE(FormatByPicture(number, picture), expected);
}

void TstNumeric::plainNumberText_data() {
  QTest::addColumn<double>("number");
  QTest::addColumn<QString>("expected");
  QTest::newRow("integer") << 20.0 << "20";
  QTest::newRow("fraction") << 4.5 << "4.5";
  // Below one the leading zero is dropped, both for .6 and for -.25. Integers have no point, and
  // 1e20 switches to the exponent form 1E+20.
  QTest::newRow("below one") << 0.6 << ".6";
  QTest::newRow("negative below one") << -0.25 << "-.25";
  QTest::newRow("zero") << 0.0 << "0";
  QTest::newRow("huge") << 1e20 << "1E+20";
  // One third needs sixteen threes to read back as the same double.
  QTest::newRow("one third shortest") << 1.0 / 3 << ".3333333333333333";
}

void TstNumeric::plainNumberText() {
  QFETCH(double, number);
  QFETCH(QString, expected);
  QCOMPARE(PlainNumberText(number), expected);
}

void TstNumeric::plainNumberTextSingle_data() {
  QTest::addColumn<float>("number");
  QTest::addColumn<QString>("expected");
  QTest::newRow("0.6 single") << 0.6f << ".6";
  QTest::newRow("20 single") << 20.0f << "20";
  QTest::newRow("4.5 single") << 4.5f << "4.5";
  // These rows pass floats, so the text follows single precision: 0.6f gives .6 rather than the
  // digits of its widened double, and one third has seven threes.
  QTest::newRow("seven digits") << 1.0f / 3 << ".3333333";
  QTest::newRow("1.2 single") << 1.2f << "1.2";
}

void TstNumeric::plainNumberTextSingle() {
  QFETCH(float, number);
  QFETCH(QString, expected);
  QCOMPARE(PlainNumberText(number), expected);
}

void TstNumeric::roundHalfEven_data() {
  QTest::addColumn<double>("number");
  QTest::addColumn<double>("expected");
  // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Any other
  // value rounds to the nearest whole number, so 2.6 gives 3.
  QTest::newRow("2.5 to 2") << 2.5 << 2.0;
  QTest::newRow("3.5 to 4") << 3.5 << 4.0;
  QTest::newRow("7.5 to 8") << 7.5 << 8.0;
  QTest::newRow("8.5 to 8") << 8.5 << 8.0;
  QTest::newRow("-2.5 to -2") << -2.5 << -2.0;
  QTest::newRow("2.6 to 3") << 2.6 << 3.0;
}

void TstNumeric::roundHalfEven() {
  QFETCH(double, number);
  QFETCH(double, expected);
  QCOMPARE(RoundHalfEven(number), expected);
}

// QTEST_GUILESS_MAIN supplies a main that runs every private slot under a QCoreApplication,
// without any GUI.
QTEST_GUILESS_MAIN(TstNumeric)
#include "tst_numeric.moc"
