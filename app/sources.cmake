list(APPEND AFLOG_CORE_SOURCES
  app/numeric.cpp
  app/paths.cpp
  app/program_folders.cpp
  app/command_line.cpp
  app/settings_file.cpp
  app/palette.cpp
  app/file_io.cpp
  app/text_fields.cpp
  app/console_prompts.cpp
  app/event_loop.cpp
  app/record_options.cpp
  app/stop_signals.cpp
  app/window_pixels.cpp
)
list(APPEND AFLOG_UI_SOURCES
  app/headless_main.cpp
  app/qt_prompts.cpp
  app/system_clock.cpp
  app/qt_launcher.cpp
  app/main_window.cpp
  app/main_window_layout.cpp
  app/wrap_button.cpp
  app/layout_helpers.cpp
)
