#pragma once

#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// One painted row of the chooser sheets: a round icon, a title with an
// optional second line, and a radio or check mark at the end.
struct ChooserRow {
    enum class Mark { none, radio, check };
    QString icon; // picture path; empty: the title's first letter
    // `icon` is a picture of its own colours (an account's, a bank's logo, a
    // cover), drawn as it is in the disc; otherwise a glyph tinted blue.
    bool picture = false;
    QString title;
    std::optional<QString> subTitle;
    // Draws the second line instead of `subTitle` (labels), its top left given.
    std::function<void(QPainter &, QPointF)> subTitlePainter;
    QString trailing; // a text before the mark (an amount)
    Mark mark = Mark::none;
    bool selected = false;
    bool divider = true;
};

// The round icon: this many across, this far in from the row's left edge,
// centred on the row's height.
inline constexpr int kChooserRowIcon = 34;
inline constexpr int kChooserRowPadding = 12;

void paintChooserRow(QPainter &p, const QRect &rect, const ChooserRow &row);
