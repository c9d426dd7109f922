/*
 * Draws a single-line string from glyph runs laid out earlier. Draw turns away the texts it leaves
 * to the caller, builds a key from the text and the painter's settings, and asks Find for the
 * entry, which is laid out on a miss; the box is not part of the key and only shifts the origin
 * afterwards. The entries sit in a list ordered by use and a hash holds an iterator to each, so
 * both must change together.
 */
#include "platform/dui/internal/CTextLayoutCache.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <QtMath>

namespace {

// Characters for which drawText does more than lay out one line.
bool needsDrawText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == 0x9C || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

} // namespace

bool CTextLayoutCache::CKey::operator==(const CKey& other) const
{
    return flags == other.flags && direction == other.direction && dpiX == other.dpiX && dpiY == other.dpiY &&
           text == other.text && font == other.font;
}

// Hashes the same six fields that operator== compares; a field hashed but not compared could make
// equal keys miss each other.
size_t qHash(const CTextLayoutCache::CKey& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.font, key.flags, int(key.direction), key.dpiX, key.dpiY);
}

CTextLayoutCache::CEntry& CTextLayoutCache::Find(const CKey& key)
{
    const auto found = index.constFind(key);
    if (found != index.constEnd()) {
        // splice relinks the node without moving it in memory, so the iterator held in index stays
        // valid.
        entries.splice(entries.begin(), entries, found.value());
        return entries.front();
    }
    if (entries.size() >= capacity) {
        // The key passed here lives in the last entry, so the index must drop it before the entry
        // is destroyed.
        index.remove(entries.back().key);
        entries.pop_back();
    }
    entries.emplace_front();
    CEntry& entry = entries.front();
    entry.key = key;

    // As drawText lays out a single line: the painter's direction, no wrapping width, the line on
    // a whole pixel, the height without the leading of the first line.
    QTextLayout layout(key.text, key.font);
    QTextOption option;
    option.setTextDirection(key.direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(key.font).leading();
    // Starting at minus the leading cancels the leading added for the first line: with leading 2,
    // -2 + 2 puts it at 0, and ascent 11.5 plus descent 3.25 gives a height of 14.75.
    qreal height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0x01000000);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0., height));
        height += line.ascent() + line.descent();
    }
    layout.endLayout();
    entry.height = height;
    if (layout.lineCount() > 0) {
        entry.advance = layout.lineAt(0).horizontalAdvance();
        entry.runs = layout.glyphRuns();
    }
    index.insert(key, entries.begin());
    return entry;
}

bool CTextLayoutCache::Draw(QPainter& painter, const QRect& box, int flags, const QString& text)
{
    const QFont& font = painter.font();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const bool leftToRight =
        direction == Qt::LeftToRight || (direction == Qt::LayoutDirectionAuto && !text.isRightToLeft());
    if (!enabled || text.isEmpty() || !leftToRight || font.underline() || font.strikeOut() ||
        font.overline() || needsDrawText(text) || painter.device() == nullptr)
        return false;
    const CKey key{
        text, font, flags, direction, painter.device()->logicalDpiX(), painter.device()->logicalDpiY()};
    const CEntry& entry = Find(key);

    const QRectF r(box);
    qreal yoff = 0;
    // Bottom wins if both flags are set, and neither means the top. In a box 20 high, a text 14.75
    // high moves down by 5.25 or 2.625; a taller text gets a negative shift.
    if (flags & Qt::AlignBottom)
        yoff = r.height() - entry.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - entry.height) / 2;
    qreal xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - entry.advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - entry.advance) / 2;
    const QPointF origin(r.x() + xoff, r.y() + yoff);
    // Positions round to 1/64 pixel the same way on both paths only from the origin on.
    if (origin.x() < 0 || origin.y() < 0) {
        // The entry stays cached although nothing was drawn from it.
        return false;
    }
    for (const QGlyphRun& run : entry.runs)
        painter.drawGlyphRun(origin, run);
    return true;
}

void CTextLayoutCache::Clear()
{
    index.clear();
    entries.clear();
}

void CTextLayoutCache::SetEnabled(bool on)
{
    enabled = on;
    if (!on)
        Clear();
}

CTextLayoutCache& textLayoutCache()
{
    static auto* cache = new CTextLayoutCache(); // never torn down: nothing runs at exit
    return *cache;
}
