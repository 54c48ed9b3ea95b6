// Procedures whose subsystems are still being built. Each moves to its own
// folder's main_window_*.cpp as it lands; this file then disappears.
#include "app/main_window.h"

