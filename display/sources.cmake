list(APPEND AFLOG_CORE_SOURCES
)
list(APPEND AFLOG_UI_SOURCES
  display/picture_box.cpp
)
