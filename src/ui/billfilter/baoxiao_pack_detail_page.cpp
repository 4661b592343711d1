/*
 * Page listing the records folded into one pack row, with a note below them. The constructor
 * builds the widgets with the list hidden, then starts refreshList, which loads the records and
 * updates model, title and list visibility together. Bill edits and deletes run the same
 * refreshList again, and a request counter decides which of several overlapping loads may write
 * its result.
 */
#include "ui/billfilter/baoxiao_pack_detail_page.h"

#include "core/async/fire_and_forget.h"
#include "core/bill/bill_filter_lists.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billpreview/bill_preview_sheet.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

BaoxiaoPackDetailPage::BaoxiaoPackDetailPage(Bill packRow, QWidget *parent)
    : QWidget(parent)
    , _packRow(std::move(packRow))
{
    setObjectName(QStringLiteral("baoxiao_pack_detail_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No records are loaded yet, and a count of 0 gives the title without a number.
    _title = new QLabel(titleFor(0));
    _title->setObjectName(QStringLiteral("baoxiao_pack_title"));
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("baoxiao_pack_list"));
    DVAppBarOptions bar;
    bar.titleWidget = _title;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    _title->setFont(currentTheme().font(TextRole::AppBarTitle));
    column->addWidget(DVAppBar::build(bar, this));

    _model = new PlainBillRowsModel({ .showDate = true, .fullDate = true }, this);
    _list->setModel(_model);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setContentsMargins(12, 12, 12, 0);
    // Viewport and list stay transparent so that the canvas colour filled in by paintEvent shows
    // behind the rows.
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    // Hidden until refreshList has records to show; the note is visible from the start.
    _list->hide();
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        if (const auto bill = billAtIndex(i))
            BillPreviewSheet::open(this, *bill);
    });
    column->addWidget(_list, 1);
    _note = new QLabel(S::baoxiao_pack_hint(), this);
    _note->setObjectName(QStringLiteral("baoxiao_pack_hint"));
    _note->setWordWrap(true);
    _note->setContentsMargins(12, 12, 12, 12);
    _note->setFont(currentTheme().font(TextRole::BodySmall));
    column->addWidget(_note);
    column->addStretch(0);
    initState();
    fireAndForget(refreshList(), "BaoxiaoPackDetailPage.load");
}

BaoxiaoPackDetailPage::~BaoxiaoPackDetailPage()
{
    dispose();
}

// The count appears from 6 upwards: 5 gives the bare title, 6 gives the title followed by "(6)".
QString BaoxiaoPackDetailPage::titleFor(int count)
{
    QString t = S::ed_baoxiao_pack_detail();
    if (count > 5)
        t += QStringLiteral("(") + QString::number(count) + QStringLiteral(")");
    return t;
}

QString BaoxiaoPackDetailPage::title() const
{
    return _title->text();
}

const QList<Bill> &BaoxiaoPackDetailPage::records() const
{
    return _model->bills();
}

EventMap BaoxiaoPackDetailPage::initEventBus()
{
    // The payload is ignored: either event loads the whole pack again, so it does not matter which
    // bill changed.
    auto reload = [this](const QVariant &) { fireAndForget(refreshList(), "BaoxiaoPackDetailPage.reload"); };
    return { { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload } };
}

QCoro::Task<> BaoxiaoPackDetailPage::refreshList()
{
    QPointer<BaoxiaoPackDetailPage> self = this;
    // Each call takes the next number. If loads 1 and 2 overlap and 1 finishes last, it finds
    // _request at 2 and leaves the newer result alone.
    const quint64 request = ++_request;
    auto result
        = co_await BillFilterLists::loadPackRecords(SessionContext::instance().loginUserId(), _packRow);
    // The page may be destroyed during the wait, so self has to be tested before the member
    // _request is read.
    if (!self || request != _request)
        co_return;
    // While loading or after a failure only the note shows.
    QList<Bill> bills = result.ok() ? std::move(result).value() : QList<Bill>();
    // A failed load arrives here as an empty list, which also clears earlier records, drops the
    // count from the title and hides the list.
    _model->setBills(bills);
    _title->setText(titleFor(int(bills.size())));
    _list->setVisible(!bills.isEmpty());
}

void BaoxiaoPackDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Canvas));
}
