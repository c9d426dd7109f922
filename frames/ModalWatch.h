// A seam for tests: sees each modal window of the program (help window, message box) after it
// is created and before its modal loop runs, so a test can read its controls and close it.
#pragma once

#include <functional>

class CWindowWnd;
class CPaintManagerUI;

using ModalWindowWatcher = std::function<void(CWindowWnd& window, CPaintManagerUI& manager)>;

// Returns the previous watcher; an empty one (the default) watches nothing.
ModalWindowWatcher setModalWindowWatcher(ModalWindowWatcher watcher);

// Called by the modal windows; does nothing without a watcher.
void watchModalWindow(CWindowWnd& window, CPaintManagerUI& manager);
