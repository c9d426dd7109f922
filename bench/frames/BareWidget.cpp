// The start-up benchmark's baseline: a bare Qt 6 widget of the main window's size and font that
// paints once, as the program's window would, and then waits to be ended.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QWidget>

namespace {

// The main window's size and its first font (resources/quorvel.xml).
constexpr int kWidth = 704, kHeight = 520;

class CBareWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xFF, 0x50, 0x50));
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, kHeight - 24, kWidth, 24), Qt::AlignCenter, QStringLiteral("Quorvel 14 开奖"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    CBareWidget widget;
    widget.setWindowTitle(QStringLiteral("Quorvel baseline"));
    widget.setFixedSize(kWidth, kHeight);
    widget.show();
    return QApplication::exec();
}
