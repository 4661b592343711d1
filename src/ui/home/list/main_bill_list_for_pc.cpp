#include "ui/home/list/main_bill_list_for_pc.h"

#include "bean/billlist/bill_groups.h"
#include "bean/billlist/range_bill_list_day.h"
#include "core/clock/clock.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QDateTime>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
qint64 atCurrentTimeOfDay(QDate day)
{
    const QTime now = QDateTime::fromMSecsSinceEpoch(nowMs()).time();
    return QDateTime(day, QTime(now.hour(), now.minute(), now.second())).toSecsSinceEpoch();
}

void openEntry(QWidget *context, qint64 billTime, std::optional<int> initType = std::nullopt)
{
    QVariantMap args { { QStringLiteral("billTime"), billTime } };
    if (initType)
        args.insert(QStringLiteral("initType"), *initType);
    NamedRoutes::push(QStringLiteral("SubmitBillPage"), args, context);
}
} // namespace

MainBillListForPC::MainBillListForPC(QWidget *parent)
    : QWidget(parent)
    , _watch(homeDataProvider().watch())
{
    setObjectName(QStringLiteral("main_bill_list_pc"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    _empty = new QLabel(S::no_bill_data(), this);
    _empty->setObjectName(QStringLiteral("main_bill_list_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setContentsMargins(24, 24, 24, 24);
    _layout->addWidget(_empty);

    _view = new QListView(this);
    _view->setObjectName(QStringLiteral("main_bill_list_view"));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setUniformItemSizes(false);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _layout->setContentsMargins(0, 0, 12, 0);
    _view->setItemDelegate(new BillListDelegate(_view));
    _view->viewport()->setAutoFillBackground(false);
    _view->setAutoFillBackground(false);
    _layout->addWidget(_view, 1);
    connect(_view, &QListView::clicked, this, &MainBillListForPC::onClicked);

    const auto restyle = [this] {
        QPalette pal = _empty->palette();
        pal.setColor(QPalette::WindowText, themeColor(ColorRole::Hint));
        _empty->setPalette(pal);
        _empty->setFont(currentTheme().font(TextRole::BodyMedium));
        _view->viewport()->update();
    };
    restyle();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, restyle);
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &MainBillListForPC::reload);
    reload();
}

MainBillListForPC::~MainBillListForPC() = default;

void MainBillListForPC::setCalendar(QWidget *calendar)
{
    delete _calendar;
    _calendar = calendar;
    if (_calendar)
        _layout->insertWidget(0, _calendar);
}

void MainBillListForPC::reload()
{
    const HomeDataProvider::Value data = homeDataProvider().value();
    const bool month = data->dateFilter.isMonthFilter();
    const bool withYear = data->dateFilter.year < 1;
    if (!_model || withYear != _modelWithYear) {
        auto *old = _model;
        _model = new BillListModel(std::make_unique<RangeBillListDay>(withYear), this);
        _modelWithYear = withYear;
        _view->setModel(_model);
        delete old;
    }
    BillItemOptions rows;
    rows.showDate = !month;
    rows.fullDate = !month;
    _model->setRowOptions(rows);
    BillGroupOptions groups;
    groups.clickable = true;
    _model->setGroupOptions(groups);
    _model->refresh(data->dayList ? data->dayList->bills() : QList<Bill>(), true);
    _empty->setVisible(data->isEmpty());
}

void MainBillListForPC::onClicked(const QModelIndex &index)
{
    if (!index.isValid() || !_model)
        return;
    const BillListRow &row = _model->rowAt(index.row());
    if (row.isGroup()) {
        openEntry(this, entryTimeForGroup(static_cast<BillGroupDay *>(row.group)->time), 0);
        return;
    }
    if (row.bill)
        NamedRoutes::push(QStringLiteral("BillPreviewSheet"),
            { { QStringLiteral("bill"), QVariant::fromValue(*row.bill) } }, this);
}

qint64 MainBillListForPC::entryTimeForGroup(qint64 groupTime)
{
    return atCurrentTimeOfDay(QDateTime::fromSecsSinceEpoch(groupTime + 2).date());
}

void MainBillListForPC::scrollToTop()
{
    commonScrollToTop(_view);
}

void MainBillListForPC::scrollToDay(int year, int month, int day)
{
    if (!_model)
        return;
    const qint64 time = QDateTime(QDate(year, month, day), QTime(0, 0)).toSecsSinceEpoch();
    const std::optional<int> row = _model->list().getGroupIndex(time);
    if (!row)
        return;
    _view->scrollTo(_model->index(*row), QAbstractItemView::PositionAtTop);
}

void MainBillListForPC::doubleTapDay(int year, int month, int day)
{
    openEntry(this, atCurrentTimeOfDay(QDate(year, month, day)));
}
