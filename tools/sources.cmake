list(APPEND AFLOG_CORE_SOURCES
  tools/viewer_chain.cpp
  tools/folder_walk.cpp
  tools/print_fit.cpp
)
list(APPEND AFLOG_UI_SOURCES
  tools/seek_dialog.cpp
  tools/print_window.cpp
  tools/about_dialog.cpp
)
