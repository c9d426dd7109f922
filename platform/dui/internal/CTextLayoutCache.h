// Inside the control library: single-line texts laid out once and kept between paints.
//
// The canvas draws the same texts at every paint (once a second and on every mouse move), and
// laying a string out (itemising, font fallback, shaping) is most of what drawing it costs. The
// cache lays each line out once the very way QPainter::drawText(rect, flags, text) lays out a
// single line (same layout options, line position and height), keeps its glyphs and their
// positions, keyed by the text, the painter's font (with its resolution), the layout direction
// and the alignment flags, and draws them with drawText's alignment arithmetic. The glyphs land on
// the same 1/64-pixel positions and go through the same glyph cache of the paint engine, so every
// pixel is the same. It holds at most `capacity` texts, dropping the least recently drawn one, and
// is emptied when a layout font changes. User-interface thread only.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include <cstddef>
#include <list>
#include <memory>

class QPainter;

class CTextLayoutCache {
public:
    static constexpr std::size_t capacity = 512;

    // Draws `text` on one line in `box` with the painter's font and pen, aligned by `flags`
    // (Qt::Alignment flags with Qt::TextSingleLine), exactly as painter.drawText(box, flags, text)
    // would inside a clip of `box` on an untransformed painter. Returns false, drawing nothing, for
    // what it leaves to drawText: a transformed painter, a line that would start left of or above
    // the device's origin, an empty text, tabs, line or paragraph separators, length variants, an
    // underlined, struck-out or overlined font, text laid out right to left (by the painter's
    // direction or, with an automatic one, by its first strong character), or while the cache is
    // switched off.
    bool Draw(QPainter& painter, const QRect& box, int flags, const QString& text);

    void Clear();
    std::size_t Size() const { return entries.size(); }
    // For tests that compare the pixels with and without the cache; on by default.
    void SetEnabled(bool on);

private:
    struct CKey {
        QString text;
        QFont font;
        int flags;
        Qt::LayoutDirection direction;
        int dpiX;
        int dpiY;
        bool operator==(const CKey& other) const;
    };
    friend size_t qHash(const CKey& key, size_t seed);

    struct CEntry {
        CKey key;
        QList<QGlyphRun> runs; // positions from the line's top left corner, baseline included
        qreal advance = 0;     // the line's advance, which drawText aligns
        qreal height = 0;      // what drawText counts as the text's height
    };

    CEntry& Find(const CKey& key);

    std::list<CEntry> entries; // most recently drawn first
    QHash<CKey, std::list<CEntry>::iterator> index;
    bool enabled = true;
};

// The control library's one cache.
CTextLayoutCache& textLayoutCache();
