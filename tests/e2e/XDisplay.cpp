/*
 * Runs a private Xvfb, with openbox on request, and drives it through X command-line tools whose
 * printed text is parsed. The constructor obtains the display number, which Run then puts in front
 * of each command, so nothing else works until it has succeeded. Windows are passed between the
 * methods as id strings. Failed commands show up as empty output, which the queries turn into
 * empty results. The PPM reader at the end also serves the Wayland screenshots.
 */
#include "XDisplay.h"

#include "tests/support/CommandOutput.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace e2e {

unsigned CShot::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        // Real colours fit in 24 bits, so this value cannot be mistaken for one. A shot of zero
        // width or height gives it everywhere.
        return 0xFFFFFFFF;
    }
    // Rows follow each other without padding, three bytes a pixel: in a shot 1280 wide, (2, 1)
    // starts at (1 * 1280 + 2) * 3 = 3846.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (unsigned{rgb[at]} << 16) | (unsigned{rgb[at + 1]} << 8) | rgb[at + 2];
}

bool haveDisplayTools()
{
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/convert"}) {
        if (access(tool, X_OK) != 0) {
            return false;
        }
    }
    return true;
}

bool haveWindowManager()
{
    // Asked separately from the display tools, because only StartWindowManager needs openbox.
    return access("/usr/bin/openbox", X_OK) == 0;
}

// Xvfb chooses a free display itself and writes its number to the pipe once it accepts
// connections, so two test runs on one machine never pick the same one.
CXDisplay::CXDisplay()
{
    // Each failure below returns before display is assigned, leaving it at its initial value.
    int ends[2];
    if (pipe(ends) != 0)
        return;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC); // only the write end goes to Xvfb
    server = std::make_unique<CChildProcess>(std::vector<std::string>{
        "/usr/bin/Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
        // Without it the server resets each time its last client leaves, and refuses whoever
        // connects meanwhile: a program started just after a test's xdotool call then could
        // not reach the display at all.
        "-noreset"});
    // Xvfb must hold the only write end: then read returns 0 as soon as it ends, where a copy left
    // open here would keep the loop waiting for the full 30 seconds.
    close(ends[1]);
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd ready{ends[0], POLLIN, 0};
        // Waiting in steps of 100 ms lets the loop check its deadline even when Xvfb writes
        // nothing.
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0)
            break; // Xvfb ended without a display
        // The number may arrive in pieces, so reading goes on until the newline shows it is whole.
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    const std::size_t newline = answer.find('\n');
    // Only digits followed by a newline pass. For "99\n" the newline and the first non-digit are
    // both at 2; "9x\n" has them at 2 and 1 and is refused, as is a bare newline. This also keeps
    // stoi from meeting text it cannot parse.
    if (newline == 0 || newline == std::string::npos ||
        answer.find_first_not_of("0123456789") != newline) {
        server.reset();
        return;
    }
    display = std::stoi(answer.substr(0, newline));
}

CXDisplay::~CXDisplay()
{
    windowManager.reset(); // before its display goes
}

bool CXDisplay::StartWindowManager()
{
    // Without a display there is nothing for openbox to connect to.
    if (!Running() || !haveWindowManager())
        return false;
    windowManager = std::make_unique<CChildProcess>(
        std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"}, std::vector<std::string>{Environment()});
    // A window manager says it runs by a window named on the root's _NET_SUPPORTING_WM_CHECK.
    for (int i = 0; i < 200; ++i) {
        // 200 tries with 50 ms between them give openbox at least 10 seconds.
        if (Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool CXDisplay::Viewable(const std::string& window) const
{
    // IsViewable needs the ancestors mapped as well: a mapped window inside an unmapped parent
    // does not count.
    return Run("xwininfo -id " + window).find("Map State: IsViewable") != std::string::npos;
}

std::string CXDisplay::Run(const std::string& command) const
{
    // The DISPLAY setting applies to the first simple command only, so pass one command per call,
    // with its arguments already quoted for the shell.
    return commandOutput("DISPLAY=" + Name() + " " + command + " 2>/dev/null");
}

std::string CXDisplay::ScreenSize() const
{
    std::string size = Run("xdotool getdisplaygeometry");
    while (!size.empty() && size.back() == '\n')
        size.pop_back();
    return size;
}

std::optional<std::string> CXDisplay::FindWindow(const std::string& name) const
{
    // xdotool takes a regular expression; the anchors make it match the whole title, so "Help"
    // does not find "Help me". When several windows match, the first id printed is used.
    std::istringstream ids(Run("xdotool search --name '^" + name + "$'"));
    std::string id;
    if (ids >> id) {
        return id;
    }
    return std::nullopt;
}

std::optional<CGeometry> CXDisplay::Geometry(const std::string& window) const
{
    // Lines: X=..., Y=..., WIDTH=..., HEIGHT=...
    std::istringstream lines(Run("xdotool getwindowgeometry --shell " + window));
    CGeometry g;
    // Counts the fields seen, so a vanished window or cut-off output gives nothing rather than a
    // half-filled geometry. Other keys are passed over.
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") {
            g.x = value, ++found;
        } else if (key == "Y") {
            g.y = value, ++found;
        } else if (key == "WIDTH") {
            g.width = value, ++found;
        } else if (key == "HEIGHT") {
            g.height = value, ++found;
        }
    }
    return found == 4 ? std::optional<CGeometry>(g) : std::nullopt;
}

std::string CXDisplay::Property(const std::string& window, const std::string& property) const
{
    const std::string line = Run("xprop -id " + window + " " + property);
    // Window and number properties follow ": ", text ones " = ".
    const auto colon = std::min(line.find(": "), line.find(" = "));
    // An absent separator is npos, the largest value, so min picks whichever is present or comes
    // first. An unset property prints "NAME:  not found.", which has a separator too and needs its
    // own check.
    if (colon == std::string::npos || line.find("not found") != std::string::npos)
        return {};
    // Skips three characters for " = " and two for ": ". Text values keep the quotes xprop prints
    // around them.
    std::string value = line.substr(colon + (line.compare(colon, 3, " = ") == 0 ? 3 : 2));
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

std::vector<std::string> CXDisplay::StackingOrder() const
{
    // xwininfo lists the root's children top first, as hexadecimal ids.
    std::istringstream lines(Run("xwininfo -root -children"));
    std::vector<std::string> order;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string id;
        // Inserting at the front turns the list round, so the result runs from bottom to top. Ids
        // become decimal, the form xdotool prints, so they can be compared with FindWindow's:
        // 0x400003 becomes 4194307. Heading lines do not start with 0x and drop out.
        if (words >> id && id.rfind("0x", 0) == 0)
            order.insert(order.begin(), std::to_string(std::stoul(id, nullptr, 16)));
    }
    return order;
}

void CXDisplay::Close(const std::string& window) const
{
    Run(std::string(QUORVEL_BIN_DIR) + "/quorvel-e2e-close " + window);
}

void CXDisplay::Raise(const std::string& window) const
{
    Run("xdotool windowraise " + window);
}

void CXDisplay::Unmap(const std::string& window) const
{
    Run("xdotool windowunmap " + window);
}

void CXDisplay::MoveMouse(int x, int y) const
{
    Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

void CXDisplay::Click(int x, int y) const
{
    MoveMouse(x, y);
    // Gives the program time to handle the pointer's arrival before the button goes down.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    PressButton();
}

void CXDisplay::PressButton() const
{
    Run("xdotool click 1");
}

void CXDisplay::PressKey(const std::string& window, const std::string& key) const
{
    // The key command names no window and goes to whichever has the focus, so the focus must have
    // moved first; hence the pause.
    Run("xdotool windowfocus " + window);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Run("xdotool key " + key);
}

CShot CXDisplay::Screenshot(const std::string& name) const
{
    std::filesystem::create_directories(QUORVEL_E2E_SHOTS_DIR);
    const std::string base = std::string(QUORVEL_E2E_SHOTS_DIR) + "/" + name;
    // The PPM is for readShot and the PNG is the copy that stays; the PNG is made from the PPM, so
    // the PPM can go only afterwards.
    Run("import -window root -depth 8 '" + base + ".ppm'");
    Run("convert '" + base + ".ppm' '" + base + ".png'");
    CShot shot = readShot(base + ".ppm");
    // With the PPM removed after reading, a later import that fails under the same name gives an
    // empty shot and not the old picture.
    if (!shot.Empty()) {
        std::filesystem::remove(base + ".ppm");
    }
    return shot;
}

CShot readShot(const std::string& path)
{
    CShot shot;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> shot.width >> shot.height >> maxValue;
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixel bytes that
    // happen to equal a space or newline.
    in.get();
    // A file that could not be opened leaves magic empty and is refused here too. A maximum of 255
    // means one byte per channel, which Pixel relies on.
    if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) {
        return {};
    }
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    // A file shorter than its header promises fails the read, so a half-written picture is not
    // returned with its rest black.
    if (!in) {
        return {};
    }
    return shot;
}

} // namespace e2e
