/*
 * Holds a window's control tree and what painting it needs: fonts, decoded images, notifiers and
 * message filters. Init ties the manager to a window and should come before AttachDialog, which
 * sizes that window and lays out the tree. Fonts and images are turned into Qt objects on first
 * use and then kept. The archive path and program instance are shared by all managers.
 */
#include "platform/dui/CPaintManagerUI.h"

#include "platform/dui/internal/CTextLayoutCache.h"
#include "platform/dui/internal/PaintManagerState.h"
#include "platform/dui/internal/ResourceArchive.h"

#include "platform/dui/CControlUI.h"
#include "platform/win/Gdi.h"
#include "platform/win/Module.h"
#include "platform/win/internal/CWindowHandle.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace {

HINSTANCE& instanceHandle()
{
    static HINSTANCE instance = nullptr;
    return instance;
}

// Allocated once and never deleted, so the path stays usable while other static objects are
// destroyed at exit.
std::wstring& resourceZip()
{
    static auto* path = new std::wstring();
    return *path;
}

std::string utf8Of(LPCTSTR text)
{
    return QString::fromWCharArray(text).toStdString();
}

// The clock starts at the first call, so the first timestamp is near 0. The 32-bit result wraps
// after about 49.7 days.
DWORD millisecondsSinceStart()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<DWORD>(clock.elapsed());
}

} // namespace

CPaintManagerUI::CPaintManagerUI() : m_state(std::make_unique<CState>()) {}

CPaintManagerUI::~CPaintManagerUI()
{
    // The filter set in Init captures this and must not outlive the manager. The window may
    // already be gone by now.
    if (IsWindow(m_hWnd))
        win::setPreFilter(m_hWnd, {});
    // The member is emptied before the delete, so calls that come back during destruction find no
    // tree. m_state still exists then, as members are destroyed after this body.
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
}

void CPaintManagerUI::SetInstance(HINSTANCE instance)
{
    instanceHandle() = instance;
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return instanceHandle();
}

void CPaintManagerUI::SetResourceZip(LPCTSTR zipName, bool)
{
    if (zipName == nullptr || *zipName == 0) {
        resourceZip().clear();
        return;
    }
    if (zipName[0] == L'/') {
        resourceZip() = zipName;
        return;
    }
    wchar_t self[4096];
    // For a program at /opt/app/bin/prog, the name skin.zip becomes /opt/app/bin/skin.zip. The cut
    // keeps the slash; a program path without one leaves the name relative.
    const DWORD n = GetModuleFileName(nullptr, self, 4096);
    std::wstring folder(self, n);
    const std::size_t slash = folder.find_last_of(L'/');
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
    resourceZip() = folder + zipName;
}

CStdString CPaintManagerUI::GetResourceZip()
{
    return CStdString(resourceZip());
}

bool CPaintManagerUI::ReadResourceFile(LPCTSTR name, std::string& bytes)
{
    // Cleared before the checks, so a refused name does not leave the caller with earlier bytes.
    bytes.clear();
    if (name == nullptr || *name == 0 || IS_INTRESOURCE(name) || resourceZip().empty())
        return false;
    return readArchiveEntry(utf8Of(resourceZip().c_str()), utf8Of(name), bytes);
}

void CPaintManagerUI::MessageLoop()
{
    runMessageLoop();
}

void CPaintManagerUI::Init(HWND hwnd)
{
    m_hWnd = hwnd;
    win::setPreFilter(hwnd, [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
        return PreMessage(msg, wParam, lParam, lRes);
    });
}

bool CPaintManagerUI::AttachDialog(CControlUI* root)
{
    if (root == nullptr)
        return false;
    // Attaching the current root again must not delete it. For another root, hover and press are
    // forgotten first, as they may point into the old tree.
    if (m_pRoot != nullptr && m_pRoot != root) {
        CControlUI* old = m_pRoot;
        m_pRoot = nullptr;
        m_pEventHover = nullptr;
        m_pEventClick = nullptr;
        delete old;
    }
    m_pRoot = root;
    root->SetManager(this, nullptr);
    // Resized before LayoutTree so that the layout works with the new client area. The top-left
    // corner stays put, and a size with either side 0 is ignored.
    if (m_szInitWindowSize.cx > 0 && m_szInitWindowSize.cy > 0 && IsWindow(m_hWnd)) {
        RECT window;
        GetWindowRect(m_hWnd, &window);
        MoveWindow(m_hWnd, window.left, window.top, m_szInitWindowSize.cx, m_szInitWindowSize.cy, FALSE);
    }
    LayoutTree();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier)
{
    return m_state->notifiers.Add(notifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier)
{
    return m_state->notifiers.Remove(notifier);
}

void CPaintManagerUI::SendNotify(CControlUI* sender, LPCTSTR type, WPARAM wParam, LPARAM lParam)
{
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.dwTimestamp = millisecondsSinceStart();
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Notify runs directly in this loop, so the sender's code continues only after all handlers
    // have returned.
    for (INotifyUI* notifier : m_state->notifiers.Snapshot()) // a notifier may change the list
        notifier->Notify(msg);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter)
{
    return m_state->preFilters.Add(filter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter)
{
    return m_state->preFilters.Remove(filter);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR name) const
{
    if (m_pRoot == nullptr || name == nullptr || *name == 0)
        return nullptr;
    return m_pRoot->FindControlByName(name);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    return m_pRoot == nullptr ? nullptr : m_pRoot->FindControlAt(pt);
}

QFont dui::qtFont(const TFontInfo& info)
{
    QFont font(QString::fromWCharArray(info.sFontName.GetData(), info.sFontName.GetLength()));
    // Qt accepts only pixel sizes above 0, hence the fallback to 12.
    font.setPixelSize(info.iSize > 0 ? info.iSize : 12);
    font.setBold(info.bBold);
    return font;
}

void CPaintManagerUI::AddFont(int id, LPCTSTR faceName, int pixelSize, bool bold)
{
    TFontInfo info;
    info.sFontName = faceName;
    info.iSize = pixelSize > 0 ? pixelSize : 12;
    info.bBold = bold;
    m_state->fonts[id] = info;
    m_state->qtFonts.clear(); // the fallback for undeclared numbers may have changed too
    // Lines laid out earlier may have used the font that was just replaced.
    textLayoutCache().Clear();
}

TFontInfo CPaintManagerUI::GetFontInfo(int id) const
{
    auto it = m_state->fonts.find(id);
    if (it != m_state->fonts.end())
        return it->second;
    // With fonts 2 and 5 declared, asking for -1 gives font 2.
    if (!m_state->fonts.empty())
        return m_state->fonts.begin()->second;
    TFontInfo fallback;
    fallback.sFontName = L"WenQuanYi Micro Hei";
    return fallback;
}

const QFont& CPaintManagerUI::GetQtFont(int id) const
{
    auto it = m_state->qtFonts.find(id);
    // Filled on demand even in a const method, since m_state is only pointed to. The returned
    // reference holds until the next AddFont empties the map.
    if (it == m_state->qtFonts.end())
        it = m_state->qtFonts.emplace(id, dui::qtFont(GetFontInfo(id))).first;
    return it->second;
}

const QImage* CPaintManagerUI::GetImage(LPCTSTR name)
{
    if (name == nullptr || *name == 0)
        return nullptr;
    auto it = m_state->images.find(name);
    // A file that cannot be read or decoded is stored as null too, so it is not tried again by
    // this manager. The images stay owned here; callers only borrow the pointer.
    if (it == m_state->images.end()) {
        std::string bytes;
        std::unique_ptr<QImage> image;
        if (ReadResourceFile(name, bytes)) {
            QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
            if (!decoded.isNull())
                image = std::make_unique<QImage>(std::move(decoded));
        }
        it = m_state->images.emplace(name, std::move(image)).first;
    }
    return it->second.get();
}

void CPaintManagerUI::Invalidate(const RECT& rc)
{
    // Requests made while painting are dropped, not postponed; otherwise a paint could keep
    // causing the next one.
    if (!m_state->painting)
        InvalidateRect(m_hWnd, &rc, FALSE);
}

void CPaintManagerUI::NeedUpdate()
{
    if (m_state->painting)
        return;
    // Only marks the layout as stale, so several changes in a row can share one layout pass.
    m_bUpdateNeeded = true;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Compares addresses and never follows the pointer, so a control may call it from its destructor.
void CPaintManagerUI::ReleaseControl(CControlUI* control)
{
    if (m_pEventHover == control)
        m_pEventHover = nullptr;
    if (m_pEventClick == control)
        m_pEventClick = nullptr;
}
