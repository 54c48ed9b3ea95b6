list(APPEND AFLOG_CORE_SOURCES
  acquisition/port_names.cpp
  acquisition/frame_reader.cpp
  acquisition/recorder.cpp
  acquisition/headless_recording.cpp
  acquisition/reading_line.cpp
)
list(APPEND AFLOG_UI_SOURCES
  acquisition/qt_serial_port.cpp
  acquisition/main_window_serial.cpp
  acquisition/main_window_recording.cpp
)
