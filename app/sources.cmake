list(APPEND AFLOG_CORE_SOURCES
  app/command_line.cpp
  app/record_options.cpp
  app/stop_signals.cpp
  app/headless_recording.cpp
)
list(APPEND AFLOG_UI_SOURCES
  app/headless_main.cpp
  app/live_view_option.cpp
)
