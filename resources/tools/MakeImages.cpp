// Draws the program's pictures: the button and icon images of the two layouts (PNG), the
// splash banner (24-bit BMP whose outside is exactly the splash key colour) and the program's
// icon for the desktop's menus and task list (app_icon_<size>.png, square).
//
//   quorvel_make_images <output folder> [icon size...]
//
// Run by the build; the same fonts give the same files. Only fonts installed on the machine
// are used, nothing is read from the network.
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cstdio>
#include <cstdlib>

namespace {

// The Chinese lines of the splash use this family, the title and ball numbers the next. Qt
// substitutes another font when a family is not installed, so the pictures change without an
// error.
const QString kHei = QStringLiteral("WenQuanYi Micro Hei");
const QString kLatin = QStringLiteral("DejaVu Sans");
const QColor kKey(128, 128, 128); // see-through on the splash window

// Set once in main() before the first save(). The folder must already exist, since saving an image
// does not create it.
QString outputFolder;

// The file type follows from the suffix of `name`, so the name must carry one. The callers chain
// the results with &&, so the first file that cannot be written ends the run.
bool save(const QImage& image, const char* name)
{
    const QString path = outputFolder + QLatin1Char('/') + QLatin1String(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage transparentImage(int w, int h)
{
    // A new QImage holds undefined pixels, so the fill is needed before anything is blended onto
    // it.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

struct CButtonLook {
    QColor top;
    QColor bottom;
    QColor border;
};

QColor scaled(const QColor& c, double factor)
{
    auto channel = [factor](int v) { return qBound(0, static_cast<int>(v * factor + 0.5), 255); };
    return QColor(channel(c.red()), channel(c.green()), channel(c.blue()), c.alpha());
}

// A rounded button face with a soft top highlight.
QImage buttonFace(int w, int h, const CButtonLook& look, double radius)
{
    QImage image = transparentImage(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel pen is centred on the outline, so the half-pixel inset makes the border fill
    // whole pixels: at width 108 the outline runs from 0.5 to 107.5 and the border covers 0 to
    // 108.
    const QRectF box(0.5, 0.5, w - 1.0, h - 1.0);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    p.setPen(QPen(look.border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    // The highlight has faded out at half height. At height 32 the gradient ends at 16 while the
    // shape below reaches 17.5; past its end the gradient stays transparent, so the shape's lower
    // edge does not show.
    QLinearGradient shine(0, 0, 0, h / 2.0);
    shine.setColorAt(0, QColor(255, 255, 255, 46));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(1.5, 1.5, w - 3.0, h / 2.0), radius - 1, radius - 1);
    return image;
}

// Normal, hot (brighter), pushed (darker) and disabled (grey) faces of one button kind.
bool buttonSet(const char* stem, int w, int h, const CButtonLook& look)
{
    const double r = 5;
    const CButtonLook hot{scaled(look.top, 1.15), scaled(look.bottom, 1.15), scaled(look.border, 1.2)};
    // Top and bottom change places as well as darkening, which turns the gradient over so the face
    // looks pressed in.
    const CButtonLook pushed{scaled(look.bottom, 0.85), scaled(look.top, 0.85), look.border};
    // Takes nothing from `look`, so the disabled faces of equally sized kinds are the same
    // picture.
    const CButtonLook off{QColor(70, 74, 82), QColor(58, 62, 70), QColor(80, 84, 92)};
    const QString s = QLatin1String(stem);
    return save(buttonFace(w, h, look, r), qPrintable(s + QStringLiteral("_normal.png"))) &&
           save(buttonFace(w, h, hot, r), qPrintable(s + QStringLiteral("_hot.png"))) &&
           save(buttonFace(w, h, pushed, r), qPrintable(s + QStringLiteral("_pushed.png"))) &&
           save(buttonFace(w, h, off, r), qPrintable(s + QStringLiteral("_disabled.png")));
}

enum class Glyph { Minimise, Close };

// A caption button: a glyph on a transparent or tinted rounded square.
QImage captionButton(int w, int h, Glyph glyph, const QColor& face, const QColor& ink)
{
    QImage image = transparentImage(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Qt::transparent has alpha 0, so the normal faces skip the square and show the glyph alone.
    if (face.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 4, 4);
    }
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // `a` is half the glyph's width. At 32 x 28 the centre is (16, 14): the bar runs from (11, 17)
    // to (21, 17), and the cross spans 11 to 21 across and 9 to 19 down.
    const double cx = w / 2.0, cy = h / 2.0, a = 5;
    if (glyph == Glyph::Minimise) {
        p.drawLine(QPointF(cx - a, cy + 3), QPointF(cx + a, cy + 3));
    } else {
        p.drawLine(QPointF(cx - a, cy - a), QPointF(cx + a, cy + a));
        p.drawLine(QPointF(cx - a, cy + a), QPointF(cx + a, cy - a));
    }
    return image;
}

bool captionButtons()
{
    const int w = 32, h = 28;
    const QColor ink(200, 204, 212), bright(255, 255, 255);
    return save(captionButton(w, h, Glyph::Minimise, Qt::transparent, ink), "min_normal.png") &&
           save(captionButton(w, h, Glyph::Minimise, QColor(255, 255, 255, 30), bright), "min_hot.png") &&
           save(captionButton(w, h, Glyph::Minimise, QColor(255, 255, 255, 16), ink), "min_pushed.png") &&
           save(captionButton(w, h, Glyph::Close, Qt::transparent, ink), "close_normal.png") &&
           save(captionButton(w, h, Glyph::Close, QColor(222, 52, 52), bright), "close_hot.png") &&
           save(captionButton(w, h, Glyph::Close, QColor(170, 36, 36), bright), "close_pushed.png");
}

// A glossy lottery ball with an optional number.
void drawBall(QPainter& p, QPointF centre, double radius, const QColor& base, const QString& number)
{
    // The light sits up and to the left of the centre. The far rim lies about 1.53 radii from it,
    // beyond the gradient's 1.4, so the lower right edge takes the darkest colour in full.
    QRadialGradient body(centre + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.4);
    body.setColorAt(0, scaled(base, 1.45));
    body.setColorAt(0.45, base);
    body.setColorAt(1, scaled(base, 0.55));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(centre, radius, radius);
    QRadialGradient gloss(centre + QPointF(-radius * 0.3, -radius * 0.45), radius * 0.5);
    gloss.setColorAt(0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    // The flattened highlight reaches 0.85 of the radius above the centre, so it stays on the
    // ball.
    p.drawEllipse(centre + QPointF(-radius * 0.3, -radius * 0.45), radius * 0.5, radius * 0.4);
    // An empty string leaves the ball plain. The text scales with the ball: radius 26 gives 23
    // pixels, radius 18 gives 16. The painter's pen, brush and font stay changed afterwards, so
    // callers set their own before drawing on.
    if (!number.isEmpty()) {
        QFont font(kLatin);
        font.setPixelSize(static_cast<int>(radius * 0.9));
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255));
        p.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                   number);
    }
}

// Shared by the emblem, the splash and the desktop icon, so a change here recolours them together.
const QColor kRed(214, 48, 48);
const QColor kBlue(40, 110, 205);

// The caption's emblem: a red and a blue ball.
bool logo()
{
    QImage image = transparentImage(26, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBall(p, QPointF(9, 11), 8, kRed, QString());
    // Drawn second, so the blue ball overlaps the red one: red covers 1 to 17 across, blue 11 to
    // 25, within the width of 26.
    drawBall(p, QPointF(18, 12), 7, kBlue, QString());
    return save(image, "logo.png");
}

// The notice button's face: a megaphone at the left, the rest left to the notice's text.
QImage noticeFace(int w, int h, bool hot)
{
    QImage image = transparentImage(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (hot) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 190, 70, 28));
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1.0, h - 1.0), 5, 5);
    }
    const QColor ink = hot ? QColor(255, 214, 110) : QColor(240, 190, 70);
    // Centres the megaphone vertically: at height 32 `y` is 7, the horn spans 10 to 22 and its
    // middle falls on 16.
    const double y = (h - 18) / 2.0;
    QPainterPath horn;
    horn.moveTo(4, y + 7);
    horn.lineTo(8, y + 7);
    horn.lineTo(14, y + 3);
    horn.lineTo(14, y + 15);
    horn.lineTo(8, y + 11);
    horn.lineTo(4, y + 11);
    horn.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(horn);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This one
    // starts at -60 and sweeps 120 degrees, a sound wave opening to the right of the horn.
    p.drawArc(QRectF(13, y + 5, 5, 8), -60 * 16, 120 * 16);
    return image;
}

bool noticeButton()
{
    return save(noticeFace(360, 32, false), "notice_normal.png") &&
           save(noticeFace(360, 32, true), "notice_hot.png");
}

// The banner of the splash window. Its silhouette is drawn without smoothing so that every
// pixel outside is exactly the key colour and none inside is.
bool splash()
{
    const int w = 460, h = 160;
    // This format has no alpha channel, so only the key colour can mark the outside.
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(kKey);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, h), 20, 20);
    // Records which pixels belong to the banner. Its painter has no antialiasing, so a pixel is
    // either 0 or 255, with no half-covered edge.
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter m(&mask);
        m.fillPath(shape, QColor(255, 255, 255));
    }
    {
        QPainter p(&image);
        QLinearGradient back(0, 0, w, h);
        back.setColorAt(0, QColor(36, 42, 54));
        back.setColorAt(1, QColor(20, 23, 30));
        // Filled before antialiasing is switched on, so the edge is as hard as the mask's.
        // Smoothing here would mix the key colour into the rim and leave a grey fringe on the
        // window.
        p.fillPath(shape, back);
        p.setClipPath(shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // A red band along the top edge.
        QLinearGradient band(0, 0, w, 0);
        // The band runs from red at the left to blue at the right.
        band.setColorAt(0, kRed);
        band.setColorAt(1, kBlue);
        p.fillRect(QRectF(0, 0, w, 5), band);

        drawBall(p, QPointF(52, 64), 26, kRed, QStringLiteral("07"));
        drawBall(p, QPointF(98, 88), 22, kRed, QStringLiteral("19"));
        drawBall(p, QPointF(60, 118), 18, kRed, QStringLiteral("25"));
        drawBall(p, QPointF(128, 50), 18, kBlue, QStringLiteral("09"));

        QFont title(kLatin);
        title.setPixelSize(44);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(245, 246, 250));
        const QString name = QStringLiteral("Quorvel");
        p.drawText(QRectF(176, 22, 270, 54), Qt::AlignLeft | Qt::AlignVCenter, name);
        // Measured rather than fixed, so the small number follows the title whatever width the
        // font gives it. A title 200 wide ends at 376 and the number starts at 382.
        const int nameEnd = 176 + QFontMetrics(title).horizontalAdvance(name);
        QFont version(kLatin);
        version.setPixelSize(14);
        version.setBold(true);
        p.setFont(version);
        p.setPen(QColor(255, 96, 96));
        p.drawText(QRectF(nameEnd + 6, 26, 40, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("14"));

        QFont subtitle(kHei);
        subtitle.setPixelSize(16);
        p.setFont(subtitle);
        p.setPen(QColor(190, 198, 212));
        p.drawText(QRectF(178, 78, 270, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("双色球 · 神经网络预测"));

        QFont status(kHei);
        status.setPixelSize(13);
        p.setFont(status);
        p.setPen(QColor(150, 158, 172));
        p.drawText(QRectF(178, 118, 270, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("正在加载开奖数据…"));
        // The bar is part of the picture: a fixed fill of 96 on a track of 250 pixels.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(52, 58, 72));
        p.drawRoundedRect(QRectF(178, 142, 250, 4), 2, 2);
        p.setBrush(QColor(84, 192, 192));
        p.drawRoundedRect(QRectF(178, 142, 96, 4), 2, 2);
    }
    // The key colour stays outside only: nudge any inside pixel that happens to match it.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Runs after both painters have ended, when the drawing is complete. The mask alone
            // decides what is outside, so anything that strayed over the edge is set back to the
            // key colour.
            const bool inside = qGray(mask.pixel(x, y)) != 0;
            if (!inside) {
                image.setPixelColor(x, y, kKey);
            } else if (image.pixelColor(x, y) == kKey) {
                // One step of red is not visible, but it keeps the pixel from turning see-through.
                image.setPixelColor(x, y, QColor(129, 128, 128));
            }
        }
    }
    // BMP stores the colours without loss, which the exact key match depends on.
    return save(image, "splash.bmp");
}

// The desktop icon: a red and a blue ball on a dark rounded tile, the caption emblem's pair.
bool appIcon(int size)
{
    QImage image = transparentImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Measures are fractions of the size, so each icon has the same proportions. At 64 the red
    // ball has radius 17.28 around (25.6, 26.88), and the blue one, drawn over it, 13.44 around
    // (42.24, 42.24).
    const double s = size;
    QLinearGradient back(0, 0, s, s);
    back.setColorAt(0, QColor(36, 42, 54));
    back.setColorAt(1, QColor(20, 23, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.2, s * 0.2);
    drawBall(p, QPointF(s * 0.40, s * 0.42), s * 0.27, kRed, QString());
    drawBall(p, QPointF(s * 0.66, s * 0.66), s * 0.21, kBlue, QString());
    // The size is part of the name, so giving the same size twice writes the same file again.
    return save(image, qPrintable(QStringLiteral("app_icon_%1.png").arg(size)));
}

// A count of 0 draws nothing and succeeds. A refused size ends the loop, but the icons written
// before it stay in the folder.
bool appIcons(int count, char** sizes)
{
    for (int i = 0; i < count; ++i) {
        // atoi gives 0 for text that does not start with a number, which the lower limit then
        // refuses.
        const int size = std::atoi(sizes[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "icon size %s is not from 16 to 1024\n", sizes[i]);
            return false;
        }
        if (!appIcon(size))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvel_make_images <output folder> [icon size...]\n");
        return 2;
    }
    // Must come before the application object, which picks its platform plugin when constructed.
    // The offscreen one needs no display, so the tool can run on a build machine without a
    // desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's fonts need this object, so it has to exist before any text is drawn or measured.
    QGuiApplication app(argc, argv);
    outputFolder = QString::fromLocal8Bit(argv[1]);

    const CButtonLook predict{QColor(226, 64, 60), QColor(184, 34, 34), QColor(120, 24, 24)};
    const CButtonLook bet{QColor(52, 132, 220), QColor(30, 96, 186), QColor(20, 62, 120)};
    const CButtonLook plain{QColor(70, 78, 94), QColor(54, 60, 74), QColor(36, 40, 50)};
    const CButtonLook donate{QColor(236, 172, 60), QColor(206, 136, 30), QColor(130, 84, 18)};
    // Stops at the first picture that fails, leaving the earlier files in place. The sizes start
    // at the third argument; with only the folder given the count is 0 and no desktop icon is
    // made.
    const bool ok = buttonSet("predict", 108, 32, predict) && buttonSet("bet", 108, 32, bet) &&
                    buttonSet("plain", 84, 32, plain) && buttonSet("donate", 108, 32, donate) &&
                    captionButtons() && logo() && noticeButton() && splash() && appIcons(argc - 2, argv + 2);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
