#pragma once
// Start-up: the six windows in their order of creation, the message loop,
// and the end of the run.

namespace startup {

// Creates the six forms: the main window first (so it is the application's
// main window and its creation runs before any other form exists), then the
// snippet store, the metadata dialog, the style sheet dialog, the script
// actions dialog and the About box. Needs a QApplication.
void createForms();

// Destroys the six forms, as the end of the application does.
void destroyForms();

// The whole program: command-line arguments are ignored.
int run(int argc, char **argv);

} // namespace startup
