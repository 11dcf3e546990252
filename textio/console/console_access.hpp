#pragma once
// A look inside the console, for tests and test tools: the screen model that
// the console writes on, and a fresh start of it.
#include "textio/console/screen.hpp"

namespace textio {

const Screen& ConsoleScreen();

// A blank screen with the cursor at 1,1, the legend hidden, and no half-read
// line end of a redirected standard input. Draws nothing.
void ResetConsole();

}  // namespace textio
