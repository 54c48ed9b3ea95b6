// Any bytes as a settings file: reading must not crash, and what was read must
// write back to a file that reads to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/app_state.h"
#include "base/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AppState first;
  ReadSettingsText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                   first);
  const QByteArray written = SettingsFileText(first);
  AppState second;
  ReadSettingsText(written, second);
  if (SettingsFileText(second) != written) std::abort();
  return 0;
}
