list(APPEND AFLOG_CORE_SOURCES
  files/data_file.cpp
  files/file_name.cpp
  files/export_file.cpp
  files/exchange_file.cpp
  files/exchange_command.cpp
  files/recover_command.cpp
  files/review_report.cpp
  files/review_report_page.cpp
)
list(APPEND AFLOG_UI_SOURCES
  files/main_window_files.cpp
  files/main_window_review.cpp
  files/main_window_export.cpp
  files/main_window_exchange.cpp
  files/main_window_recovery.cpp
  files/comments_dialog.cpp
)
