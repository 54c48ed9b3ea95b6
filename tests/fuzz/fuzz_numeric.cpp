// Any text: NumericValue must return without crashing, hanging or undefined
// behaviour, and a finite value must survive FormatByPicture.
#include <cstddef>
#include <cstdint>

#include "base/numeric.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const double value = NumericValue(text);
  (void)FormatByPicture(value, QStringLiteral("##.000"));
  (void)PlainNumberText(value);
  (void)PlainNumberText(static_cast<float>(value));
  (void)RoundHalfEven(value);
  return 0;
}
