#pragma once

#include "bean/tag.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

// The one-line row of very small chips under a bill: only as wide as its
// chips, which shrink (cutting their names) when the row would not fit.
// Painted in one piece; an absent or empty list takes no space at all.
class TagsLayoutTiny : public QWidget {
public:
    explicit TagsLayoutTiny(std::optional<QList<Tag>> tags, QWidget *parent = nullptr);

    void setTags(std::optional<QList<Tag>> tags);
    // Where each chip goes in a row of that width.
    QList<QRectF> chipRects(double width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double kGap = 4;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Tag> _tags;
};
