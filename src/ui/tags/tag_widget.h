#pragma once

#include "common/records/tag.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QMargins>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

// Sizes of the tag chip by size code: 1 small, 3 large, any other medium.
struct TagChipSizeStyle {
    double fontSize;
    QMargins padding;
    double radius;
};
TagChipSizeStyle tagChipSizeStyle(int size);

struct TagChipOptions {
    int size = 2; // 1 small, 3 large, other medium
    int style = 0; // 1 soft, 2 tinted, 3 filled, 4 outlined, other plain
    std::optional<QMargins> margin;
    std::optional<QMargins> padding; // replaces the size's padding
    std::optional<double> fontSize; // replaces the size's font size
    double outlineOpacity = 0.6; // of style 4
};

// Everything the chip painter needs, resolved against one theme. An invalid
// colour draws nothing.
struct TagChipLook {
    QColor text;
    QColor background;
    QColor border;
    double radius = 6;
    QMargins padding;
    QMargins margin;
    double fontSize = 13;
};
TagChipLook resolveTagChipLook(
    std::optional<QColor> tagColor, const TagChipOptions &options, const AppTheme &theme);
// The chip's full size with its margin, for a one-line `text`.
QSizeF tagChipSize(const TagChipLook &look, const QString &text);
// Paints the chip inside `rect` (margin included); the text is cut with an
// ellipsis when the chip is narrower than it.
void paintTagChip(QPainter &p, const QRectF &rect, const TagChipLook &look, const QString &text);

// The small rounded chip of a tag. With a tap action it is a tappable of its
// own; without one it is a plain decorated box that takes no input.
class TagWidget : public DVTappable {
    Q_OBJECT
public:
    using LookBuilder = std::function<TagChipLook(const AppTheme &)>;

    TagWidget(Tag tag, std::function<void(const Tag &)> onTap, TagChipOptions options = {},
        QWidget *parent = nullptr);
    // A chip with its own text and look (the "+ Add" chip of a group).
    TagWidget(QString text, QString identifier, LookBuilder look, std::function<void()> onTap,
        QWidget *parent = nullptr);

    const Tag &tag() const { return _tag; }
    // A tag chip's new options (a selection shown by style); others keep theirs.
    void setChipOptions(TagChipOptions options);
    QString text() const { return _text; }
    TagChipLook look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setTappable(bool tappable);
    void setLook(TagChipOptions options);

    Tag _tag;
    QString _text;
    LookBuilder _look;
};
