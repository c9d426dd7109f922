/*
 * Keeps one program-wide callback; setting a new one hands back the old, so a caller can restore
 * it.
 */
#include "frames/ModalWatch.h"

#include <utility>

namespace {
ModalWindowWatcher currentWatcher;
}

ModalWindowWatcher setModalWindowWatcher(ModalWindowWatcher watcher)
{
    return std::exchange(currentWatcher, std::move(watcher));
}

void watchModalWindow(CWindowWnd& window, CPaintManagerUI& manager)
{
    if (currentWatcher) {
        currentWatcher(window, manager);
    }
}
