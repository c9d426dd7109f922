#include "platform/win/Application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The one translator of Qt's own texts; replaced, never stacked.
QTranslator*& qtTranslator()
{
    static QTranslator* current = nullptr;
    return current;
}

} // namespace

bool useQtTranslations(const std::wstring& locale)
{
    ensureApplication();
    QTranslator*& current = qtTranslator();
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    const QLocale chosen = locale.empty() ? QLocale::system() : QLocale(QString::fromStdWString(locale));
    auto* translator = new QTranslator;
    if (!translator->load(chosen, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    current = translator;
    return true;
}

void ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        // Nothing of the process's own command line reaches Qt.
        static int argc = 1;
        static char name[] = "quorvel";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // kept for the life of the process
        useQtTranslations(L"");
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
