#pragma once
// Start-up: what the windows need before the first of them is made, the
// main window (which makes the others) in the data directory of the start,
// and the message loop.

#include <QString>

namespace startup {

// The program's pictures and style, and a small pool of painting threads;
// puts back what an earlier run, killed while saving, left torn and removes
// what it left beside the files it saved. Returns what it put back, for the
// first status panel ("Файл %s восстановлен после сбоя."), or "". Needs a
// QApplication; the tests call it as start-up does.
QString prepare();

// The whole program: command-line arguments are ignored.
int run(int argc, char **argv);

} // namespace startup
