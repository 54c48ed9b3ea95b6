list(APPEND AFLOG_CORE_SOURCES
  base/numeric.cpp
  base/paths.cpp
  base/program_folders.cpp
  base/settings_file.cpp
  base/palette.cpp
  base/file_io.cpp
  base/text_fields.cpp
  base/console_prompts.cpp
  base/event_loop.cpp
  base/window_pixels.cpp
  base/reading_line.cpp
  base/reading_log.cpp
  base/fuel_settings.cpp
  base/engine_values.cpp
  base/engine_file.cpp
)
list(APPEND AFLOG_UI_SOURCES
  base/qt_prompts.cpp
  base/system_clock.cpp
  base/qt_launcher.cpp
  base/layout_helpers.cpp
)
