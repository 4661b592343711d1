#pragma once

#include "common/records/tag.h"

#include <QList>
#include <QWidget>

#include <functional>

class FlowLayout;
class TagWidget;

// One group of the tag selection sheet: its name and its tags as chips,
// filled when chosen and outlined when not. A group without tags takes no
// space.
class TagGroupForSelectWidget : public QWidget {
public:
    TagGroupForSelectWidget(TagGroup group, std::function<void(const Tag &)> onTap,
        const QList<Tag> &selection, QWidget *parent = nullptr);

    // Chips follow the new selection without being built again.
    void setSelection(const QList<Tag> &selection);
    const TagGroup &group() const { return _group; }
    QList<TagWidget *> chips() const { return _chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    TagGroup _group;
    FlowLayout *_flow = nullptr;
    QWidget *_title = nullptr;
    QList<TagWidget *> _chips;
};
