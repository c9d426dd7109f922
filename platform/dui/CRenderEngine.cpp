/*
 * Draws text, fills, frames and pictures onto the image behind a device context. Text uses the
 * painter that belongs to the context, fills write pixels directly, and pictures get a painter of
 * their own per call. Frames are made of four fills. Calls without a usable target do nothing.
 */
#include "platform/dui/CRenderEngine.h"

#include "platform/dui/CPaintManagerUI.h"
#include "platform/dui/internal/CTextLayoutCache.h"
#include "platform/dui/internal/PaintManagerState.h"
#include "platform/win/Application.h"
#include "platform/win/internal/GdiObjects.h"

#include <QPainter>
#include <QString>

namespace {

// The fallback font is built on first use, so ensureApplication must have run before, as DrawText
// sees to.
const QFont& fontOf(CPaintManagerUI* manager, int font)
{
    if (manager != nullptr)
        return manager->GetQtFont(font);
    static const QFont fallback = dui::qtFont(TFontInfo{CStdString(L"WenQuanYi Micro Hei"), 12, false});
    return fallback;
}

// CR LF and lone CR become one line break; on a single line every break becomes a space.
QString textOf(LPCTSTR text, bool singleLine)
{
    QString s = QString::fromWCharArray(text);
    // The pair must be replaced first. Handling lone CR first would turn one CR LF into two line
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (singleLine)
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

int alignmentOf(UINT style)
{
    int flags = 0;
    if (style & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (style & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical alignment counts only for a single line; longer text is placed at the top.
    if (style & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (style & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (style & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (style & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    return flags;
}

QRect rectOf(const RECT& rc)
{
    // QRect wants width and height: a RECT of 10, 20, 30, 50 becomes 20 wide and 30 high.
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

} // namespace

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, const RECT& rc, LPCTSTR text, DWORD color,
                             int font, UINT style)
{
    if (text == nullptr || *text == 0 || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    ensureApplication(); // fonts need the application
    QPainter* painter = gdi::painterOf(hDC);
    if (painter == nullptr)
        return;
    const QRect box = rectOf(rc);
    // Replaces the clip left by an earlier call and keeps long text from running outside the box.
    painter->setClipRect(box);
    const QFont& qtFont = fontOf(manager, font);
    if (painter->font() != qtFont)
        painter->setFont(qtFont);
    painter->setPen(QColor(gdi::pixelOfArgb(color)));
    const bool singleLine = (style & DT_SINGLELINE) != 0;
    const QString s = textOf(text, singleLine);
    const int flags = alignmentOf(style);
    // A single line is laid out once and kept; the rest is laid out at every call.
    if (!singleLine || !textLayoutCache().Draw(*painter, box, flags, s))
        painter->drawText(box, flags, s);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD color)
{
    if (size <= 0)
        return;
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return;
    // Limits the border to the rectangle. A size of 5 on a width of 4 gives 4, which fills it
    // without spilling over the edge.
    const int sx = size < w ? size : w;
    const int sy = size < h ? size : h;
    // For a 10 by 6 rectangle and size 2, the strips cover rows 0-1 and 4-5, then columns 0-1 and
    // 8-9. The corners are filled twice with the same colour.
    DrawColor(hDC, {rc.left, rc.top, rc.right, rc.top + sy}, color);
    DrawColor(hDC, {rc.left, rc.bottom - sy, rc.right, rc.bottom}, color);
    DrawColor(hDC, {rc.left, rc.top, rc.left + sx, rc.bottom}, color);
    DrawColor(hDC, {rc.right - sx, rc.top, rc.right, rc.bottom}, color);
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color)
{
    // True means the fill is already done; otherwise the rows are written below.
    if (gdi::fillWhole(hDC, rc, gdi::pixelOfArgb(color)))
        return;
    QImage* image = gdi::targetOf(hDC);
    if (image == nullptr)
        return;
    // Needed because the loop writes raw memory: a rectangle reaching past the image would write
    // outside its pixels.
    const QRect r = rectOf(rc).intersected(image->rect());
    if (r.isEmpty())
        return;
    const QRgb pixel = gdi::pixelOfArgb(color);
    // QRect's right and bottom are the last pixels inside, hence the <= here and the + 1 below. A
    // RECT from 2 to 6 fills columns 2 to 5. Pixels are overwritten, not blended.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        std::fill(row + r.left(), row + r.right() + 1, pixel);
    }
}

bool CRenderEngine::DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rc, LPCTSTR name)
{
    QImage* image = gdi::targetOf(hDC);
    if (image == nullptr || manager == nullptr || name == nullptr || *name == 0)
        return false;
    const QImage* picture = manager->GetImage(name);
    if (picture == nullptr)
        return false;
    QPainter painter(image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to the rectangle without keeping its proportions.
    painter.drawImage(rectOf(rc), *picture);
    return true;
}

void CRenderEngine::SetTextCacheEnabled(bool on)
{
    // Takes no manager: the switch acts on the cache that DrawText uses for single lines.
    textLayoutCache().SetEnabled(on);
}

std::size_t CRenderEngine::TextCacheSize()
{
    return textLayoutCache().Size();
}
