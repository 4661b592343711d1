#pragma once

#include "common/records/tag.h"
#include "ui/base/dv_tappable.h"

#include <QWidget>

#include <functional>

// One of the two joined options of the match-mode row.
class TagMatchModeOption : public DVTappable {
public:
    TagMatchModeOption(TagMatchMode mode, QWidget *parent = nullptr);
    TagMatchMode mode() const { return _mode; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TagMatchMode _mode;
};

// Whether a filtered bill must carry any or all of the chosen tags. A tap
// makes an option the chosen one and reports it at once.
class TagFilterMatchModeWidget : public QWidget {
public:
    TagFilterMatchModeWidget(
        TagMatchMode mode, std::function<void(TagMatchMode)> onChanged, QWidget *parent = nullptr);

    TagMatchMode mode() const { return _mode; }
    TagMatchModeOption *option(TagMatchMode mode) const { return mode == TagMatchMode::any ? _any : _all; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void choose(TagMatchMode mode);

    TagMatchMode _mode;
    std::function<void(TagMatchMode)> _onChanged;
    TagMatchModeOption *_any;
    TagMatchModeOption *_all;
};
