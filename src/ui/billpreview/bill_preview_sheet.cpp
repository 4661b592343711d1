/*
 * Shows one bill as a sheet: a title bar with action chips above a scrolling card of rows,
 * followed by optional sections for the source bill, the linked records and an upgrade notice. The
 * constructor computes the content from its own copy of the bill, and build() turns that content
 * into widgets. Chips and row taps go to BillPreviewActions, while refund comes back to the sheet
 * itself. A bill.delete event for a related bill closes the sheet. Callers can push it with a bill
 * in hand, or by id, which first reads the local records.
 */
#include "ui/billpreview/bill_preview_sheet.h"

#include "bean/book_member.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/bill_display_money.h"
#include "core/bill/bill_links_loader.h"
#include "core/functions.h"
#include "core/goto/goto_handler.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/billpreview/bill_handler.h"
#include "ui/billpreview/bill_preview_actions.h"
#include "ui/billpreview/bill_preview_bind_bills_layout.h"
#include "ui/billpreview/bill_preview_rows.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/action_item.h"
#include "ui/widget/sheet/sheet_title_widget.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/date_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using Action = BillPreviewContent::Action;
using Tap = BillPreviewContent::Tap;
using RowKind = BillPreviewContent::RowKind;

// Reduces the display money to the three texts the content builder takes, so the builder receives
// amounts already formatted.
BillPreviewContent::Money billPreviewMoney(const Bill &bill)
{
    const BillMoneyItems items = BillDataHelper::getDisplayMoney(bill, true);
    BillPreviewContent::Money m;
    m.total = items.totalMoneyStr;
    m.currencyHint = items.currencyHint;
    m.extraTexts = items.extraTexts;
    return m;
}

namespace {
// The card holding the rows: rounded 12 on the card colour.
class PreviewCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::Card));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// These identifiers name the chips for semantics, both on the chip and on its title bar item. A
// value outside the four cases gives an empty string.
QString actionName(Action a)
{
    switch (a) {
    case Action::Copy:
        return QStringLiteral("bill_preview_copy");
    case Action::Refund:
        return QStringLiteral("bill_preview_refund");
    case Action::Edit:
        return QStringLiteral("bill_preview_edit");
    case Action::Delete:
        return QStringLiteral("bill_preview_delete");
    }
    return {};
}

QString rowName(RowKind kind)
{
    return BillPreviewActions::rowName(QStringLiteral("bill_preview_row_"), kind);
}
} // namespace

// _content is built from the _bill member because the parameter has already been moved from.
// Members initialise in declaration order, so _bill must stay declared before _content.
BillPreviewSheet::BillPreviewSheet(Bill bill, QWidget *parent)
    : QWidget(parent)
    , _bill(std::move(bill))
    , _content(
          BillPreviewContent::build(_bill, billPreviewMoney(_bill), SessionContext::instance().signedIn()))
{
    setObjectName(QStringLiteral("bill_preview_sheet"));
    build();
    initState();
}

BillPreviewSheet::~BillPreviewSheet()
{
    dispose();
}

// The route name set here is the one onRowTapped hands over as sheetRouteName for popping back, so
// the two must stay equal.
Route *BillPreviewSheet::route(Bill bill)
{
    OverlayOptions o;
    o.routeName = Routes::kBillPreviewSheet;
    o.sheetHeightRange = std::make_pair(0.3, 0.9);
    return makeOverlayRoute(OverlayKind::Sheet, new BillPreviewSheet(std::move(bill)), o);
}

// Returns null, and shows nothing, when the context has no navigator.
Route *BillPreviewSheet::open(QWidget *context, Bill bill)
{
    Navigator *nav = Navigator::of(context);
    return nav ? nav->push(route(std::move(bill))) : nullptr;
}

QCoro::Task<> BillPreviewSheet::openById(QWidget *context, qint64 billId)
{
    // The context may be destroyed while the read is pending. In that case the coroutine ends
    // silently, without even the toast.
    QPointer<QWidget> ctx = context;
    const Result<std::optional<Bill>> found = co_await LocalRecords::bill(billId, true, true);
    if (!ctx)
        co_return;
    // A failed read shows as a bill that is not there.
    const std::optional<Bill> bill = found ? found.value() : std::nullopt;
    if (!bill) {
        toast(S::no_bill_data());
        co_return;
    }
    open(ctx, std::move(*bill));
}

// Closes the sheet when the deleted bill is the one this bill refunds, or one of its sub-bills.
// For example, a bill whose refundsid is 12 closes when bill 12 is deleted. The id > 0 test stops
// an unset id of 0 from matching an unset refundsid. Payloads that do not hold a Bill are ignored.
EventMap BillPreviewSheet::initEventBus()
{
    return { { QStringLiteral("bill.delete"), [this](const QVariant &payload) {
                  if (!payload.isValid() || !payload.canConvert<Bill>())
                      return;
                  const qint64 id = payload.value<Bill>().id;
                  const bool source = _bill.extra && _bill.extra->refundsid == id && id > 0;
                  if (source || _bill.isSubBill(id))
                      close();
              } } };
}

void BillPreviewSheet::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QList<ActionItem> actions;
    // Chips follow the order of _content.actions, and _actions remembers each one for the lookup
    // in action(). The lambdas may capture the sheet because runAction gets it as its context and
    // refund is a member call.
    for (const Action a : _content.actions) {
        auto *chip = new BillPreviewActionChip(BillPreviewActions::actionText(a), a == Action::Delete,
            [this, a] { BillPreviewActions::runAction(this, _bill, a, [this] { onRefund(); }); });
        chip->setSemantics(actionName(a), BillPreviewActions::actionText(a));
        _actions.emplace_back(a, chip);
        ActionItem sa;
        sa.widget = chip;
        sa.semanticsIdentifier = actionName(a);
        actions << sa;
    }
    outer->addWidget(new SheetTitleWidget(_content.title, std::nullopt, actions, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("bill_preview_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(12, 12, 12, 0);
    _column->setSpacing(12);
    _column->addWidget(buildCard());
    // Each section appears only when the content asks for it. Both are created with isInV2Sheet
    // false, which gives them side margins of 12 and the card colour.
    if (_content.showSourceSection) {
        _column->addWidget(sectionTitle(S::source_bill()));
        _column->addWidget(new BillPreviewSourceBillsLayout(_bill, false, body));
    }
    if (_content.recordsTitle) {
        _column->addWidget(sectionTitle(*_content.recordsTitle));
        _column->addWidget(new BillPreviewBindBillsLayout(_bill, false, body));
    }
    if (_content.needUpgrade)
        _column->addWidget(buildBillPreviewNeedUpgrade(body));
    // The stretch takes up spare height when the content is shorter than the viewport, which keeps
    // the card at the top instead of spreading the sections out.
    _column->addSpacing(12);
    _column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

// Turns each content row into a widget in order. Images and tags need their own layouts and
// continue early; the other kinds become a BillPreviewRow. The Images and Tags branches
// dereference _bill.images and _bill.tagList directly, so such a row may exist only when the bill
// carries that list.
QWidget *BillPreviewSheet::buildCard()
{
    auto *card = new PreviewCard(this);
    card->setObjectName(QStringLiteral("bill_preview_card"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (const BillPreviewContent::Row &row : _content.rows) {
        if (row.kind == RowKind::Images) {
            QStringList urls;
            // A key without a URL still adds an empty string, so a thumbnail's position stays
            // equal to the image index passed to openImages.
            for (const QString &key : *_bill.images)
                urls << Bill::getImageUrl(key, BillImageSize::small).value_or(QString());
            auto *images = new BillPreviewImagesRow(
                row.label, urls, [this](int i) { BillPreviewActions::openImages(this, _bill, i); }, card);
            images->setSemantics(rowName(row.kind), row.value);
            images->setAccessibleDescription(S::a11y_view_image());
            rows->addWidget(images);
            continue;
        }
        if (row.kind == RowKind::Tags) {
            auto *line = new QWidget(card);
            line->setObjectName(rowName(row.kind));
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(16, 12, 16, 12);
            auto *label = new QLabel(row.label, line);
            label->setFont(currentTheme().font(TextRole::BodyMedium));
            h->addWidget(label, 0, Qt::AlignTop);
            auto *chips = new QWidget(line);
            auto *flow = new FlowLayout(chips, 8, 8, true);
            for (const Tag &tag : *_bill.tagList) {
                // Opens the tag's statistics on top of the sheet, which stays open beneath.
                flow->addWidget(new TagWidget(tag, [this](const Tag &t) {
                    NamedRoutes::push(
                        Routes::kSingleStat, { { QStringLiteral("tag"), QVariant::fromValue(t) } }, this);
                }));
            }
            h->addWidget(chips, 1);
            rows->addWidget(line);
            continue;
        }
        auto *w = new BillPreviewRow(row, _bill.type, card);
        w->setSemantics(rowName(row.kind), row.label + QStringLiteral(" ") + row.value);
        // The tap is copied so the handler holds a plain value rather than a reference into the
        // content's rows. Rows with Tap::None get no handler, in line with their cursor and focus
        // policy.
        const Tap tap = row.tap;
        if (tap != Tap::None)
            w->setOnTap([this, tap] { onRowTapped(tap); });
        rows->addWidget(w);
    }
    return card;
}

QWidget *BillPreviewSheet::sectionTitle(const QString &text)
{
    auto *label = new QLabel(text, this);
    QFont f = currentTheme().font(TextRole::TitleMedium);
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setContentsMargins(4, 8, 4, 0);
    return label;
}

// Builds one rich-text label with a link in the middle. The translated parts are HTML-escaped so
// that a character such as & or < in them shows as text instead of being read as markup.
QWidget *buildBillPreviewNeedUpgrade(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("bill_preview_need_upgrade"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(24, 24, 24, 24);
    label->setFont(currentTheme().font(TextRole::BodySmall));
    const QString link = themeColor(ColorRole::Secondary).name();
    label->setText(S::not_support_bill_type_prefix().toHtmlEscaped()
        + QStringLiteral(" <a href=\"upgrade\" style=\"color:") + link + QStringLiteral("\">")
        + S::app_download_market_name_docs().toHtmlEscaped() + QStringLiteral("</a> ")
        + S::not_support_bill_type_suffix().toHtmlEscaped());
    // Lets the link be followed by mouse or keyboard without making the text selectable.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label is also the connection's context object, so the handler goes away with it. The
    // href is ignored because there is only one link.
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &) {
        // The target is passed as a parameter, not captured. Parameters are copied into the
        // coroutine frame, while captures live in the lambda object, which is destroyed at the end
        // of this statement and would dangle once the coroutine resumes.
        fireAndForget([](QString goto_) -> QCoro::Task<> { co_await AppGotoActions::open(std::move(goto_)); }(
                                            GotoHandler::buildGoto(QStringLiteral("open_appstore"))),
            "open upgrade");
    });
    return label;
}

// Returns null when the content does not offer that action, so callers have to check.
BillPreviewActionChip *BillPreviewSheet::action(Action action) const
{
    for (const auto &[a, chip] : _actions) {
        if (a == action)
            return chip;
    }
    return nullptr;
}

QSize BillPreviewSheet::sizeHint() const
{
    return { 420, 640 };
}

// Paints only below the title bar's height and leaves that strip to the title widget.
void BillPreviewSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect().adjusted(0, SheetTitleWidget::kHeight, 0, 0), themeColor(ColorRole::Canvas));
}

void BillPreviewSheet::close()
{
    closeRouteOf(this);
}

// The bill and the navigator are taken before close(), since the sheet may not outlive it; nothing
// after that call touches a member. The checks run with the sheet already closing, so a refusal
// shows only as a toast: first sign-in, then ownership, then whether the bill can be refunded. The
// refund page opens from the navigator, as the sheet can no longer serve as context.
void BillPreviewSheet::onRefund()
{
    const Bill bill = _bill;
    QPointer<Navigator> nav = Navigator::of(this);
    close();
    if (!SessionContext::instance().signedIn()) {
        toast(S::login_check_not());
        return;
    }
    if (Bill::isOtherUserBill(&bill)) {
        toast(S::error_can_not_option_other_bill());
        return;
    }
    if (!bill.canRefund()) {
        toast(S::refund_not_support_type());
        return;
    }
    NamedRoutes::push(
        Routes::kRefundSubmit, { { QStringLiteral("newRefund"), QVariant::fromValue(bill) } }, nav);
}

// Sets only the route name and the identifier, so the account choice keeps the default icon size
// and does not use server icons.
void BillPreviewSheet::onRowTapped(Tap tap)
{
    BillPreviewActions::AccountChoiceLook look;
    look.sheetRouteName = Routes::kBillPreviewSheet;
    look.semanticsIdentifier = QStringLiteral("bill_preview_accounts");
    BillPreviewActions::rowTapped(this, _bill, tap, look);
}
