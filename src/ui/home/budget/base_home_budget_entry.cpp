/*
 * Keeps a card in step with the shared budget data: the refresh provider's signal starts a load,
 * and the data provider's signal rebuilds the content.
 */
#include "ui/home/budget/base_home_budget_entry.h"

#include "core/async/fire_and_forget.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_budget_refresh_provider.h"

#include <QTimer>
#include <QVBoxLayout>

void loadHomeBudget()
{
    fireAndForget(HomeBudgetCardLoader::instance().loadData(), "home budget load");
}

BaseHomeBudgetEntry::BaseHomeBudgetEntry(QWidget *parent)
    : QWidget(parent)
{
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(
        &homeBudgetRefreshProvider(), &HomeBudgetRefreshProvider::changed, this, [] { loadHomeBudget(); });
    connect(&homeBudgetDataProvider(), &HomeBudgetDataProvider::changed, this, &BaseHomeBudgetEntry::rebuild);
}

// For the subclass to call, not this base constructor: rebuild() may call buildContent(), which is
// pure virtual here.
void BaseHomeBudgetEntry::start()
{
    rebuild();
    QTimer::singleShot(0, this, [] { loadHomeBudget(); });
}

void BaseHomeBudgetEntry::rebuild()
{
    // Deleting the old content also takes it out of the layout.
    delete _content;
    _content = nullptr;
    const auto &set = homeBudgetDataProvider().value();
    setVisible(set.has_value());
    if (!set)
        return;
    _content = buildContent(*set);
    if (_content)
        _layout->addWidget(_content);
    // buildContent may return null, and then the entry stays hidden.
    setVisible(_content != nullptr);
}
