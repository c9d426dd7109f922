#include "core/ProgramOptions.h"

#include "core/CommandArguments.h"
#include "core/Settings.h"
#include "core/WideText.h"

#include <string_view>

namespace {

// The first argument as written; a quoted one starts with its quote and so matches no option.
std::wstring_view firstArgument(const wchar_t* commandLine)
{
    // A wide view built from a null pointer is undefined behaviour, so this test has to come
    // first.
    if (commandLine == nullptr)
        return {};
    std::wstring_view line(commandLine);
    const std::size_t start = line.find_first_not_of(L" \t");
    if (start == std::wstring_view::npos)
        return {};
    line.remove_prefix(start);
    // With no blank after the word, find_first_of gives npos and substr takes the rest, so a lone
    // --help comes back whole.
    return line.substr(0, line.find_first_of(L" \t"));
}

} // namespace

std::string programUsageText()
{
    return "Usage: quorvel [--help | --version]\n"
           "\n"
           "Quorvel shows the trend chart, the latest draws with a countdown and the prize pool of the\n"
           "6+1 number lottery and the history of your predictions, and predicts the next draw on\n"
           "request. It fetches its data from " +
           utf8FromWide(settings::dataServerBaseUrl) +
           ".\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and the build number and exit\n"
           "\n"
           "Saving the predictions: double-click the chart ten times (and once each time after) to\n"
           "save the predictions of the next draw as a text file, one ticket a line, in a folder you\n"
           "choose (your documents folder first). The button 网上投注 hands them to the betting site.\n"
           "\n"
           "Other arguments are ignored.\n";
}

std::string programVersionText()
{
    return versionLine("quorvel") + "\n";
}

std::optional<int> answerProgramOptions(const wchar_t* commandLine, std::FILE* out)
{
    const std::wstring_view first = firstArgument(commandLine);
    std::string answer;
    if (first == L"--help" || first == L"-h")
        answer = programUsageText();
    else if (first == L"--version")
        answer = programVersionText();
    else
        return std::nullopt;
    // fwrite may only fill the buffer, so a full disk can first show at the flush; both must
    // succeed.
    const bool written =
        std::fwrite(answer.data(), 1, answer.size(), out) == answer.size() && std::fflush(out) == 0;
    return written ? 0 : 1;
}
