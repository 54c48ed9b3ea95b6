list(APPEND AFLOG_CORE_SOURCES
  files/data_file.cpp
  files/file_name.cpp
  files/export_file.cpp
  files/exchange_file.cpp
  files/exchange_command.cpp
  files/recover_command.cpp
  files/engine_beside.cpp
  files/review_report.cpp
  files/review_report_page.cpp
  files/review_report_table.cpp
  files/mixture_table.cpp
)
list(APPEND AFLOG_UI_SOURCES
  files/comments_dialog.cpp
  files/mixture_table_window.cpp
)
list(APPEND AFLOG_LIVE_SOURCES
  files/live_view_feed.cpp
  files/live_view_choice.cpp
)
