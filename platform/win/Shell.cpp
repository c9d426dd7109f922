/*
 * Hands web addresses to the desktop's browser and looks up two of the user's folders.
 * ShellExecute checks the verb, then the address through isOpenableWebAddress, and passes an
 * accepted address to the installed opener or, when none is set, to openInBrowser. That function
 * starts xdg-open and leaves a detached thread to wait for its exit; a failure is queued back to
 * the user-interface thread, where the listener hears of it. The opener and the listener sit in
 * unlocked function-local slots, so the listener has to be set on the thread that reads it.
 */
#include "platform/win/Shell.h"

#include "platform/win/Application.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cwctype>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

UrlOpener& urlOpener()
{
    // Allocated once and not deleted, so the slot stays usable while other static objects are
    // destroyed at exit.
    static auto* opener = new UrlOpener();
    return *opener;
}

bool startsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i]))
            return false;
    return true;
}

OpenFailureListener& failureListener()
{
    static auto* listener = new OpenFailureListener();
    return *listener;
}

// Waits for the opener on a thread of its own (it may run as long as the browser it starts) and
// tells the listener on the user-interface thread when it ended with an error.
void watchOpener(pid_t opener, std::wstring url)
{
    std::thread([opener, url = std::move(url)] {
        int status = 0;
        // A signal can interrupt the wait before the child ends, so EINTR waits again. Another
        // waitpid error leaves status at 0, which reads below as a normal end and tells nobody.
        while (::waitpid(opener, &status, 0) < 0 && errno == EINTR) {
        }
        // An opener killed by a signal fails WIFEXITED and so counts as an error, like a nonzero
        // exit code.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [url] {
            // Works on a copy, so a listener that calls setOpenFailureListener does not destroy
            // the function it is running in. The slot is read at delivery, so a listener set after
            // the start is the one told.
            if (const OpenFailureListener listener = failureListener())
                listener(url);
        }, Qt::QueuedConnection);
    }).detach();
}

bool openInBrowser(const std::wstring& url)
{
    ensureApplication();
    const QUrl address = QUrl::fromEncoded(QString::fromStdWString(url).toUtf8(), QUrl::TolerantMode);
    if (!address.isValid())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(address);
    const QByteArray program = QFile::encodeName(opener);
    const QByteArray argument = address.toEncoded();
    // No shell is involved: the address is one argv entry, so characters such as '&' or ';' are
    // not interpreted on the way to the program. The pointers lead into program and argument,
    // which must live until posix_spawn returns.
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
        return false;
    try {
        watchOpener(pid, url);
    } catch (const std::system_error&) {
        // No thread to wait with: the opener is left to end unwatched.
    }
    return true;
}

HINSTANCE shellResult(int code)
{
    // The result is a number in the shape of a handle; widening to INT_PTR first matches the
    // pointer's size. Callers compare it with 32 and must not use it as a handle.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
}

} // namespace

bool isOpenableWebAddress(const std::wstring& url)
{
    std::size_t rest = 0;
    if (startsWithIgnoringCase(url, L"https://"))
        rest = 8;
    else if (startsWithIgnoringCase(url, L"http://"))
        rest = 7;
    else
        return false;
    for (wchar_t c : url)
        if (c <= 0x20 || c == 0x7F || c == L'\\')
            return false; // control characters, spaces: not one address
    // A host must follow the scheme: not empty, not starting with a path, query or fragment.
    if (rest >= url.size() || url[rest] == L'/' || url[rest] == L'?' || url[rest] == L'#' ||
        url[rest] == L'@' || url[rest] == L':')
        return false;
    // A user part puts the real host after the one the reader sees: "https://good.example@evil/".
    const std::wstring authority = url.substr(rest, url.find_first_of(L"/?#", rest) - rest);
    if (authority.find(L'@') != std::wstring::npos)
        return false;
    // Parses in the same way as openInBrowser, so what is judged here is the address that the
    // default opener will later encode and pass on.
    const QUrl parsed = QUrl::fromEncoded(QString::fromStdWString(url).toUtf8(), QUrl::TolerantMode);
    return parsed.isValid() && !parsed.host().isEmpty() && parsed.userInfo().isEmpty() &&
           (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https"));
}

OpenFailureListener setOpenFailureListener(OpenFailureListener listener)
{
    OpenFailureListener previous = std::move(failureListener());
    failureListener() = std::move(listener);
    return previous;
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return previous;
}

HINSTANCE ShellExecute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, int)
{
    if (verb != nullptr && std::wstring(verb) != L"open")
        return shellResult(5);
    if (file == nullptr || !isOpenableWebAddress(file))
        return shellResult(2);
    const std::wstring url = file;
    // Calls a copy of the opener, so one that replaces itself through setUrlOpener stays alive
    // until it returns.
    const bool opened = urlOpener() ? UrlOpener(urlOpener())(url) : openInBrowser(url);
    return shellResult(opened ? 42 : 31);
}

HRESULT SHGetFolderPath(HWND, int csidl, HANDLE, DWORD, LPWSTR path)
{
    if (path == nullptr)
        return E_FAIL;
    QString folder;
    if (csidl == CSIDL_PERSONAL)
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    else if (csidl == CSIDL_PROFILE)
        folder = QDir::homePath();
    const std::wstring text = folder.toStdWString();
    // An unknown csidl leaves folder empty and fails here. The longest path that fits has MAX_PATH
    // - 1 characters, as the terminator needs the last place.
    if (text.empty() || text.size() >= static_cast<std::size_t>(MAX_PATH) || !QFileInfo(folder).isDir())
        return E_FAIL;
    // wstring::copy writes no terminator, so the next line adds it.
    text.copy(path, text.size());
    path[text.size()] = 0;
    return S_OK;
}
