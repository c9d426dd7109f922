// Inside the window layer: what differs between the window systems it runs on, decided in
// WindowSystem.cpp and nowhere else.
//
//   matter                    X11 (xcb), offscreen                Wayland
//   ------------------------  ----------------------------------  --------------------------------------
//   where a window goes       MoveWindow and CreateWindowEx       the compositor places every window;
//                             place it (centring included)        only the size is the layer's to set
//   a shape (region, colour   the window mask: the X server cuts  the mask is only the input region: the
//   key)                      the window to it                    window gets an alpha channel, and what
//                                                                 lies outside the mask stays transparent
//   modal window over owner   WM_TRANSIENT_FOR (a dialog-type     xdg_toplevel.set_parent: the compositor
//                             window) and raise on a press on     keeps it above its parent (raising is
//                             the disabled owner                  the compositor's, a request at most)
//   caption drag, app id,     the same Qt calls on both: QWindow::startSystemMove in the press handler,
//   the close request         the desktop file name, and the close event of the window manager
#pragma once

class QPainter;
class QPoint;
class QRect;
class QWidget;

namespace win {

// Moves a top-level widget to `where`, on screen coordinates; on Wayland nothing (the
// compositor places it).
void placeWindow(QWidget& widget, const QPoint& where);
// Called once for each new top-level widget, before its native window exists: on Wayland it
// gets an alpha channel, so that a shape can leave pixels transparent.
void prepareForShapes(QWidget& widget);
// Called before painting `area` of a window: on Wayland, when the widget has a mask, clears
// the area to transparent and clips the painter to the mask; elsewhere nothing.
void clipToShape(QPainter& painter, const QWidget& widget, const QRect& area);

} // namespace win
