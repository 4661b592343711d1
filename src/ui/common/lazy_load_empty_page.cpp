/*
 * Builds a placeholder page with an app bar on top and empty space below.
 */
#include "ui/common/lazy_load_empty_page.h"

#include "ui/widget/appbar/dv_app_bar.h"

#include <QVBoxLayout>

LazyLoadEmptyPage::LazyLoadEmptyPage(std::optional<QString> title, bool centerTitle,
    std::optional<QColor> backgroundColor, QWidget *leading, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only a missing title drops the bar; an empty one still builds it.
    if (title) {
        BuildAppBarOptions o;
        o.centerTitle = centerTitle;
        o.backgroundColor = backgroundColor;
        o.leading = leading;
        _appBar = buildAppBar(*title, o, this);
        column->addWidget(_appBar);
    }
    // Takes up the remaining height, so the bar stays at the top.
    column->addStretch(1);
}
