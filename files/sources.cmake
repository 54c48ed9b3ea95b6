list(APPEND AFLOG_CORE_SOURCES
  files/data_file.cpp
  files/file_name.cpp
  files/review.cpp
  files/export_file.cpp
)
list(APPEND AFLOG_UI_SOURCES
  files/main_window_files.cpp
  files/main_window_review.cpp
  files/main_window_export.cpp
  files/comments_dialog.cpp
)
