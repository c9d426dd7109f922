// The one QApplication of the process, made on demand with a fixed argument list.
#pragma once

#include <string>

// Creates the QApplication (argv = the program name only) the first time something needs it,
// unless one exists. It lives until the process ends. Every window it shows carries the
// program's desktop file name (QUORVEL_APP_ID).
// Qt's own texts (the save dialog's buttons and labels) come in the system locale's language
// from Qt's translations (Debian's qt6-translations-l10n), when they are installed.
void ensureApplication();

// Puts Qt's own texts into the language of `locale` ("zh_CN"; empty: the system locale's),
// replacing an earlier choice. False when no translation for it is installed: Qt's texts are
// then its English ones.
bool useQtTranslations(const std::wstring& locale);
