// Posted messages, timers, the quit message and the message loops, all over Qt's event loop.
#include "platform/win/internal/CWindowHandle.h"

#include "platform/win/Application.h"
#include "platform/win/internal/CHostWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <vector>

namespace {

const QEvent::Type postedMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct CPostedMessage : QEvent {
    CPostedMessage(HWND h, std::uint64_t s, UINT m, WPARAM w, LPARAM l)
        : QEvent(postedMessageType), hwnd(h), serial(s), msg(m), wParam(w), lParam(l)
    {
    }
    HWND hwnd;
    std::uint64_t serial;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Receives posted messages; a window destroyed meanwhile gets none.
class CMessagePost : public QObject {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() != postedMessageType)
            return QObject::event(event);
        auto* posted = static_cast<CPostedMessage*>(event);
        if (win::isSameWindow(posted->hwnd, posted->serial))
            win::dispatchQueued(posted->hwnd, posted->msg, posted->wParam, posted->lParam);
        return true;
    }
};

// Lives on the user-interface thread, whichever thread posts first, so that Qt delivers its
// events there.
CMessagePost& messagePost()
{
    static CMessagePost* post = [] {
        auto* made = new CMessagePost();
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *post;
}

struct CLoopState {
    std::vector<QEventLoop*> loops; // innermost last
    struct CModal {
        HWND hwnd;
        QEventLoop* loop;
    };
    std::vector<CModal> modals;
    bool quitPending = false;
    int quitCode = 0;
};

CLoopState& loopState()
{
    static auto* state = new CLoopState();
    return *state;
}

// Runs loop while keepRunning() holds; Qt may end a loop for its own reasons, so check again.
template <typename Condition>
void runWhile(QEventLoop& loop, Condition keepRunning)
{
    CLoopState& state = loopState();
    state.loops.push_back(&loop);
    while (keepRunning())
        loop.exec();
    state.loops.erase(std::find(state.loops.begin(), state.loops.end(), &loop));
}

} // namespace

namespace win {

void endModalLoopsFor(HWND hwnd)
{
    for (auto& modal : loopState().modals)
        if (modal.hwnd == hwnd)
            modal.loop->exit();
}

UINT_PTR timerIdOf(const CWindowHandle& window, int qtTimerId)
{
    for (const auto& [id, qtId] : window.timers)
        if (qtId == qtTimerId)
            return id;
    return 0;
}

} // namespace win

// Any thread: the window is looked up under the post table's lock, Qt's event queue takes the
// message, and the user-interface thread delivers it only if that window still lives.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::uint64_t serial = 0;
    if (!win::postTargetSerial(hwnd, serial))
        return FALSE;
    QCoreApplication::postEvent(&messagePost(), new CPostedMessage(hwnd, serial, msg, wParam, lParam));
    return TRUE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, void*)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr || id == 0)
        return 0;
    KillTimer(hwnd, id);
    const int qtId =
        window->widget->startTimer(static_cast<int>(std::min<UINT>(periodMs, 0x7FFFFFFF)), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    window->timers[id] = qtId;
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    CWindowHandle* window = win::findWindow(hwnd);
    if (window == nullptr)
        return FALSE;
    auto it = window->timers.find(id);
    if (it == window->timers.end())
        return FALSE;
    window->widget->killTimer(it->second);
    window->timers.erase(it);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    CLoopState& state = loopState();
    state.quitPending = true;
    state.quitCode = exitCode;
    for (QEventLoop* loop : state.loops)
        loop->exit();
}

int runMessageLoop()
{
    ensureApplication();
    CLoopState& state = loopState();
    QEventLoop loop;
    runWhile(loop, [&] { return !state.quitPending; });
    state.quitPending = false;
    return state.quitCode;
}

bool runModalLoop(HWND hwnd)
{
    ensureApplication();
    CLoopState& state = loopState();
    QEventLoop loop;
    state.modals.push_back({hwnd, &loop});
    runWhile(loop, [&] { return IsWindow(hwnd) && !state.quitPending; });
    state.modals.erase(std::find_if(state.modals.begin(), state.modals.end(),
                                    [&](const CLoopState::CModal& m) { return m.loop == &loop; }));
    return !IsWindow(hwnd);
}
