#include "platform/win/Application.h"

#include <QApplication>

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
    // Every window names the program's desktop entry, so task lists show its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_APP_ID));
}
