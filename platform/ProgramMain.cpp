// The process's entry point: hands the program's wWinMain its arguments as one command line,
// the way Windows does. Qt is started by the first window, not here, so an answer on the
// command line (--help) needs no display.
#include "platform/win/Module.h"

#include <QString>
#include <string>

namespace {

// One argument as the command line carries it: quoted when it holds a space, a tab or a quote,
// so that it never reads as several words (or as an option it only contains).
std::wstring quoted(const char* argument)
{
    const std::wstring text = QString::fromLocal8Bit(argument).toStdWString();
    if (!text.empty() && text.find_first_of(L" \t\"") == std::wstring::npos)
        return text;
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"')
            out += L'\\';
        out += c;
    }
    return out + L"\"";
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing of the process's own arguments reaches Qt; the program reads its own options.
    std::wstring commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += L' ';
        commandLine += quoted(argv[i]);
    }
    return wWinMain(GetModuleHandle(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
