// A number and a picture of any shape: FormatByPicture must never crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/numeric.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(double)) return 0;
  double number = 0;
  std::memcpy(&number, data, sizeof number);
  const QString picture = QString::fromLatin1(reinterpret_cast<const char*>(data + sizeof number),
                                              static_cast<qsizetype>(size - sizeof number));
  (void)FormatByPicture(number, picture);
  return 0;
}
