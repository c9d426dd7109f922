/*
 * Asks Qt for the platform name on each call, so placement, alpha channel and shape clipping pick
 * their Wayland branch without any stored state.
 */
#include "platform/win/internal/WindowSystem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace {

// Qt's Wayland plugins are named "wayland", "wayland-egl", "wayland-brcm" and so on.
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

} // namespace

namespace win {

void placeWindow(QWidget& widget, const QPoint& where)
{
    if (!onWayland())
        widget.move(where);
}

void prepareForShapes(QWidget& widget)
{
    if (onWayland())
        widget.setAttribute(Qt::WA_TranslucentBackground);
}

void clipToShape(QPainter& painter, const QWidget& widget, const QRect& area)
{
    if (!onWayland() || widget.mask().isEmpty())
        return;
    // Source mode overwrites pixels; under the default mode a transparent fill would change
    // nothing. Clearing comes before clipping so that pixels outside the mask are wiped too.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.setClipRegion(widget.mask());
}

} // namespace win
