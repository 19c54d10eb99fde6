#pragma once
// Start-up: what the windows need before the first of them is made, the
// main window (which makes the others) in the data directory of the start,
// and the message loop.

namespace startup {

// The program's pictures and style, and a small pool of painting threads.
// Needs a QApplication; the tests call it as start-up does.
void prepare();

// The whole program: command-line arguments are ignored.
int run(int argc, char **argv);

} // namespace startup
