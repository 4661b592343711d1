// no-unity: compiled on its own so the existing batches stay as they are.
#include "ui/home/pc/home_page_for_pc.h"

#include "book/book_manager.h"
#include "core/home_page/home_page_data_loader.h"
#include "core/home_page/home_time_provider.h"

HomePageForPC::HomePageForPC(QWidget *parent)
    : QWidget(parent)
    , _loader(new HomePageDataLoader(this))
{
    setObjectName(QStringLiteral("home_page_for_pc"));
    initState();
}

HomePageForPC::~HomePageForPC()
{
    dispose();
}

EventMap HomePageForPC::initEventBus()
{
    return {};
}

QCoro::Task<> HomePageForPC::autoRefresh(bool forceSync)
{
    Q_UNUSED(forceSync);
    QPointer self = this;
    const DateFilter period = homeTimeProvider().value();
    const Book book = BookManager::instance().currentBook();
    co_await _loader->loadData(period, book);
}
