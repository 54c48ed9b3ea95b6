#include "base/numeric.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

bool IsSkipped(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Exponents beyond this are far outside a double's range either way; clamping
// keeps a run of exponent digits from overflowing the counter.
constexpr int kExponentClamp = 100000;

// Rounds the decimal digits `digits` (integer digits followed by fraction
// digits, `intCount` of them before the point) to `decimals` places, half away
// from zero. Returns the integer digits and the fraction digits.
void RoundDecimal(std::string digits, int intCount, int decimals, std::string& intPart,
                  std::string& fracPart) {
  const int keep = intCount + decimals;
  if (static_cast<int>(digits.size()) < keep) digits.append(keep - digits.size(), '0');
  bool roundUp = static_cast<int>(digits.size()) > keep && digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      ++intCount;
    }
  }
  intPart = digits.substr(0, intCount);
  fracPart = digits.substr(intCount);
}

}  // namespace

double NumericValue(const QString& text) {
  std::string mantissa;
  bool negative = false;
  bool anyDigit = false;
  int exponent = 0;
  int i = 0;
  const int n = text.size();
  auto skip = [&] {
    while (i < n && IsSkipped(text[i])) ++i;
  };

  skip();
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  int intDigits = 0;
  for (skip(); i < n && text[i].isDigit() && text[i].unicode() < 128; skip()) {
    mantissa.push_back(static_cast<char>(text[i].unicode()));
    ++intDigits;
    ++i;
  }
  int fracDigits = 0;
  if (i < n && text[i] == u'.') {
    ++i;
    for (skip(); i < n && text[i].isDigit() && text[i].unicode() < 128; skip()) {
      mantissa.push_back(static_cast<char>(text[i].unicode()));
      ++fracDigits;
      ++i;
    }
  }
  anyDigit = intDigits + fracDigits > 0;
  if (!anyDigit) return 0.0;

  if (i < n && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
    int j = i + 1;
    auto skipAt = [&] {
      while (j < n && IsSkipped(text[j])) ++j;
    };
    skipAt();
    bool expNegative = false;
    if (j < n && (text[j] == u'+' || text[j] == u'-')) {
      expNegative = text[j] == u'-';
      ++j;
    }
    long value = 0;
    for (skipAt(); j < n && text[j].isDigit() && text[j].unicode() < 128; skipAt()) {
      value = std::min<long>(value * 10 + (text[j].unicode() - '0'), kExponentClamp);
      ++j;
    }
    exponent = static_cast<int>(expNegative ? -value : value);
  }

  // Leading zeros carry no value and can be arbitrarily many.
  size_t firstNonZero = mantissa.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return negative ? -0.0 : 0.0;
  long scale = static_cast<long>(exponent) - fracDigits;
  std::string significant = mantissa.substr(firstNonZero);
  // Trailing zeros only shift the exponent.
  while (significant.size() > 1 && significant.back() == '0') {
    significant.pop_back();
    ++scale;
  }
  const long magnitude = static_cast<long>(significant.size()) + scale;  // digits before the point
  if (magnitude > 400) return negative ? -HUGE_VAL : HUGE_VAL;
  if (magnitude < -400) return negative ? -0.0 : 0.0;
  // Beyond 800 significant digits the rest cannot change a double.
  if (significant.size() > 800) {
    scale += static_cast<long>(significant.size()) - 800;
    significant.resize(800);
  }
  std::string literal = significant + "e" + std::to_string(scale);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) value = scale > 0 ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

QString FormatByPicture(double number, const QString& picture) {
  if (std::isnan(number)) return QStringLiteral("NaN");
  if (std::isinf(number))
    return number < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");

  const int point = picture.indexOf(u'.');
  const QString before = point < 0 ? picture : picture.left(point);
  const QString after = point < 0 ? QString() : picture.mid(point + 1);
  const int zerosBefore = before.count(u'0');
  const int decimals = after.count(u'#') + after.count(u'0');
  // Decimals that are always shown: up to the last "0" placeholder.
  const int lastZeroAfter = after.lastIndexOf(u'0');
  int alwaysDecimals = 0;
  for (int k = 0; k <= lastZeroAfter; ++k)
    if (after[k] == u'0' || after[k] == u'#') ++alwaysDecimals;

  // Negative zero is no negative number.
  const bool negative = number < 0;
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number), std::chars_format::fixed);
  std::string shortest = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  const size_t dot = shortest.find('.');
  std::string intDigits = dot == std::string::npos ? shortest : shortest.substr(0, dot);
  std::string fracDigits = dot == std::string::npos ? std::string() : shortest.substr(dot + 1);

  std::string intPart, fracPart;
  RoundDecimal(intDigits + fracDigits, static_cast<int>(intDigits.size()), decimals, intPart,
               fracPart);
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
  if (static_cast<int>(intPart.size()) < zerosBefore)
    intPart.insert(0, zerosBefore - intPart.size(), '0');
  while (static_cast<int>(fracPart.size()) > alwaysDecimals && !fracPart.empty() &&
         fracPart.back() == '0')
    fracPart.pop_back();

  std::string out;
  // A negative number keeps its sign even where it rounds to zero: -0.04 with
  // "#0.0" is "-0.0".
  if (negative) out.push_back('-');
  out += intPart;
  if (point >= 0) {
    out.push_back('.');
    out += fracPart;
  }
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

namespace {

QString DropLeadingZero(std::string text) {
  // "0.6" -> ".6", "-0.6" -> "-.6"
  if (text.rfind("0.", 0) == 0)
    text.erase(0, 1);
  else if (text.rfind("-0.", 0) == 0)
    text.erase(1, 1);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ExponentForm(std::string text) {
  // to_chars writes "1e+20"; the program has always written "1E+20".
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace

QString PlainNumberText(double number) {
  if (std::isnan(number)) return QStringLiteral("NaN");
  if (std::isinf(number))
    return number < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  if (number == 0) return QStringLiteral("0");
  char buffer[64];
  const double magnitude = std::fabs(number);
  const bool plain = magnitude >= 1e-5 && magnitude < 1e15;
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number,
                                 plain ? std::chars_format::fixed : std::chars_format::scientific);
  (void)ec;
  std::string text(buffer, end);
  return DropLeadingZero(plain ? text : ExponentForm(text));
}

QString PlainNumberText(float number) {
  if (std::isnan(number) || std::isinf(number)) return PlainNumberText(static_cast<double>(number));
  if (number == 0) return QStringLiteral("0");
  // Seven significant digits, then the shortest text of that rounded value.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(number));
  double rounded = 0;
  std::from_chars(buffer, buffer + std::char_traits<char>::length(buffer), rounded);
  return PlainNumberText(rounded);
}

double RoundHalfEven(double number) {
  if (!std::isfinite(number)) return number;
  return std::nearbyint(number);  // the default rounding mode is to nearest, ties to even
}
