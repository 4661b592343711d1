#include "ui/home/side/base_left_side_state.h"

#include "core/home_page/left_side_index_provider.h"

void BaseLeftSideState::onTabIndex(const QString &key)
{
    leftSideIndexProvider().set(key);
}

EventMap BaseLeftSideState::initEventBus()
{
    // Handlers live as long as the column (they are removed in dispose).
    return {
        { QStringLiteral("account.change"), [this](const QVariant &) { rebuildColumn(); } },
        { QStringLiteral("account.refresh"), [this](const QVariant &) { rebuildColumn(); } },
        { QStringLiteral("book.switch"), [this](const QVariant &) { onTabIndex(HomeNavKey::bills); } },
    };
}
