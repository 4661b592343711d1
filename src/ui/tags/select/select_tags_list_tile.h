#pragma once

#include "common/records/tag.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class FlowLayout;

// The form row of the tags: its title, the chosen tags as chips aligned to
// the end, an optional arrow. A tap opens the tag selection sheet; every
// change there replaces the row's tags and is reported on.
class SelectTagsListTile : public DVTappable {
public:
    struct Options {
        QWidget *title = nullptr; // none: the text "Tags"
        bool showArrow = false;
        CornerRadii shape;
        std::function<void(QList<Tag>)> onChanged;
        std::function<void()> onTap; // runs right after the sheet has opened
        bool fromFilter = false;
        std::optional<TagMatchMode> initMatchMode;
        std::function<void(TagMatchMode)> onMatchModeChanged;
    };

    SelectTagsListTile(QList<Tag> initialTags, Options options, QWidget *parent = nullptr);

    const QList<Tag> &tags() const { return _tags; }
    // The row's tags after a change of the sheet.
    void setTags(QList<Tag> tags);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuildChips();
    void updateLabel();
    void open();

    QList<Tag> _tags;
    Options _o;
    QWidget *_chipBox = nullptr;
    FlowLayout *_chips = nullptr;
};
