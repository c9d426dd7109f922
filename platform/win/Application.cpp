#include "platform/win/Application.h"

#include <QApplication>
#include <QIcon>

void ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        // Nothing of the process's own command line reaches Qt.
        static int argc = 1;
        static char name[] = "quorvel";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // kept for the life of the process
    }
    // Windows end when the program destroys them, and loops end on the quit message only.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    static const bool named = [] {
        // Every window names the program's desktop entry, so task lists show its name and icon,
        // and carries the installed icon (none in a build folder) for window managers that
        // show a window's own icon.
        QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_APP_ID));
        QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(QUORVEL_APP_ID)));
        return true;
    }();
    (void)named;
}
