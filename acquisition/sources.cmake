list(APPEND AFLOG_CORE_SOURCES
  acquisition/port_names.cpp
)
list(APPEND AFLOG_UI_SOURCES
  acquisition/qt_serial_port.cpp
)
