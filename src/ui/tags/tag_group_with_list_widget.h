#pragma once

#include "common/records/tag.h"
#include "ui/base/dv_tappable.h"

#include <QWidget>

#include <functional>

class FlowLayout;

// The "more" square at the end of a group header: three dots, or only the
// empty tappable space for the group of ungrouped tags.
class TagGroupMoreButton : public DVTappable {
    Q_OBJECT
public:
    TagGroupMoreButton(bool showIcon, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { 28, 28 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _showIcon;
};

// The card of one tag group with all its tags: the header (name, or
// "Ungrouped"), a divider, the chips wrapped onto lines and, with an add
// action, a last "+ Add" chip. What a tap does is the caller's.
class TagGroupWithListWidget : public QWidget {
    Q_OBJECT

public:
    TagGroupWithListWidget(TagGroup group, std::function<void(const TagGroup &)> onAdd,
        std::function<void(const Tag &)> onTapTag, std::function<void(const TagGroup &)> onGroupOption = {},
        QWidget *parent = nullptr);

    const TagGroup &group() const { return _group; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TagGroup _group;
    QWidget *_header = nullptr;
    FlowLayout *_chips = nullptr;
};
