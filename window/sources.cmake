list(APPEND AFLOG_UI_SOURCES
  window/main_window.cpp
  window/main_window_layout.cpp
  window/wrap_button.cpp
  window/main_window_serial.cpp
  window/main_window_recording.cpp
  window/main_window_settings.cpp
  window/main_window_gauge.cpp
  window/main_window_chart.cpp
  window/main_window_files.cpp
  window/main_window_review.cpp
  window/main_window_export.cpp
  window/main_window_exchange.cpp
  window/main_window_recovery.cpp
  window/main_window_engine.cpp
  window/view_document.cpp
  window/main_window_tools.cpp
)
