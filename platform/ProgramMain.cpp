// The process's entry point: starts Qt with a fixed argument list and runs the program's wWinMain.
#include "platform/win/Application.h"
#include "platform/win/Module.h"

int main(int, char**)
{
    // The process's own arguments are ignored: nothing on the command line reaches Qt or the program.
    ensureApplication();
    static wchar_t emptyCommandLine[] = L"";
    return wWinMain(GetModuleHandle(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
