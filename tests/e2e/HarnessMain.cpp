// The program exactly as it ships, but pointed at a test's data server:
//   quorvel-e2e-harness <data server base URL>
// The program itself reads no command line; only this harness does, before it runs the same
// entry point the same way as the platform's main().
#include "platform/win/Application.h"
#include "platform/win/Module.h"
#include "server/ServerAddress.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc > 1) {
        const std::string url = argv[1];
        setDataServerBaseUrl(std::wstring(url.begin(), url.end())); // an ASCII address
    }
    ensureApplication();
    static wchar_t emptyCommandLine[] = L"";
    return wWinMain(GetModuleHandle(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
