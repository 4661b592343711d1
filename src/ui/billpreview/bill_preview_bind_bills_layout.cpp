/*
 * Shows the bills tied to one bill inside its detail sheet. The shared base builds a spinner, a
 * message label and a list once, then switches which of them is visible as its state changes. Each
 * subclass starts its own load from its constructor, and that coroutine ends in showMessage or
 * showBills unless the widget has gone meanwhile. A tapped row pushes the V2 preview sheet for its
 * bill.
 */
#include "ui/billpreview/bill_preview_bind_bills_layout.h"

#include "core/async/fire_and_forget.h"
#include "core/bill/bill_links_loader.h"
#include "generated/l10n/s.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/button_v2.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

BillLinkedSection::BillLinkedSection(Bill bill, bool isInV2Sheet, bool fullDate, QWidget *parent)
    : QWidget(parent)
    , _bill(std::move(bill))
    , _inV2(isInV2Sheet)
{
    _column = new QVBoxLayout(this);
    // Outside the V2 sheet the section insets itself by 12 on both sides; in the V2 sheet it uses
    // the full width it is given.
    const int margin = _inV2 ? 0 : 12;
    _column->setContentsMargins(margin, 0, margin, 0);
    _column->setSpacing(0);
    _spinner = new ActivityIndicator(8, {}, this);
    _column->addWidget(_spinner, 0, Qt::AlignHCenter);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("bill_linked_message"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setContentsMargins(0, 12, 0, 12);
    _message->hide();
    _column->addWidget(_message);
    _model = new PlainBillRowsModel({ .showDate = true, .fullDate = fullDate }, this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("bill_linked_list"));
    _list->setModel(_model);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    // Both scroll bars stay off because showBills makes the list as tall as its rows, which leaves
    // the scrolling to whatever holds the section.
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport and list have to stay see-through, or they would cover the rounded background that
    // paintEvent draws on the section behind them.
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    _list->hide();
    _column->addWidget(_list);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &i) { openBill(i); });
    showLoading();
}

void BillLinkedSection::showLoading()
{
    _state = State::Loading;
    _spinner->show();
    _spinner->setContentsMargins(0, 12, 0, 12);
    _message->hide();
    _list->hide();
}

// The caller picks the state, so the same text display can serve more than one outcome. The font
// is read from the theme at this moment, not when the label is built.
void BillLinkedSection::showMessage(const QString &text, State state)
{
    _state = state;
    _spinner->hide();
    _list->hide();
    _message->setText(text);
    _message->setFont(currentTheme().font(TextRole::BodySmall));
    _message->show();
}

// The height is the row count times the theme's bill height, so three rows make the list three
// bill heights tall. An empty list still counts as Done, but the list stays hidden and paintEvent
// then draws no background.
void BillLinkedSection::showBills(QList<Bill> bills)
{
    _state = State::Done;
    _spinner->hide();
    _message->hide();
    _model->setBills(std::move(bills));
    const int rows = _model->rowCount();
    _list->setFixedHeight(rows * billRowStyle(currentTheme()).billHeight);
    _list->setVisible(rows > 0);
    updateGeometry();
}

// An index that yields no bill is ignored.
void BillLinkedSection::openBill(const QModelIndex &index)
{
    if (const auto bill = billAtIndex(index))
        NamedRoutes::push(Routes::kBillPreviewSheetV2,
            { { QStringLiteral("bill"), QVariant::fromValue(*bill) },
                { QStringLiteral("showLinkedBills"), false }, { QStringLiteral("showActions"), true } },
            this);
}

// A widget paints before its children, so this rectangle lies under the rows. It follows the
// list's geometry, which leaves anything else in the column, such as the upgrade button, outside
// it.
void BillLinkedSection::paintEvent(QPaintEvent *)
{
    if (_state != State::Done || !_list->isVisible())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = _inV2 ? 8 : 12;
    p.setPen(Qt::NoPen);
    p.setBrush(_inV2 ? themeColor(ColorRole::SubtleBgV2) : themeColor(ColorRole::Card));
    p.drawRoundedRect(QRectF(_list->geometry()), radius, radius);
}

BillPreviewBindBillsLayout::BillPreviewBindBillsLayout(Bill bill, bool isInV2Sheet, QWidget *parent)
    : BillLinkedSection(std::move(bill), isInV2Sheet, false, parent)
{
    setObjectName(QStringLiteral("bill_preview_bind_bills"));
    fireAndForget(load(), "BillPreviewBindBillsLayout.load");
}

QCoro::Task<> BillPreviewBindBillsLayout::load()
{
    // The sheet can be closed while the read is pending, so the pointer is checked after the await
    // and before any member is touched.
    QPointer<BillPreviewBindBillsLayout> self = this;
    auto result = co_await BillLinksLoader::loadLinkedBills(_bill);
    if (!self)
        co_return;
    if (!result.ok()) {
        showMessage(S::bind_bills_not_found(), State::Failed);
        co_return;
    }
    // Reached only after a successful read. Index 0 puts the button above the spinner, message and
    // list already in the column.
    if (_bill.hasBaoxiaoedOld()) {
        auto *upgrade = DVButtonV2::label(
            S::baoxiao_record_upgrade_tips(), [this] { NamedRoutes::push(Routes::kBxManage, {}, this); },
            DVButtonV2Size::h40);
        upgrade->setObjectName(QStringLiteral("baoxiao_record_upgrade_tips"));
        _column->insertWidget(0, upgrade, 0, Qt::AlignHCenter);
    }
    showBills(std::move(result).value());
}

BillPreviewSourceBillsLayout::BillPreviewSourceBillsLayout(Bill bill, bool isInV2Sheet, QWidget *parent)
    : BillLinkedSection(std::move(bill), isInV2Sheet, true, parent)
{
    setObjectName(QStringLiteral("bill_preview_source_bill"));
    fireAndForget(load(), "BillPreviewSourceBillsLayout.load");
}

QCoro::Task<> BillPreviewSourceBillsLayout::load()
{
    QPointer<BillPreviewSourceBillsLayout> self = this;
    auto result = co_await BillLinksLoader::loadSourceBill(_bill);
    if (!self)
        co_return;
    // ok() is tested first because value() is only meaningful on success. A read that succeeds
    // without finding a bill gets the same message as a failed one.
    if (!result.ok() || !result.value()) {
        showMessage(S::source_bill_not_found(), State::Failed);
        co_return;
    }
    showBills({ *result.value() });
}
