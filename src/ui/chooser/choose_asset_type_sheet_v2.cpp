/*
 * Shows the account types as group cards in a scroll area laid exactly over the base sheet's own
 * list, which is hidden but still supplies the geometry. The base holds the items; row 0 is
 * reserved for the instalment entry and the rows after it hold groups. Rows from the preset, the
 * database or the server end in rebuildGroups, which replaces the cards. A tapped type goes
 * through chooseType, which either reports it directly or first opens the bank chooser on top.
 * When nothing is stored and the server gives no list, an error panel with a retry takes the same
 * place as the cards.
 */
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "core/routes/route_names.h"

#include "core/async/fire_and_forget.h"
#include "core/chooser/book_selection.h"
#include "core/network/request_origin.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/chooser/choose_bank_sheet_v2.h"
#include "ui/chooser/chooser_row_painter.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace choose_asset_type_sheet {
// itemHeight adds kGap to this for row 0, so a sheet with the entry counts 56 + 10 = 66 for it.
constexpr int kInstallmentRow = 56;
constexpr int kGap = 10;
constexpr double kEntryCorner = 8;
constexpr double kSheetCorner = 8;

// The leading instalment entry: icon, text and a chevron on a rounded option
// background.
class InstallmentEntry : public DVTappable {
public:
    explicit InstallmentEntry(QWidget *parent = nullptr)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("asset_type_sheet_installment"), S::installment_submit_title());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kInstallmentRow);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Painted from back to front: card, press or hover tint, row content, focus ring. The tint
        // has to come before the row, or it would wash over the icon and text.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        p.setPen(Qt::NoPen);
        p.setBrush(SheetV2Colors::sheetListV2Bg(theme));
        p.drawRoundedRect(QRectF(rect()), kEntryCorner, kEntryCorner);
        // A press wins over hover: a pressed entry under the pointer gets the 0.1 tint, a merely
        // hovered one 0.04.
        if (isDown() || underMouse()) {
            p.setBrush(colorWithOpacity(theme.color(ColorRole::OnSurface), isDown() ? 0.1 : 0.04));
            p.drawRoundedRect(QRectF(rect()), kEntryCorner, kEntryCorner);
        }
        ChooserRow row;
        row.icon = QStringLiteral("assets/nav/add_fenqi.svg");
        row.title = S::installment_submit_title();
        row.trailing = QStringLiteral("›");
        row.divider = false;
        paintChooserRow(p, rect(), row);
        // The ring is for focus that arrived by keyboard or from code; a mouse click moves focus
        // without drawing it.
        if (hasFocus() && focusReason() != Qt::MouseFocusReason) {
            p.setPen(QPen(theme.color(ColorRole::Secondary), 1.5));
            p.setBrush(Qt::NoBrush);
            // The pen is centred on its path, so half of the 1.5 width, 0.75, falls outside. The
            // inset of 1 keeps the whole stroke within the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kEntryCorner, kEntryCorner);
        }
    }
    void focusInEvent(QFocusEvent *e) override
    {
        // Qt gives the reason only with the event, so it is kept here for paintEvent. It is stored
        // before the base handler runs, so that a repaint from there already sees the new value.
        _reason = e->reason();
        DVTappable::focusInEvent(e);
    }

private:
    Qt::FocusReason focusReason() const { return _reason; }
    Qt::FocusReason _reason = Qt::OtherFocusReason;
};
} // namespace choose_asset_type_sheet

namespace {

AbsListSheetOptions baseOptions()
{
    AbsListSheetOptions o;
    o.title = S::title_choose_asset_type();
    o.draggable = false;
    o.isV2 = true;
    o.roundTop = true;
    o.semanticsIdentifier = QStringLiteral("asset_type_sheet");
    return o;
}
} // namespace

// Builds the column once and leaves filling it to rebuildGroups, which also runs for each later
// list. The entry and the layout must exist before that first call, because it places the one into
// the other.
ChooseAssetTypeSheetV2::ChooseAssetTypeSheetV2(
    OnSelect onSelect, bool withInstallment, std::optional<AssetTypeSheetItems> preset, QWidget *parent)
    : AbsListSheetWidget<std::optional<AssetTypeGroup>>(baseOptions(), std::move(preset), parent)
    , _onSelect(std::move(onSelect))
    , _withInstallment(withInstallment)
{
    using namespace choose_asset_type_sheet;
    // The parent of the list also becomes the parent of the scroll area and the error panel. All
    // three then share one coordinate system, and listView()->geometry() can be applied to them
    // unchanged.
    _content = listView()->parentWidget();
    // The groups are the kit's type-group cards in a scrolling column in
    // place of the painted rows.
    listView()->hide();
    _area = new QScrollArea(_content);
    _area->setObjectName(QStringLiteral("asset_type_sheet_groups"));
    _area->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so cards wrap to the sheet and only vertical
    // scrolling is left.
    _area->setWidgetResizable(true);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its groups take the keys; the column itself would be a stop with no ring.
    _area->setFocusPolicy(Qt::NoFocus);
    _area->setAutoFillBackground(false);
    _area->viewport()->setAutoFillBackground(false);
    _column = new QWidget;
    _columnLayout = new QVBoxLayout(_column);
    _columnLayout->setContentsMargins(0, 0, 0, 0);
    _columnLayout->setSpacing(kGap);
    // The scroll area takes ownership of the column here. It also switches the column's auto-fill
    // on, which is why auto-fill is turned off after this call and not before.
    _area->setWidget(_column);
    // The scroll area fills what it holds: the sheet's colour shows through.
    _column->setAutoFillBackground(false);
    if (_withInstallment) {
        // The entry is only created here; rebuildGroups puts it into the layout, and keeps the
        // same widget through every rebuild.
        auto *entry = new InstallmentEntry(_column);
        QPointer<ChooseAssetTypeSheetV2> self = this;
        entry->setOnTap([self] {
            if (self)
                self->openInstallment();
        });
        _installment = entry;
    }
    // Cards get their background as a value when they are built, so a theme change has to hand
    // them the new colour. The sheet itself reads the theme in paintEvent and needs only a
    // repaint.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] {
        for (AssetTypeGroupWidget *g : groupWidgets())
            g->setGroupBackground(SheetV2Colors::sheetListV2Bg(currentTheme()));
        update();
    });
    // With a preset the rows are already in items(), so the cards appear without a load.
    rebuildGroups();
    if (auto *title = dynamic_cast<SheetTitleWidget *>(titleView()))
        title->setTitle(titleText());
}

// The layout is the only record of the cards, so their order is the order on screen. Spacers have
// no widget and the instalment entry is of another type; the cast drops both. Before the layout
// exists the result is empty.
QList<AssetTypeGroupWidget *> ChooseAssetTypeSheetV2::groupWidgets() const
{
    QList<AssetTypeGroupWidget *> out;
    if (!_columnLayout)
        return out;
    for (int i = 0; i < _columnLayout->count(); ++i)
        if (auto *g = qobject_cast<AssetTypeGroupWidget *>(_columnLayout->itemAt(i)->widget()))
            out << g;
    return out;
}

// Throws away the cards and makes new ones from items(), so it must run after the base has taken a
// new list. The order is fixed: entry, cards, bottom space, stretch.
void ChooseAssetTypeSheetV2::rebuildGroups()
{
    using namespace choose_asset_type_sheet;
    if (!_columnLayout)
        return;
    // Asked before anything is hidden, since hiding a focused widget takes the focus away.
    // focusWidget() only names the child that last had focus within the column, so hasFocus() has
    // to confirm it.
    const bool hadFocus
        = _column->hasFocus() || (_column->focusWidget() && _column->focusWidget()->hasFocus());
    // The old cards may be running the tap that led here: they go later.
    while (QLayoutItem *item = _columnLayout->takeAt(0)) {
        // The entry is taken out of the layout like the rest but not deleted, as _installment
        // still points to it and it is added again below.
        if (QWidget *w = item->widget(); w && w != _installment) {
            // deleteLater leaves the card alive until control is back in the event loop; without
            // hiding it, it would stay visible among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt passes on ownership of the layout item, not of the widget in it, so the item is
        // freed separately.
        delete item;
    }
    if (_installment)
        _columnLayout->addWidget(_installment);
    QPointer<ChooseAssetTypeSheetV2> self = this;
    for (const std::optional<AssetTypeGroup> &g : items()) {
        // An empty row stands for the instalment entry, which has its own widget, so it gets no
        // card.
        if (!g)
            continue;
        auto *card = new AssetTypeGroupWidget(
            *g,
            [self](const AssetType &type) {
                if (self)
                    self->chooseType(type);
            },
            SheetV2Colors::sheetListV2Bg(currentTheme()), _column);
        _columnLayout->addWidget(card);
    }
    // Room for the bottom safe area.
    _columnLayout->addSpacing(kSheetBottomSafeArea);
    // Takes up spare height, so that a few cards stay at the top instead of being spread over the
    // column.
    _columnLayout->addStretch(1);
    placeColumn();
    // The card that had focus is gone, so keyboard users continue at the first new card. Focus
    // that was outside the column is left where it is.
    if (hadFocus) {
        if (const QList<AssetTypeGroupWidget *> groups = groupWidgets(); !groups.isEmpty())
            groups.first()->setFocus();
    }
}

// Copies the hidden list's rectangle to the column and restores the stacking order. It has to run
// whenever the list may have moved, so the rebuild, the sheet's resize and the content's resize
// all call it.
void ChooseAssetTypeSheetV2::placeColumn()
{
    if (!_area)
        return;
    _area->setGeometry(listView()->geometry());
    _area->raise();
    if (_error && _error->isVisible()) {
        _error->setGeometry(listView()->geometry());
        _error->raise();
    }
    // Raised last, so the loading view lies above both the cards and the error panel.
    if (loadingView())
        loadingView()->raise();
}

void ChooseAssetTypeSheetV2::resizeEvent(QResizeEvent *e)
{
    // The base lays out the list first; placeColumn then copies the new rectangle rather than the
    // old one.
    AbsListSheetWidget<std::optional<AssetTypeGroup>>::resizeEvent(e);
    placeColumn();
}

void ChooseAssetTypeSheetV2::paintEvent(QPaintEvent *)
{
    // No list card: the group cards stand on the header's colour, which
    // covers the whole sheet, title row included, so the title never stands
    // on the dimmed page.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the upper corners are rounded; the other two radii are 0, so the lower edge stays
    // square.
    p.fillPath(roundedPath(QRectF(rect()),
                   CornerRadii {
                       choose_asset_type_sheet::kSheetCorner, choose_asset_type_sheet::kSheetCorner, 0, 0 }),
        SheetV2Colors::sheetHeaderV2Bg(currentTheme()));
}

QString ChooseAssetTypeSheetV2::titleText() const
{
    return chooserTitleWithCount(S::title_choose_asset_type(), itemCount());
}

QWidget *ChooseAssetTypeSheetV2::buildTitle(const QString &title, std::optional<QString>)
{
    ActionItem close;
    // The 26 by 26 close square of second-generation sheets, clear icon at 17.
    auto *button = new DVSheetCloseButton(sheetCloseButtonStyle(false, 17, {}));
    button->setSemantics(QStringLiteral("asset_type_sheet_close_button"), S::common_close());
    close.widget = button;
    return new SheetTitleWidget(title, std::nullopt, { close });
}

// An empty optional means the load brought nothing, and the cards on screen stay as they are.
// Otherwise the base must take the list first, because both rebuildGroups and titleText read the
// rows from it.
void ChooseAssetTypeSheetV2::onGetData(std::optional<QList<std::optional<AssetTypeGroup>>> list)
{
    if (!list)
        return;
    AbsListSheetWidget<std::optional<AssetTypeGroup>>::onGetData(std::move(list));
    rebuildGroups();
    if (auto *title = dynamic_cast<SheetTitleWidget *>(titleView()))
        title->setTitle(titleText());
}

QCoro::Task<std::optional<QList<std::optional<AssetTypeGroup>>>> ChooseAssetTypeSheetV2::loadFromDB()
{
    QPointer self = this;
    auto load = _loader->loadFromDB();
    Result<AssetTypeSheetItems> items = co_await std::move(load);
    // The sheet can be closed during the await, so self is tested before anything else. A failed
    // read gives the same answer as a closed sheet: no list.
    if (!self || !items)
        co_return std::nullopt;
    co_return std::move(items).value();
}

QCoro::Task<bool> ChooseAssetTypeSheetV2::needRefresh(std::optional<QList<std::optional<AssetTypeGroup>>>)
{
    // Decides by the rows the sheet holds at this moment, not by the list passed in.
    co_return AssetTypeListLoader::needRefresh(itemCount());
}

QCoro::Task<std::optional<QList<std::optional<AssetTypeGroup>>>> ChooseAssetTypeSheetV2::loadFromAPI()
{
    QPointer<ChooseAssetTypeSheetV2> self = this;
    // One message for a server that does not answer: a stored list stays in
    // view and its refresh says nothing; an empty sheet says why in place.
    const bool shown = itemCount() > 1;
    // Row 0 belongs to the instalment entry, so only a count above 1 means there are groups to
    // look at. A count of 1 takes the in-page path, a count of 8 the background one.
    auto load = shown ? BackgroundRequests::run([this] { return _loader->loadFromAPI(); })
                      : UnreachableSaidInPage::run([this] { return _loader->loadFromAPI(); });
    Result<AssetTypeSheetItems> items = co_await std::move(load);
    if (!self)
        co_return std::nullopt;
    std::optional<AssetTypeSheetItems> list;
    if (items)
        list = std::move(items).value();
    // Without the server's list and with nothing stored the sheet would
    // stay empty: it says why once the load has settled.
    if (self && !list && itemCount() <= 1)
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->showError(true);
            },
            Qt::QueuedConnection);
    // The error call above is queued, so this result is handed back before the panel appears.
    // After a failure it is empty, which onGetData ignores.
    co_return list;
}

QSize ChooseAssetTypeSheetV2::sizeHint() const
{
    QSize hint = AbsListSheetWidget<std::optional<AssetTypeGroup>>::sizeHint();
    // Tests isHidden rather than isVisible: a child of a sheet not yet on screen is not visible,
    // yet its height already has to count.
    if (_error && !_error->isHidden()) {
        QWidget *titleRow = const_cast<ChooseAssetTypeSheetV2 *>(this)->titleView();
        const int title = titleRow ? titleRow->sizeHint().height() : 0;
        // The panel can only make the sheet taller. With a title of 50, a panel of 200 and a base
        // hint of 120, the hint becomes 250; with a base hint of 400 it stays 400.
        hint.setHeight(std::max(hint.height(), title + _error->sizeHint().height()));
    }
    return hint;
}

// Creates the panel on the first failure and afterwards only hides and shows it. Hiding before it
// was ever built is allowed.
void ChooseAssetTypeSheetV2::showError(bool shown)
{
    using namespace choose_asset_type_sheet;
    if (!shown) {
        if (_error)
            _error->hide();
        // sizeHint depends on whether the panel is hidden, so the parent layout has to be told to
        // ask again.
        updateGeometry();
        return;
    }
    if (!_error) {
        _error = new QWidget(_content);
        _error->setObjectName(QStringLiteral("asset_type_sheet_error"));
        auto *col = new QVBoxLayout(_error);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(16);
        // One part of stretch above and two below put the message over the middle: 90 spare pixels
        // split into 30 and 60.
        col->addStretch(1);
        auto *message = new QLabel(S::network_error_connection(), _error);
        message->setObjectName(QStringLiteral("asset_type_sheet_error_message"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        bindThemePalette(message, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
        message->setFont(currentTheme().font(TextRole::BodyMedium));
        col->addWidget(message);
        QPointer<ChooseAssetTypeSheetV2> self = this;
        DVBtnV2::PrimaryOptions o;
        o.semanticsIdentifier = QStringLiteral("asset_type_sheet_retry_button");
        auto *again = DVBtnV2::primary(
            S::common_refresh(),
            [self] {
                if (self)
                    self->retry();
            },
            o);
        again->setParent(_error);
        col->addWidget(again, 0, Qt::AlignHCenter);
        col->addStretch(2);
    }
    // Has to precede updateGeometry, as sizeHint leaves a hidden panel out of the height.
    _error->show();
    // Without rows the sheet is only its title: it grows to hold the message.
    updateGeometry();
    _error->setGeometry(listView()->geometry());
    _error->raise();
}

void ChooseAssetTypeSheetV2::retry()
{
    // Hidden before the load starts; if the server fails again with nothing stored, loadFromAPI
    // brings the panel back.
    showError(false);
    fireAndForget(loadData(), "ChooseAssetTypeSheetV2.retry");
}

// The hidden list paints nothing, but these heights still describe the rows to the base. A group's
// row is matched to its card by counting the filled rows before it: with rows empty, A, B, index 2
// passes A, g becomes 1, and the second card, B, is measured.
int ChooseAssetTypeSheetV2::itemHeight(int index, int width) const
{
    using namespace choose_asset_type_sheet;
    // What the column takes for the entry, so the sheet sizes as before.
    if (index == 0)
        return _installment ? kInstallmentRow + kGap : 0;
    const QList<AssetTypeGroupWidget *> groups = groupWidgets();
    int g = 0;
    for (int i = 1; i < index && i < items().size(); ++i)
        if (items().at(i))
            ++g;
    // A row without a card counts as 0 instead of reading past the end of the cards.
    return g < groups.size() ? groups[g]->heightForWidth(width) + kGap : 0;
}

// Left empty on purpose: the cards and the entry are widgets that paint themselves.
void ChooseAssetTypeSheetV2::paintItem(QPainter &, const QRect &, int) const
{
}

// The index must be valid, as at() does not accept others. The empty row is named after the
// instalment entry.
QString ChooseAssetTypeSheetV2::itemLabel(int index) const
{
    const std::optional<AssetTypeGroup> &g = items().at(index);
    return g ? g->title : S::installment_submit_title();
}

bool ChooseAssetTypeSheetV2::eventFilter(QObject *watched, QEvent *e)
{
    // The base goes first so that the list is placed before its rectangle is copied. Its answer is
    // returned unchanged, so the resize event is not swallowed here.
    const bool r = AbsListSheetWidget<std::optional<AssetTypeGroup>>::eventFilter(watched, e);
    if (_content && watched == _content && e->type() == QEvent::Resize)
        placeColumn();
    return r;
}

// Has three outcomes: no value means the type needs no bank, a value is the bank type to ask for,
// and an empty string is still a value. A missing stype equals none of the numbers and ends as no
// value.
std::optional<QString> ChooseAssetTypeSheetV2::bankTypeFor(std::optional<int> stype)
{
    if (stype == 46)
        return QStringLiteral("coin");
    if (stype == 12 || stype == 21)
        return QString();
    return std::nullopt;
}

void ChooseAssetTypeSheetV2::chooseType(const AssetType &type)
{
    const std::optional<QString> bankType = bankTypeFor(type.stype);
    if (!bankType) {
        if (_onSelect)
            _onSelect(type, std::nullopt);
        return;
    }
    QPointer<ChooseAssetTypeSheetV2> self = this;
    // The type is copied into the callback, since the caller's reference may not last until a bank
    // is tapped. Closing the bank sheet without a tap calls nothing, and this sheet stays open.
    ChooseBankSheetV2::show(
        this,
        [self, type](const Bank &bank) {
            if (self && self->_onSelect)
                self->_onSelect(type, bank);
        },
        *bankType);
}

// Group rows are not handled here; their cards report taps through the callback set in
// rebuildGroups.
void ChooseAssetTypeSheetV2::onItemTapped(int index)
{
    if (index == 0 && _withInstallment)
        openInstallment();
}

void ChooseAssetTypeSheetV2::openInstallment()
{
    // The instalment set-up opens over the sheet, which stays.
    GotoTarget target;
    target.page = Routes::kInstallmentSubmit;
    fireAndForget(AppGotoActions(Navigator::of(this)).openPage(target), "ChooseAssetTypeSheetV2.installment");
}

void ChooseAssetTypeSheetV2::show(QWidget *context, OnSelect onSelect, bool withInstallment)
{
    // The select callback is made before the sheet it has to close, so both share this holder,
    // which is filled once the sheet exists.
    auto sheet = std::make_shared<QPointer<ChooseAssetTypeSheetV2>>();
    std::function<QWidget *()> builder = [sheet, onSelect, withInstallment]() -> QWidget * {
        auto *w = new ChooseAssetTypeSheetV2(
            [sheet, onSelect](const AssetType &type, const std::optional<Bank> &bank) {
                // The sheet is popped before onSelect runs; the other way round, a page opened by
                // onSelect would be on top and be popped instead.
                if (*sheet)
                    if (Navigator *nav = Navigator::of(*sheet))
                        nav->pop();
                if (onSelect)
                    onSelect(type, bank);
            },
            withInstallment);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.isOverHalf = true;
    options.routeName = Routes::kChooseAssetTypeSheetV2;
    // The choice travels through onSelect, so the route's own result is dropped.
    fireAndForget(showSheetV2(context, std::move(builder), std::move(options)).then([](const QVariant &) {}),
        "ChooseAssetTypeSheetV2.show");
}
