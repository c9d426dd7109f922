// The one QApplication of the process, made on demand with a fixed argument list.
#pragma once

// Creates the QApplication (argv = the program name only) the first time something needs it,
// unless one exists. It lives until the process ends. Every window it shows carries the
// program's desktop file name (QUORVEL_APP_ID).
void ensureApplication();
