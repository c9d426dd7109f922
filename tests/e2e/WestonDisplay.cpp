/*
 * Runs a private weston as a child process and learns about it by running command-line clients and
 * parsing their text. The constructor waits until the shell's background is painted, since window
 * queries, screenshots and the colour tests compare against rest on that. Window queries then read
 * a fresh scene graph, parent queries replay a protocol log kept by a second child, and
 * screenshots pass through a temporary folder and ImageMagick. The input pipe is independent of
 * the compositor and writes one text command per line into a FIFO.
 */
#include "WestonDisplay.h"

#include "tests/support/CommandOutput.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

constexpr const char* kSocket = "wayland-e2e";

// The first file under /usr/lib/<anything>/<folder prefix>*/<name>, as Debian's multiarch
// folders hold weston's back ends and Qt's plugins.
bool installedUnderLib(const std::string& folderPrefix, const std::string& name)
{
    // Given an error code, the iterator constructors do not throw: a plain file in /usr/lib simply
    // yields an empty inner loop.
    std::error_code error;
    for (const auto& arch : std::filesystem::directory_iterator("/usr/lib", error)) {
        for (const auto& sub : std::filesystem::directory_iterator(arch.path(), error)) {
            const std::string folder = sub.path().filename().string();
            if (folder.rfind(folderPrefix, 0) == 0 && std::filesystem::exists(sub.path() / name, error))
                return true;
        }
    }
    return false;
}

std::string shellQuoted(const std::string& text)
{
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool haveWestonTools(std::string& missing)
{
    missing.clear();
    for (const char* tool : {"/usr/bin/weston", "/usr/bin/weston-screenshooter", "/usr/bin/weston-debug",
                             "/usr/bin/convert"}) {
        // The loop goes on after a miss, so the skip message names everything that is absent and
        // not just the first.
        if (access(tool, X_OK) != 0)
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    if (!installedUnderLib("libweston-", "headless-backend.so"))
        missing += std::string(missing.empty() ? "" : ", ") + "weston's headless back end";
    if (!installedUnderLib("qt6", "plugins/platforms/libqwayland-generic.so"))
        missing += std::string(missing.empty() ? "" : ", ") + "Qt's Wayland platform plugin (qt6-wayland)";
    return missing.empty();
}

// runtimeDir is built from folder, which works because the class declares folder first.
CWestonDisplay::CWestonDisplay() : runtimeDir(folder.File("run"))
{
    std::filesystem::create_directories(runtimeDir);
    chmod(runtimeDir.c_str(), 0700); // the compositor refuses a runtime folder others may enter
    // The stream below is a temporary, closed at the end of its statement, so the file is complete
    // before weston starts and reads it.
    const std::string config = folder.File("weston.ini");
    // No panel, no lock screen, no blanking and no animations: screenshots show the windows as
    // they are, at once.
    std::ofstream(config) << "[core]\nidle-time=0\n\n[shell]\nbackground-color=0xff3a6ea5\n"
                             "panel-position=none\nlocking=false\nstartup-animation=none\n"
                             "animation=none\nclose-animation=none\nfocus-animation=none\n";
    // Through a shell only to send the compositor's own output to a file, not to a pipe that
    // nobody reads while the test runs.
    const std::string command = "exec /usr/bin/weston --backend=headless-backend.so --use-pixman"
                                " --width=1280 --height=800 --debug --socket=" +
                                std::string(kSocket) + " --config=" + shellQuoted(config) + " --log=" +
                                shellQuoted(folder.File("weston.log")) + " 2>" +
                                shellQuoted(folder.File("weston.err"));
    // The exec in the command makes weston take over the shell's process, so the child held here
    // is the compositor itself and not a shell in front of it.
    compositor = std::make_unique<CChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command},
                                                 std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtimeDir});
    const std::string socket = runtimeDir + "/" + kSocket;
    // One deadline covers both waits below: time spent waiting for the socket is taken from the
    // time left for the background.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && !running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The socket alone is not enough, as it exists before the shell has made its background
        // view; the client is not run until there is a socket to connect to.
        running = std::filesystem::exists(socket) &&
                  Client("weston-debug scene-graph").find("background for output") != std::string::npos;
    }
    // The shell's background view exists a little before it is painted: wait for two shots alike.
    for (unsigned previous = 0; running && std::chrono::steady_clock::now() < end;) {
        const CShot empty = Screenshot("empty");
        // Pixel gives 0xFFFFFFFF when the shot could not be taken, and 0 is plain black, so
        // neither counts as painted. As previous starts at 0, at least two shots are needed.
        background = empty.Pixel(empty.width / 2, empty.height / 2);
        if (background == previous && background != 0 && background != 0xFFFFFFFF)
            break;
        previous = background;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A deadline that passed with no readable shot, or with the centre still black, takes back the
    // success of the first loop.
    running = running && background != 0xFFFFFFFF && background != 0;
    // weston-debug is itself a client, so it can start only once the compositor answers.
    // ParentTitleOf reads the file it writes.
    if (running) {
        protocolLog = std::make_unique<CChildProcess>(
            std::vector<std::string>{"/usr/bin/weston-debug", "-o", folder.File("protocol.log"), "proto"},
            Environment());
    }
}

CWestonDisplay::~CWestonDisplay()
{
    // Both children are released here, client first, before the members go, among them the folder
    // that holds their socket, configuration and logs.
    protocolLog.reset();
    compositor.reset();
}

std::vector<std::string> CWestonDisplay::Environment() const
{
    return {"XDG_RUNTIME_DIR=" + runtimeDir, std::string("WAYLAND_DISPLAY=") + kSocket, "QT_QPA_PLATFORM=wayland"};
}

std::string CWestonDisplay::Client(const std::string& command) const
{
    // The inner shell is needed for compound commands: with "cd x && tool", variables set in front
    // would otherwise reach only the cd. It also puts the error output of the whole command under
    // one redirection.
    return commandOutput("XDG_RUNTIME_DIR=" + shellQuoted(runtimeDir) + " WAYLAND_DISPLAY=" + kSocket +
                         " /bin/sh -c " + shellQuoted(command) + " 2>/dev/null");
}

std::vector<CToplevel> CWestonDisplay::Toplevels() const
{
    // View 0 (role xdg_toplevel, PID 1, surface ID 7, top-level window 'Quorvel 14' of org.x.Y, 0x...):
    //         position: (297, 163) -> (1001, 683)
    // Layers and the views in them come topmost first.
    static const std::regex view(R"(role xdg_toplevel, .*top-level window '(.*)'(?: of ([^,]*))?, 0x)");
    static const std::regex position(R"(position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))");
    std::istringstream lines(Client("weston-debug scene-graph"));
    std::vector<CToplevel> found;
    // True from a top-level's view line until its position line. Any other view line ends it, so
    // the position of a background or popup view is never stored in the window found before it.
    bool inView = false;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, view)) {
            // The app id part is optional in the pattern; a window without one gets an empty
            // string. The geometry is filled in from the position line that follows.
            found.push_back({m[1].str(), m[2].str(), {}});
            inView = true;
        } else if (inView && std::regex_search(line, m, position)) {
            CGeometry& g = found.back().geometry;
            g.x = std::stoi(m[1].str());
            g.y = std::stoi(m[2].str());
            // The second pair is the far corner, not a size: (297, 163) -> (1001, 683) gives 1001
            // - 297 = 704 by 683 - 163 = 520.
            g.width = std::stoi(m[3].str()) - g.x;
            g.height = std::stoi(m[4].str()) - g.y;
            inView = false;
        } else if (line.find("View ") != std::string::npos) {
            inView = false;
        }
    }
    return found;
}

std::optional<CToplevel> CWestonDisplay::FindWindow(const std::string& title) const
{
    // With several windows of one title the topmost wins. No output from the client looks the same
    // as no such window, so callers poll.
    for (const CToplevel& toplevel : Toplevels())
        if (toplevel.title == title)
            return toplevel;
    return std::nullopt;
}

std::string CWestonDisplay::ParentTitleOf(const std::string& title) const
{
    // "... client 0x55 rq xdg_toplevel@25.set_parent(xdg_toplevel@21)"; object numbers are the
    // client's and are used again once destroyed.
    static const std::regex request(R"(client (\S+) rq (xdg_toplevel@\d+)\.(set_title|set_parent|destroy)\((.*)\)$)");
    // Replays the log from its start, keeping the title and parent of each live top-level. Keys
    // join client and object, as in "0x55 xdg_toplevel@25", because object numbers are unique only
    // within one client.
    std::map<std::string, std::string> titles, parents;
    std::string newest;
    std::ifstream log(folder.File("protocol.log"));
    // weston-debug may still be writing: a last line that does not yet end in a bracket fails the
    // pattern and is skipped until a later call.
    for (std::string line; std::getline(log, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, request))
            continue;
        const std::string object = m[1].str() + " " + m[2].str();
        const std::string argument = m[4].str();
        // Forgetting a destroyed object keeps a new window that gets the same number from
        // inheriting its title or parent.
        if (m[3] == "destroy") {
            titles.erase(object);
            parents.erase(object);
            if (newest == object)
                newest.clear();
        } else if (m[3] == "set_title" && argument.size() >= 2) {
            // The log puts the title in quotes; the size check above makes cutting off both of
            // them valid.
            titles[object] = argument.substr(1, argument.size() - 2);
            if (titles[object] == title)
                newest = object;
        } else if (m[3] == "set_parent") {
            // The parent is stored as a key into titles, with the client put in front; "nil" means
            // the window is no longer a child.
            parents[object] = argument == "nil" ? "" : m[1].str() + " " + argument;
        }
    }
    if (newest.empty() || parents[newest].empty())
        return {};
    return titles[parents[newest]];
}

CShot CWestonDisplay::Screenshot(const std::string& name) const
{
    // The screenshooter writes wayland-screenshot-<time>.png into its working folder.
    const std::string work = folder.File("shot-" + name);
    // Each name has its own working folder, removed after a successful shot, so the search below
    // finds only the picture just taken.
    std::filesystem::create_directories(work);
    Client("cd " + shellQuoted(work) + " && /usr/bin/weston-screenshooter");
    std::string png;
    for (const auto& entry : std::filesystem::directory_iterator(work))
        if (entry.path().extension() == ".png")
            png = entry.path().string();
    // The screenshooter left no picture; callers see an empty shot and may try again.
    if (png.empty())
        return {};
    std::filesystem::create_directories(QUORVEL_E2E_SHOTS_DIR);
    const std::string kept = std::string(QUORVEL_E2E_SHOTS_DIR) + "/wayland-" + name + ".png";
    std::filesystem::copy_file(png, kept, std::filesystem::copy_options::overwrite_existing);
    // readShot takes only binary PPM with one byte per channel, hence the conversion and the depth
    // of 8. If it fails, readShot finds no file and gives an empty shot.
    commandOutput("convert " + shellQuoted(png) + " -depth 8 " + shellQuoted(work + "/shot.ppm") + " 2>/dev/null");
    CShot shot = readShot(work + "/shot.ppm");
    std::filesystem::remove_all(work);
    return shot;
}

CInputPipe::CInputPipe() : path(folder.File("input"))
{
    // When the FIFO cannot be made, fd stays -1 and Open() says so. Holding the read end too means
    // a write after the program has ended does not raise SIGPIPE.
    if (mkfifo(path.c_str(), 0600) == 0)
        fd = open(path.c_str(), O_RDWR); // read-write: opening never waits for the reader
}

CInputPipe::~CInputPipe()
{
    if (fd >= 0)
        close(fd);
}

void CInputPipe::Send(const std::string& line) const
{
    // The newline ends the command, and the callers put tabs between fields, so a title must
    // contain neither. A failed write is only reported on stderr; the test notices by the missing
    // effect.
    const std::string text = line + "\n";
    if (fd >= 0 && write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::fprintf(stderr, "input pipe: could not write \"%s\"\n", line.c_str());
}

void CInputPipe::Click(const std::string& title, int x, int y) const
{
    Send("click\t" + title + "\t" + std::to_string(x) + "\t" + std::to_string(y));
}

void CInputPipe::PressEscape(const std::string& title) const
{
    Send("key\t" + title + "\tEscape");
}

void CInputPipe::Close(const std::string& title) const
{
    Send("close\t" + title);
}

} // namespace e2e
