#include "ui/home/main_right_content_delegate.h"

#include "core/home_page/home_pane_routes.h"
#include "core/home_page/left_side_index_provider.h"
#include "ui/home/main_right_side.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"

#include <QVBoxLayout>

namespace {
// The page of a route, taken out of its route frame to live in the pane
// (which is no stack of its own: nothing here closes it).
QWidget *paneContentOf(const HomePaneRoute &route)
{
    return NamedRoutes::buildContent(route.name, route.args);
}
} // namespace

MainRightContentDelegate::MainRightContentDelegate(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main_right_content"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(
        &leftSideIndexProvider(), &LeftSideIndexProvider::changed, this, &MainRightContentDelegate::showKey);
    showKey(leftSideIndexProvider().value());
}

void MainRightContentDelegate::showKey(const QString &key)
{
    if (_page) {
        _page->hide();
        _page->deleteLater();
    }
    _key = key;
    const HomePaneRoute route = homePaneRouteFor(key);
    QWidget *page = route.name.isEmpty() ? nullptr : paneContentOf(route);
    if (!page)
        page = new MainRightSide();
    page->setParent(this);
    layout()->addWidget(page);
    page->show();
    _page = page;
}
