/*
 * Shows one bill as a bottom sheet that is built once, in the constructor: the bill is turned into
 * a BillPreviewContent, whose rows, actions and section titles decide which widgets are made.
 * openBillPreviewV2 pushes the sheet by route name, while route() and open() create it directly.
 * Row taps and header buttons go to BillPreviewActions with the sheet's own copy of the bill;
 * refund comes back to the sheet, which closes before the refund page is pushed. A bill.delete
 * event for a related bill closes the sheet as well. The constructor raises the open-sheet count
 * and the destructor lowers it again.
 */
#include "ui/billpreview/v2/bill_preview_sheet_v2.h"

#include "bean/book_member.h"
#include "core/async/fire_and_forget.h"
#include "core/bill/bill_links_loader.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/billpreview/bill_handler.h"
#include "ui/billpreview/bill_preview_actions.h"
#include "ui/billpreview/bill_preview_bind_bills_layout.h"
#include "ui/billpreview/bill_preview_rows.h"
#include "ui/billpreview/bill_preview_sheet.h"
#include "ui/billpreview/v2/bill_preview_v2_rows.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/date_utils.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using Action = BillPreviewContent::Action;
using Tap = BillPreviewContent::Tap;
using RowKind = BillPreviewContent::RowKind;

namespace {
// The main card: rounded, on the sheet list background.
class PreviewCardV2 : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(SheetV2Colors::sheetListV2Bg(currentTheme()));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The body scrolls only when it is taller than the sheet may grow: the area
// asks for its content's height.
class FitScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void setBody(QWidget *body)
    {
        setWidget(body);
        body->installEventFilter(this);
    }
    QSize sizeHint() const override
    {
        QLayout *l = widget() ? widget()->layout() : nullptr;
        if (!l)
            return QScrollArea::sizeHint();
        // Wrapped rows get taller as the width shrinks, so the height is asked for at the
        // viewport's real width; the layout's own hint is used only while the viewport has none.
        const int w = viewport()->width() > 0 ? viewport()->width() : l->totalSizeHint().width();
        const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
        // The frame is counted at top and bottom; it adds nothing under the NoFrame shape that
        // buildBody() sets.
        return { l->totalSizeHint().width(), h + 2 * frameWidth() };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Linked bills arrive after the sheet opened: the sheet grows with them.
        if (watched == widget() && e->type() == QEvent::LayoutRequest)
            updateGeometry();
        // The base class still has to see the event, since it watches the same widget to keep the
        // scroll bars and the body's size up to date.
        return QScrollArea::eventFilter(watched, e);
    }
};

// A row label in the label colour, read when it is painted.
class RowLabel : public QWidget {
public:
    RowLabel(QString text, QWidget *parent)
        : QWidget(parent)
        , _text(std::move(text))
    {
        // The text is painted by hand, so a screen reader can only learn it from the accessible
        // name.
        setAccessibleName(_text);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(style().font());
        return { fm.horizontalAdvance(_text) + 2, fm.height() };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle s = style();
        p.setFont(s.font());
        p.setPen(s.color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, _text);
    }

private:
    static TextStyle style()
    {
        TextStyle s = currentTheme().text(TextRole::BodyMedium);
        s.size = 14;
        s.color = themeColor(ColorRole::SubtitleText);
        return s;
    }
    QString _text;
};

// The returned name serves both as the button's object name and as its semantics identifier, so
// renaming one here changes what is found by either.
QString actionName(Action a)
{
    switch (a) {
    case Action::Copy:
        return QStringLiteral("transaction_copy_button");
    case Action::Refund:
        return QStringLiteral("transaction_refund_button");
    case Action::Edit:
        return QStringLiteral("transaction_edit_button");
    case Action::Delete:
        return QStringLiteral("transaction_delete_button");
    }
    return {};
}

QString rowName(RowKind kind)
{
    return BillPreviewActions::rowName(QStringLiteral("bill_preview_v2_row_"), kind);
}

// Raises the count of open second-generation sheets while the sheet lives,
// as every sheet opened through showSheetV2 does.
void countSheet(bool shown)
{
    // Calls have to come in pairs, one true and one false for each sheet; a missing false would
    // leave the count raised after the sheet is gone.
    if (shown)
        visibleSheetV2CountProvider().show();
    else
        visibleSheetV2CountProvider().hide();
}
} // namespace

Route *openBillPreviewV2(QWidget *context, const Bill &bill, bool showLinkedBills, bool showActions)
{
    // The keys must match those read in registerBillPreviewV2Routes(). A misspelt flag key would
    // not fail there but fall back to true, while a missing bill gives no route.
    return NamedRoutes::push(Routes::kBillPreviewSheetV2,
        { { QStringLiteral("bill"), QVariant::fromValue(bill) },
            { QStringLiteral("showLinkedBills"), showLinkedBills },
            { QStringLiteral("showActions"), showActions } },
        context);
}

// Members are initialised in the order the class declares them, so _bill has to stay declared
// ahead of _money and _content. Both are computed from _bill and not from the parameter, which has
// been moved from by then. The signed-in state is read once here, so the content does not follow a
// later sign-in.
BillPreviewSheetV2::BillPreviewSheetV2(Bill bill, bool showLinkedBills, bool showActions, QWidget *parent)
    : QWidget(parent)
    , _bill(std::move(bill))
    , _showLinkedBills(showLinkedBills)
    , _showActions(showActions)
    , _money(BillDataHelper::getDisplayMoney(_bill, true))
    , _content(
          BillPreviewContent::buildV2(_bill, billPreviewMoney(_bill), SessionContext::instance().signedIn()))
{
    setObjectName(QStringLiteral("bill_preview_sheet_v2"));
    countSheet(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    DVBottomSheetV2::Options o;
    o.title = _content.title;
    // Needs _content, which names the actions, and fills _actions on the way, so action() finds
    // nothing before this loop has started.
    for (DVButtonV2 *b : _buildHeaderActions())
        o.headerActions << b;
    o.child = buildBody();
    // The same 0.9 that route() sets as the upper limit of an over-half sheet.
    o.heightFactor = 0.9;
    // The card sits straight on the header colour.
    o.listColor = QColor(Qt::transparent);
    _frame = new DVBottomSheetV2(std::move(o), this);
    outer->addWidget(_frame);
    // Comes last so that the frame and buttons exist before any event can reach the sheet. In a
    // constructor or destructor body virtual calls still resolve to this class, so initEventBus()
    // is reachable from here.
    initState();
}

BillPreviewSheetV2::~BillPreviewSheetV2()
{
    // Runs while all members are still alive; the event handler captures this and reads _bill.
    dispose();
    countSheet(false);
}

Route *BillPreviewSheetV2::route(Bill bill, bool showLinkedBills, bool showActions)
{
    OverlayOptions o;
    o.routeName = Routes::kBillPreviewSheetV2;
    o.contentPaintsPanel = true;
    // An over-half sheet is between 40 % and 90 % of the window; any other
    // keeps the default limit of a modal sheet.
    if (shouldBillPreviewOverHalf(bill))
        o.sheetHeightRange = std::make_pair(0.4, 0.9);
    // The bill is moved only now, after the height check above has read it.
    return makeOverlayRoute(
        OverlayKind::Sheet, new BillPreviewSheetV2(std::move(bill), showLinkedBills, showActions), o);
}

Route *BillPreviewSheetV2::open(QWidget *context, Bill bill, bool showLinkedBills, bool showActions)
{
    Navigator *nav = Navigator::of(context);
    // Without a navigator no sheet is created at all, because route() is called only on the
    // non-null branch.
    return nav ? nav->push(route(std::move(bill), showLinkedBills, showActions)) : nullptr;
}

// Closes the sheet when the bill it refers to as its source, or one of its sub bills, is deleted,
// since the linked sections would then show something that is gone. Payloads that hold no Bill are
// ignored.
EventMap BillPreviewSheetV2::initEventBus()
{
    return { { QStringLiteral("bill.delete"), [this](const QVariant &payload) {
                  if (!payload.isValid() || !payload.canConvert<Bill>())
                      return;
                  const qint64 id = payload.value<Bill>().id;
                  const qint64 source = _bill.extra ? _bill.extra->refundsid : -1;
                  // The id > 0 test keeps the -1 placeholder from matching: with source 12 a
                  // deleted bill 12 closes the sheet, but with no extra data a payload whose id is
                  // -1 does not match as the source.
                  if ((id == source && id > 0) || _bill.isSubBill(id))
                      close();
              } } };
}

QList<DVButtonV2 *> BillPreviewSheetV2::_buildHeaderActions()
{
    QList<DVButtonV2 *> out;
    // With actions hidden _actions stays empty too, so action() returns null for every action.
    if (!_showActions)
        return out;
    for (const Action a : _content.actions) {
        DVBtnV2::WhiteOptions o;
        o.isDanger = a == Action::Delete;
        o.semanticsIdentifier = actionName(a);
        // The action is captured by value because the loop variable is gone when the button is
        // clicked. Refund is passed in as a callback, as it needs this sheet's own close-then-push
        // order.
        auto *button = DVBtnV2::secondaryWhite(
            BillPreviewActions::actionText(a),
            [this, a] { BillPreviewActions::runAction(this, _bill, a, [this] { _onRefund(); }); }, o);
        button->setObjectName(actionName(a));
        _actions.emplace_back(a, button);
        out << button;
    }
    return out;
}

QWidget *BillPreviewSheetV2::buildBody()
{
    auto *scroll = new FitScrollArea;
    scroll->setObjectName(QStringLiteral("bill_preview_v2_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(12);
    column->addWidget(buildCard(body));
    // Turning linked bills off drops both sections below with their titles; the upgrade notice is
    // independent of it and still appears.
    if (_showLinkedBills) {
        if (_content.showSourceSection) {
            column->addWidget(_bindBillTitle(S::source_bill(), body));
            column->addWidget(new BillPreviewSourceBillsLayout(_bill, true, body));
        }
        if (_content.recordsTitle) {
            column->addWidget(_bindBillTitle(*_content.recordsTitle, body));
            column->addWidget(new BillPreviewBindBillsLayout(_bill, true, body));
        }
    }
    if (_content.needUpgrade)
        column->addWidget(buildBillPreviewNeedUpgrade(body));
    // Clear of the bottom safe area.
    column->addSpacing(16);
    // The body is resized to the viewport, so spare height has to go somewhere: the stretch takes
    // it and the card keeps its natural height.
    column->addStretch(1);
    // The layout is already in place, as QScrollArea requires before it takes a widget.
    // setWidget() also switches the body's background filling on, which is why it is switched off
    // again after this call and not only before it.
    scroll->setBody(body);
    // The frame's colours show through the body.
    body->setAutoFillBackground(false);
    return scroll;
}

QWidget *BillPreviewSheetV2::buildCard(QWidget *parent)
{
    auto *card = new PreviewCardV2(parent);
    card->setObjectName(QStringLiteral("bill_preview_v2_card"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(0);
    // Rows keep the order of the content. Kinds with a widget of their own end in continue, and
    // the rest break out of the switch to the plain BillPreviewRow below it; a new special case
    // that ended in break would be added twice.
    for (const BillPreviewContent::Row &row : _content.rows) {
        switch (row.kind) {
        case RowKind::Money: {
            // The row supplies what is painted and _money the pieces of the spoken label, so both
            // must come from the same bill.
            auto *block = new BillPreviewV2MoneyBlock(row, _money, _bill.type, card);
            block->setObjectName(rowName(row.kind));
            rows->addWidget(block);
            continue;
        }
        case RowKind::Tags:
            rows->addWidget(_buildTagsLayout(card));
            continue;
        case RowKind::Images: {
            QStringList urls;
            // One entry is added for each key, an empty one where no small image can be parsed.
            // That keeps positions aligned: if the second of three keys fails, a tap on the third
            // still passes index 2 to openImages(). An Images row requires _bill.images to be set.
            for (const QString &key : *_bill.images)
                urls << Bill::parseSmallImage(key).value_or(QString());
            auto *images = new BillPreviewImagesRow(
                row.label, urls, [this](int i) { BillPreviewActions::openImages(this, _bill, i); }, card);
            images->setSemantics(rowName(row.kind), row.value);
            images->setAccessibleDescription(S::a11y_view_image());
            rows->addWidget(images);
            continue;
        }
        case RowKind::Remark: {
            auto *remark = new BillPreviewV2RemarkRow(row.label, row.value, card);
            remark->setObjectName(rowName(row.kind));
            // The tap is fixed to copying the remark and does not depend on row.tap.
            remark->setOnTap([this] { onRowTapped(Tap::CopyRemark); });
            rows->addWidget(remark);
            continue;
        }
        default:
            break;
        }
        auto *w = new BillPreviewRow(row, _bill.type, card);
        w->setSemantics(rowName(row.kind), row.label + QStringLiteral(" ") + row.value);
        // Copied out so that the handler holds the value itself. Rows with Tap::None get no
        // handler.
        const Tap tap = row.tap;
        if (tap != Tap::None)
            w->setOnTap([this, tap] { onRowTapped(tap); });
        rows->addWidget(w);
    }
    rows->addSpacing(12);
    return card;
}

// Requires _bill.tagList to be set whenever the content has a Tags row. The line as a whole is
// named with all the tag names, while each chip keeps its own tap.
QWidget *BillPreviewSheetV2::_buildTagsLayout(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(rowName(RowKind::Tags));
    QStringList names;
    for (const Tag &tag : *_bill.tagList)
        names << tag.name;
    line->setAccessibleName(A11ySemantics::billPreviewTagsLabel(names));
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(16, 12, 16, 12);
    // Aligned to the top so that the label stays beside the first line of chips when they wrap.
    h->addWidget(new RowLabel(S::tag(), line), 0, Qt::AlignTop);
    auto *chips = new QWidget(line);
    auto *flow = new FlowLayout(chips, 8, 8, true);
    TagChipOptions look;
    look.style = 2;
    look.size = 2;
    for (const Tag &tag : *_bill.tagList) {
        flow->addWidget(new TagWidget(
            tag,
            [this](const Tag &t) {
                // The statistics page is pushed on top and the sheet is not closed, so going back
                // returns to the bill.
                NamedRoutes::push(
                    Routes::kSingleStat, { { QStringLiteral("tag"), QVariant::fromValue(t) } }, this);
            },
            look));
    }
    h->addWidget(chips, 1);
    return line;
}

QWidget *BillPreviewSheetV2::_bindBillTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    TextStyle s = currentTheme().text(TextRole::TitleMedium);
    s.size = 17;
    s.weight = 700;
    label->setFont(s.font());
    label->setContentsMargins(4, 8, 4, 0);
    return label;
}

// Returns null for an action the content did not offer. The pointer is not owned by the caller.
DVButtonV2 *BillPreviewSheetV2::action(Action action) const
{
    for (const auto &[a, button] : _actions) {
        if (a == action)
            return button;
    }
    return nullptr;
}

QSize BillPreviewSheetV2::sizeHint() const
{
    // The fixed size answers only while the frame does not exist yet, during construction.
    return _frame ? _frame->sizeHint() : QSize(420, 640);
}

void BillPreviewSheetV2::close()
{
    closeRouteOf(this);
}

void BillPreviewSheetV2::_onRefund()
{
    // The refund page makes its own sign-in, owner and type checks.
    const Bill bill = _bill;
    // The order matters here. The navigator is looked up while the sheet is still attached to it,
    // and the bill is copied, because close() may end this object's life; after it only the two
    // locals are used. QPointer turns null if the navigator itself is destroyed meanwhile.
    QPointer<Navigator> nav = Navigator::of(this);
    close();
    NamedRoutes::push(
        Routes::kRefundSubmit, { { QStringLiteral("newRefund"), QVariant::fromValue(bill) } }, nav);
}

void BillPreviewSheetV2::onRowTapped(Tap tap)
{
    // Only the look of the account choice is set here; deciding what a tap does is left to
    // BillPreviewActions::rowTapped().
    BillPreviewActions::AccountChoiceLook look;
    look.sheetRouteName = Routes::kBillPreviewSheetV2;
    look.semanticsIdentifier = QStringLiteral("bill_preview_v2_accounts");
    look.iconSize = 24;
    look.serverIcons = true;
    BillPreviewActions::rowTapped(this, _bill, tap, look);
}
