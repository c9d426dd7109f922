// The layout builder, control lookup by name and point, painting and the click rules.
#include "platform/dui/DirectUI.h"
#include "platform/win/internal/CWindowHandle.h"
#include "tests/platform/ZipFixture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Puts a small layout into a zip archive, builds a real window from it and checks the resulting
// controls by name, by point, by mouse input and by pixel. The fixture names the archive as the
// resource zip before it creates the window, because the tree is built while WM_CREATE is handled.
// Mouse input goes as Qt events to the host widget, the paint manager turns it into notifications,
// and the window records these for the tests to compare. Expected rectangles and click points
// follow from the layout's 300 x 200 size, so a change to the layout text means reworking them.
const char* const layout = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200" caption="0,0,0,30" roundcorner="6,6">
  <Font id="1" name="WenQuanYi Micro Hei" size="14" bold="true"/>
  <Font id="2" name="WenQuanYi Micro Hei" size="12"/>
  <VerticalLayout name="root" bkcolor="#FF202020">
    <HorizontalLayout name="titlebar" height="30">
      <Label name="titlelbl" text="标题" font="1" textcolor="#FFFFFFFF"/>
      <Button name="minbtn" width="30" text="-"/>
      <Button name="closebtn" width="30" bkcolor="#FF800000" hotbkcolor="#FF00A000" pushedbkcolor="#FF0000C0"/>
    </HorizontalLayout>
    <Canvas name="canvas" bkcolor="#FF101010"/>
    <Gizmo name="unknown"><Button name="lost"/></Gizmo>
    <HorizontalLayout name="bottom" height="40">
      <Button name="okbtn" text="OK"/>
      <Button name="offbtn" text="off" enabled="false"/>
      <Option name="opt" width="50"/>
      <Text name="hiddentxt" width="50" visible="false"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// Its own type lets a dynamic_cast prove that the callback's object is the one in the tree.
// GetClass is not overridden, so it still reports ContainerUI.
class CProbeCanvas : public CContainerUI {};

// Creates the canvas for "Canvas" only, and remembers every name it was asked about.
class CProbeCallback : public IDialogBuilderCallback {
public:
    // Kept in the order of asking, refused names included.
    std::vector<std::wstring> asked;
    // Null for any other name means the element is dropped together with its children, which is
    // how the button "lost" disappears inside Gizmo.
    CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        asked.push_back(pstrClass);
        return std::wstring(pstrClass) == L"Canvas" ? new CProbeCanvas : nullptr;
    }
};

// Window and notification receiver in one. Its members are public so that tests can query the
// manager and clear the notes between clicks.
class CLayoutWindow : public CWindowWnd, public INotifyUI {
public:
    CPaintManagerUI pm;
    CProbeCallback callback;
    // The type is copied into a string, but the sender stays a plain pointer, so compare it only
    // while the window's controls exist.
    std::vector<std::pair<std::wstring, CControlUI*>> notes;

    void Notify(TNotifyUI& msg) override { notes.emplace_back(msg.sType.GetData(), msg.pSender); }

protected:
    LPCTSTR GetWindowClassName() const override { return L"LayoutProbe"; }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_CREATE) {
            // The manager needs the window handle before the builder receives it to apply the
            // Window element's settings.
            pm.Init(m_hWnd);
            CDialogBuilder builder;
            pm.AttachDialog(builder.Create(L"probe.xml", 0u, &callback, &pm));
            // Added after the tree is attached, so the notes hold only what is sent from then on.
            pm.AddNotifier(this);
            return 0;
        }
        LRESULT result = 0;
        // After creation the manager sees each message first, and the base class gets just those
        // it leaves unhandled.
        if (pm.MessageHandler(msg, wParam, lParam, result))
            return result;
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        zip = writeZipFixture({{"probe.xml", layout}, {"broken.xml", "<Window><VerticalLayout>"}});
        // Must precede Create, since the WM_CREATE handler reads probe.xml from this archive.
        CPaintManagerUI::SetResourceZip(std::wstring(zip.begin(), zip.end()).c_str());
        // 460 x 644 differs from the layout's 300 x 200, so a test can tell that the layout's size
        // took over.
        ASSERT_NE(window.Create(nullptr, L"probe", WS_POPUP | WS_VISIBLE, 0, 40, 30, 460, 644), nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so there may be no
        // window here.
        if (IsWindow(window))
            DestroyWindow(window);
        std::filesystem::remove(zip);
    }

    // p is in client coordinates. sendEvent delivers at once, so the notes are complete when this
    // returns.
    void Mouse(QEvent::Type type, POINT p)
    {
        QWidget* widget = win::hostWidget(window);
        const QPoint local(p.x, p.y);
        // The last button argument is the state after the event, hence no button is held on a
        // release.
        QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    // No move is sent between the two, so the release has to be judged by its own position.
    void Click(POINT down, POINT up)
    {
        Mouse(QEvent::MouseButtonPress, down);
        Mouse(QEvent::MouseButtonRelease, up);
    }
    CControlUI* Find(LPCTSTR name) { return window.pm.FindControl(name); }
    // UpdateWindow carries out a pending repaint first; without it the back buffer could still
    // show the look before the last event.
    QRgb Pixel(int x, int y)
    {
        UpdateWindow(window);
        return win::findWindow(window)->backBuffer.pixel(x, y);
    }

    std::string zip;
    CLayoutWindow window;
};

TEST_F(Controls, BuilderCreatesTheTreeAndAsksOnlyForUnknownClasses)
{
    // Button, Label and the other built-in names never reach the callback, and neither does
    // anything inside the refused Gizmo.
    EXPECT_EQ(window.callback.asked, (std::vector<std::wstring>{L"Canvas", L"Gizmo"}));
    struct Case {
        LPCTSTR name;
        LPCTSTR className;
        RECT pos;
    };
    // Fixed sizes are taken off first and the rest is shared. The title label gets 300 - 30 - 30 =
    // 240, the canvas height is 200 - 30 - 40 = 130, and the two buttons without a width get (300
    // - 50) / 2 = 125 each. The hidden text takes no room and keeps an empty rectangle.
    const Case cases[] = {
        {L"root", L"VerticalLayoutUI", {0, 0, 300, 200}}, {L"titlelbl", L"LabelUI", {0, 0, 240, 30}},
        {L"minbtn", L"ButtonUI", {240, 0, 270, 30}},      {L"closebtn", L"ButtonUI", {270, 0, 300, 30}},
        {L"canvas", L"ContainerUI", {0, 30, 300, 160}},   {L"okbtn", L"ButtonUI", {0, 160, 125, 200}},
        {L"offbtn", L"ButtonUI", {125, 160, 250, 200}},   {L"opt", L"OptionUI", {250, 160, 300, 200}},
        {L"hiddentxt", L"TextUI", {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        CControlUI* control = Find(k.name);
        ASSERT_NE(control, nullptr) << k.name;
        EXPECT_STREQ(control->GetClass(), k.className);
        const RECT& pos = control->GetPos();
        EXPECT_EQ(pos.left, k.pos.left) << k.name;
        EXPECT_EQ(pos.top, k.pos.top) << k.name;
        EXPECT_EQ(pos.right, k.pos.right) << k.name;
        EXPECT_EQ(pos.bottom, k.pos.bottom) << k.name;
    }
    EXPECT_NE(dynamic_cast<CProbeCanvas*>(Find(L"canvas")), nullptr);
    EXPECT_EQ(Find(L"unknown"), nullptr);
    EXPECT_EQ(Find(L"lost"), nullptr); // went with its unknown parent
    EXPECT_EQ(Find(L"nosuch"), nullptr);
    EXPECT_EQ(Find(L"titlelbl")->GetText(), L"标题");
    EXPECT_FALSE(Find(L"offbtn")->IsEnabled());
    EXPECT_NE(Find(L"okbtn")->GetInterface(L"Button"), nullptr);
    EXPECT_EQ(Find(L"okbtn")->GetInterface(L"Container"), nullptr);
}

TEST_F(Controls, WindowElementGivesSizeCaptionCornerAndFonts)
{
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300); // the layout's size replaced the creation size
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(window.pm.GetCaptionRect().bottom, 30);
    EXPECT_EQ(window.pm.GetRoundCorner().cx, 6);
    EXPECT_EQ(window.pm.GetRoundCorner().cy, 6);
    const TFontInfo title = window.pm.GetFontInfo(1);
    EXPECT_EQ(title.sFontName, L"WenQuanYi Micro Hei");
    EXPECT_EQ(title.iSize, 14);
    EXPECT_TRUE(title.bBold);
    EXPECT_FALSE(window.pm.GetFontInfo(2).bBold);
    EXPECT_EQ(window.pm.GetFontInfo(9).iSize, 14); // undeclared: the lowest-numbered font
}

TEST_F(Controls, FindControlByPointSkipsHiddenControls)
{
    EXPECT_EQ(window.pm.FindControl(POINT{285, 10}), Find(L"closebtn"));
    EXPECT_EQ(window.pm.FindControl(POINT{10, 10}), Find(L"titlelbl"));
    EXPECT_EQ(window.pm.FindControl(POINT{150, 100}), Find(L"canvas"));
    EXPECT_EQ(window.pm.FindControl(POINT{275, 180}), Find(L"opt"));
    EXPECT_EQ(window.pm.FindControl(POINT{300, 10}), nullptr); // right edge excluded
    // The freed room is expected to stay empty for now, so its container is found. Had the row
    // been laid out again at once, offbtn would span 150 to 300 and be hit instead.
    Find(L"opt")->SetVisible(false);
    EXPECT_EQ(window.pm.FindControl(POINT{275, 180}), Find(L"bottom"));
}

TEST_F(Controls, ClickNeedsPressAndReleaseInsideAnEnabledButton)
{
    struct Case {
        POINT down, up;
        LPCTSTR clicked; // null: no click
    };
    const Case cases[] = {
        {{10, 170}, {100, 190}, L"okbtn"}, // press and release inside
        {{10, 170}, {200, 100}, nullptr},  // released outside
        {{200, 100}, {10, 170}, nullptr},  // pressed outside
        {{130, 170}, {130, 170}, nullptr}, // disabled
    };
    for (const Case& k : cases) {
        // Notes pile up over the window's life, so each case starts from none.
        window.notes.clear();
        Click(k.down, k.up);
        if (k.clicked == nullptr) {
            EXPECT_TRUE(window.notes.empty()) << k.down.x << "," << k.down.y;
        } else {
            ASSERT_EQ(window.notes.size(), 1u);
            EXPECT_EQ(window.notes[0].first, L"click");
            EXPECT_EQ(window.notes[0].second, Find(k.clicked));
        }
    }
    // Disabling at run time must block clicks just as the layout's enabled="false" does.
    Find(L"okbtn")->SetEnabled(false);
    window.notes.clear();
    Click({10, 170}, {10, 170});
    EXPECT_TRUE(window.notes.empty());
}

TEST_F(Controls, OptionTogglesAndNotifies)
{
    Click({275, 180}, {275, 180});
    // One click gives two notes, and their order matters: the click comes before the change of
    // selection.
    ASSERT_EQ(window.notes.size(), 2u);
    EXPECT_EQ(window.notes[0].first, L"click");
    EXPECT_EQ(window.notes[1].first, L"selectchanged");
    EXPECT_TRUE(static_cast<COptionUI*>(Find(L"opt"))->IsSelected());
}

TEST_F(Controls, ButtonLooksFollowHoverAndPress)
{
    // Parks the pointer on the canvas so that the button starts in its normal look. The expected
    // values are the layout's hex colours, such as A0 = 160 for hot.
    Mouse(QEvent::MouseMove, {150, 100});
    EXPECT_EQ(Pixel(285, 15), qRgb(128, 0, 0));   // normal
    EXPECT_EQ(Pixel(150, 100), qRgb(16, 16, 16)); // canvas background
    Mouse(QEvent::MouseMove, {285, 15});
    EXPECT_EQ(Pixel(285, 15), qRgb(0, 160, 0)); // hot
    Mouse(QEvent::MouseButtonPress, {285, 15});
    EXPECT_EQ(Pixel(285, 15), qRgb(0, 0, 192)); // pushed
    Mouse(QEvent::MouseMove, {100, 100});
    EXPECT_EQ(Pixel(285, 15), qRgb(128, 0, 0)); // held but outside
    Mouse(QEvent::MouseButtonRelease, {100, 100});
    // The press began on the button but ended on the canvas, so it does not count as a click.
    EXPECT_TRUE(window.notes.empty());
}

TEST_F(Controls, MissingOrBrokenLayoutsBuildNothing)
{
    CDialogBuilder builder;
    CProbeCallback callback;
    EXPECT_EQ(builder.Create(L"nosuch.xml", 0u, &callback, nullptr), nullptr);
    EXPECT_EQ(builder.Create(L"broken.xml", 0u, &callback, nullptr), nullptr);
    EXPECT_TRUE(callback.asked.empty());
    std::string bytes;
    EXPECT_TRUE(CPaintManagerUI::ReadResourceFile(L"probe.xml", bytes));
    EXPECT_EQ(bytes, layout);
    CPaintManagerUI::SetResourceZip(L"no-such-archive.zip");
    EXPECT_FALSE(CPaintManagerUI::ReadResourceFile(L"probe.xml", bytes));
    // The buffer still held the layout from the successful read, so a failed read has to empty it.
    EXPECT_TRUE(bytes.empty());
}

TEST_F(Controls, ArchiveIsReadAnewEachTime)
{
    std::string bytes;
    writeZipFixture({}); // advance the serial; the next one replaces ours below
    const std::string other = writeZipFixture({{"probe.xml", "<Window/>"}});
    // The path stays the same and SetResourceZip is not called again, so contents remembered from
    // the first read would show up here as the old layout.
    std::filesystem::copy_file(other, zip, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(other);
    EXPECT_TRUE(CPaintManagerUI::ReadResourceFile(L"probe.xml", bytes));
    EXPECT_EQ(bytes, "<Window/>");
}

} // namespace
