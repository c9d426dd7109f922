// The program exactly as it ships, but pointed at a test's data server:
//   quorvel-e2e-harness <data server base URL> [<input pipe>]
// The program itself reads no command line; only this harness does, before it runs the same
// entry point the same way as the platform's main(). With an input pipe (a FIFO the test
// writes), each line it reads is input for a window, tab-separated, titles in UTF-8:
//   click <title> <x> <y>     a left click at a client point
//   key <title> Escape        the Esc key
//   close <title>             the window manager's close request
#include "platform/win/Application.h"
#include "platform/win/Module.h"
#include "platform/win/TestInput.h"
#include "server/ServerAddress.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

// Reads the pipe until it ends; lines it cannot read are skipped.
void deliverInputFrom(const std::string& pipePath)
{
    std::ifstream pipe(pipePath);
    for (std::string line; std::getline(pipe, line);) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() == 4 && f[0] == "click")
            win::deliverClick(f[1], std::atoi(f[2].c_str()), std::atoi(f[3].c_str()));
        else if (f.size() == 3 && f[0] == "key" && f[2] == "Escape")
            win::deliverKey(f[1], VK_ESCAPE);
        else if (f.size() == 2 && f[0] == "close")
            win::deliverCloseRequest(f[1]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        const std::string url = argv[1];
        setDataServerBaseUrl(std::wstring(url.begin(), url.end())); // an ASCII address
    }
    ensureApplication();
    if (argc > 2)
        std::thread(deliverInputFrom, std::string(argv[2])).detach(); // ends with the process
    static wchar_t emptyCommandLine[] = L"";
    return wWinMain(GetModuleHandle(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
