list(APPEND AFLOG_CORE_SOURCES
  display/gauge_geometry.cpp
  display/chart_geometry.cpp
)
list(APPEND AFLOG_UI_SOURCES
  display/picture_box.cpp
  display/quiet_scroll_bar.cpp
  display/reading_list.cpp
  display/gauge.cpp
  display/strip_chart.cpp
  display/engine_panel.cpp
)
list(APPEND AFLOG_LIVE_SOURCES
  display/live_view_messages.cpp
  display/live_view_gate.cpp
  display/live_view_server.cpp
)
