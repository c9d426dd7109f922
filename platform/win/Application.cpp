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
}
