#pragma once

#include "ui/widget/notice/dv_page_guide_widget.h"
#include "ui/widget/notice/notice_widget.h"

#include <functional>
#include <optional>
#include <utility>

// Options of the notice bar and the page guide in one call, for the tests
// and the kit's pictures.
inline NoticeWidget::Options notice(NoticeType type, QString title,
    std::optional<QString> desc = std::nullopt, std::function<void()> onTap = {})
{
    NoticeWidget::Options o;
    o.type = type;
    o.title = std::move(title);
    o.desc = std::move(desc);
    o.onTap = std::move(onTap);
    return o;
}

inline DVPageGuideWidget::Options guideOf(QString title, QStringList tips,
    std::optional<QString> closeKey = std::nullopt, QList<ActionItem> actions = {})
{
    DVPageGuideWidget::Options o;
    o.title = std::move(title);
    o.tips = std::move(tips);
    o.closeKey = std::move(closeKey);
    o.actions = std::move(actions);
    return o;
}
