list(APPEND AFLOG_CORE_SOURCES
  acquisition/port_names.cpp
  acquisition/frame_reader.cpp
  acquisition/recorder.cpp
  acquisition/recorder_outcomes.cpp
  acquisition/recorder_engine.cpp
  acquisition/model_finder.cpp
  acquisition/port_identity.cpp
  acquisition/reconnect.cpp
  acquisition/obd_answer.cpp
  acquisition/obd_port.h
  acquisition/qt_obd_port.cpp
  acquisition/obd_adapter.cpp
  acquisition/recording_guard.cpp
)
list(APPEND AFLOG_UI_SOURCES
  acquisition/qt_serial_port.cpp
)
