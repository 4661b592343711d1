/*
 * Lets the user pick one account, or several, from a sheet that shows them as rows or as tiles.
 * Accounts from the local store or the server pass through filterList into onGetData, which
 * derives the grid entries, hands the rows to the base class and rebuilds the grid. An unset show
 * mode means the user has not chosen yet, so a prompt takes the place of both views; refreshMode
 * brings title, prompt, list and grid in line after each mode change. Taps on rows and tiles both
 * end in selectAsset. Coroutines and callbacks hold a QPointer and test it, because the sheet can
 * be closed while they wait.
 */
#include "ui/chooser/choose_asset_sheet_v2.h"

#include "core/asset/asset_icons.h"

#include "bean/asset_type.h"
#include "core/async/fire_and_forget.h"
#include "core/kv/kv.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/submit/asset_grid_widget.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/chooser/chooser_row_painter.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/sheet/sheet_option_colored_item_widget.h"
#include "ui/widget/sheet/sheet_title_widget.h"
#include "utils/date_utils.h"
#include "utils/logger/logger.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Must hold all that paintAssetRow draws for the placeholder. With a text line of 20, the picture
// covers offsets 16 to 95, the first line starts at 103 and the second at 127, ending at 146;
// lines up to 36 high still fit in 180.
constexpr int kPlaceholderRow = 180;

AbsListSheetOptions baseOptions(const ChooseAssetSheetOptions &a)
{
    AbsListSheetOptions o;
    // The title is filled in every case, which lets rebuildTitle dereference it without a check.
    o.title = a.title.value_or(S::choose_asset_for_outcome());
    o.emptyHint = a.emptyHint;
    o.draggable = false;
    o.isV2 = true;
    o.roundTop = true;
    o.shrinkWrap = false;
    o.semanticsIdentifier = QStringLiteral("choose_asset_sheet");
    return o;
}

QString moneyText(const Asset &a)
{
    return formatMoney(a.money, -1, CurrencyHelper::getCurrencySign(a.currency));
}

ChooseAssetFilter filterOf(const ChooseAssetSheetOptions &a)
{
    ChooseAssetFilter f;
    f.canChooseNull = a.canChooseNull;
    f.assetType = a.assetType;
    f.assetStatus = a.assetStatus;
    f.excludeIds = a.excludeIds;
    return f;
}

// Dereferences presetAssets unchecked, so callers must test it first. Preset rows are filtered
// without groups.
QList<ChooseAssetItem> presetList(const ChooseAssetSheetOptions &a)
{
    return chooseAssetFilterList(*a.presetAssets, {}, filterOf(a));
}
} // namespace

// The base is built before the members, so both helpers read `options` before it is moved into _a.
// Moving it any earlier would leave them an emptied object.
ChooseAssetSheetV2::ChooseAssetSheetV2(ChooseAssetSheetOptions options, QWidget *parent)
    : AbsListSheetWidget<ChooseAssetItem>(baseOptions(options),
        options.presetAssets ? std::optional(presetList(options)) : std::nullopt, parent)
    , _a(std::move(options))
{
    // Duplicates are dropped because selectAsset removes a single entry per tap: an account listed
    // twice would stay selected after being tapped off.
    for (const Asset &a : _a.multipleSelects)
        if (!_selected.contains(a))
            _selected.append(a);
    // Multiple choice has no grid, so it goes straight to the list. Otherwise a preset mode or the
    // user's saved one applies, and if there is none _showMode stays empty and the prompt appears.
    if (!supportGrid()) {
        _showMode = kModeList;
    } else if (_a.presetAssets) {
        _showMode = _a.presetShowMode;
    } else if (const auto mode = KV::getUserInt(modeKey())) {
        _showMode = int(*mode);
    }
    _viewport = listView()->viewport();
    _viewport->installEventFilter(this);
    if (_a.presetAssets) {
        // An empty group list counts as already read, so groups() will not go to the loader. The
        // onGetData call then fills _grid from the rows the base was built with.
        _groups = std::vector<AssetGroup>();
        onGetData(items());
    }
    // Comes last because it needs the show mode and the grid entries settled above.
    refreshMode();
}

EventMap ChooseAssetSheetV2::initEventBus()
{
    QPointer<ChooseAssetSheetV2> self = this;
    return { { QStringLiteral("asset.submit"), [self](const QVariant &) {
                  if (self)
                      fireAndForget(self->loadData(), "ChooseAssetSheetV2.reload");
              } } };
}

AssetGridWidget *ChooseAssetSheetV2::gridWidget() const
{
    // The grid widget is kept, hidden, after a switch to the list, so the mode decides here and
    // not the pointer alone.
    return gridMode() ? _gridWidget.data() : nullptr;
}

QCoro::Task<std::vector<AssetGroup>> ChooseAssetSheetV2::groups()
{
    // Read once per sheet: a reload keeps the groups it started with.
    if (_groups)
        co_return *_groups;
    QPointer<ChooseAssetSheetV2> self = this;
    // A failed read (logged) shows the accounts without groups.
    auto load = _loader->loadGroups();
    Result<std::vector<AssetGroup>> found = co_await std::move(load);
    const std::vector<AssetGroup> read = found ? found.value() : std::vector<AssetGroup>();
    // Two overlapping calls can both get here; the first one to finish sets the groups and the
    // later one leaves them alone.
    if (self && !_groups)
        _groups = read;
    // `read` lives in the coroutine frame, so it can be returned even if the sheet went away
    // during the wait.
    co_return read;
}

std::optional<QList<ChooseAssetItem>> ChooseAssetSheetV2::filterList(const std::vector<Asset> &assets) const
{
    // Until the groups are read, accounts are treated as ungrouped.
    return chooseAssetFilterList(assets, _groups.value_or(std::vector<AssetGroup>()), filterOf(_a));
}

QCoro::Task<std::optional<QList<ChooseAssetItem>>> ChooseAssetSheetV2::loadFromDB()
{
    QPointer<ChooseAssetSheetV2> self = this;
    auto load = _loader->loadLocal();
    const Result<std::vector<Asset>> assets = co_await std::move(load);
    // nullopt reports a failed read or a closed sheet, which differs from an empty list, a valid
    // result with no rows.
    if (!self || !assets)
        co_return std::nullopt;
    // The groups must be in place before filterList runs, since it reads _groups. This is a second
    // wait, so the sheet is tested again after it.
    co_await groups();
    if (!self)
        co_return std::nullopt;
    co_return filterList(assets.value());
}

QCoro::Task<bool> ChooseAssetSheetV2::needRefresh(std::optional<QList<ChooseAssetItem>>)
{
    // Judges by the number of rows the sheet holds when this runs, not by the list passed in.
    co_return ChooseAssetLoader::needRefresh(int(items().size()));
}

QCoro::Task<std::optional<QList<ChooseAssetItem>>> ChooseAssetSheetV2::loadFromAPI()
{
    QPointer<ChooseAssetSheetV2> self = this;
    auto load = _loader->loadRemote();
    const Result<std::vector<Asset>> assets = co_await std::move(load);
    if (!self || !assets)
        co_return std::nullopt;
    // The groups are not read here; filterList uses what _groups already holds.
    co_return filterList(assets.value());
}

void ChooseAssetSheetV2::onGetData(std::optional<QList<ChooseAssetItem>> list)
{
    // A missing list leaves the rows and the grid as they are, so a failed load does not wipe what
    // is on show.
    if (!list)
        return;
    // The grid puts consecutive ungrouped accounts of one type together itself.
    _grid = chooseAssetGridItems(*list, _groups.value_or(std::vector<AssetGroup>()));
    // The order matters: _grid is taken from the list before it is moved away, and rebuildGrid
    // follows because it reads items().
    AbsListSheetWidget<ChooseAssetItem>::onGetData(std::move(list));
    rebuildGrid();
    // The mode prompt stands alone until a mode is chosen.
    if (showChooseMode() && emptyPlaceHolder())
        emptyPlaceHolder()->hide();
}

// Makes a new grid widget from _grid on every call in grid mode, while the scroll area around it
// is created once and reused. In list mode the area is only hidden.
void ChooseAssetSheetV2::rebuildGrid()
{
    if (!gridMode()) {
        if (_gridArea)
            _gridArea->hide();
        return;
    }
    if (!_gridArea) {
        _gridArea = new QScrollArea(listView()->parentWidget());
        _gridArea->setObjectName(QStringLiteral("choose_asset_grid_area"));
        _gridArea->setFrameShape(QFrame::NoFrame);
        _gridArea->setWidgetResizable(true);
        _gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The tiles take the keys; the area around them would be a Tab stop without a ring.
        _gridArea->setFocusPolicy(Qt::NoFocus);
        _gridArea->setAutoFillBackground(false);
        _gridArea->viewport()->setAutoFillBackground(false);
    }
    // Read before the old grid is taken out, since hiding it loses the focus; the new grid gets it
    // back at the end.
    const bool hadFocus = _gridWidget && _gridWidget->hasFocus();
    QPointer<ChooseAssetSheetV2> self = this;
    AssetGridWidget::Options o;
    o.chooserItems = _grid;
    o.chosenAssetId = _a.choosedAssetId;
    o.onChooseAsset = [self](std::optional<Asset> asset) {
        if (!self)
            return;
        if (!asset) {
            if (self->_a.onSelect)
                self->_a.onSelect(std::nullopt);
            return;
        }
        self->selectAsset(*asset);
    };
    o.onAddAsset = [self] {
        if (self)
            self->chooseAddType();
    };
    auto *grid = new AssetGridWidget(std::move(o));
    // The old grid may be running the tap that led here: it goes later.
    if (QWidget *old = _gridArea->takeWidget()) {
        // takeWidget hands the old grid over to this code, so it has to be deleted here or it
        // would leak.
        old->hide();
        old->deleteLater();
    }
    _gridArea->setWidget(grid);
    // The scroll area fills what it holds: the sheet's card shows through.
    grid->setAutoFillBackground(false);
    _gridWidget = grid;
    // The area lies on top of the list, so with no rows it is hidden to keep an empty grid from
    // covering what is beneath.
    _gridArea->setVisible(items().size() > 0);
    placeOverlays();
    if (hadFocus)
        grid->setFocus();
}

int ChooseAssetSheetV2::replacedContentHeight(int width) const
{
    // The sheet is as tall as what shows in the rows' place, so its title
    // stays on its own panel.
    if (_prompt && showChooseMode()) {
        const int h = _prompt->layout()->totalHeightForWidth(width);
        // The layout gives no positive height when nothing in it depends on the width; the size
        // hint serves then.
        return h > 0 ? h : _prompt->sizeHint().height();
    }
    if (gridMode() && _gridWidget)
        return _gridWidget->heightForWidth(width);
    // Nothing replaces the rows in list mode, and -1 says so.
    return -1;
}

void ChooseAssetSheetV2::placeOverlays()
{
    // Prompt and grid area are not managed by a layout, so they are fitted to the list's rectangle
    // by hand, and this has to run again whenever that rectangle changes.
    const QRect r = listView()->geometry();
    if (_prompt) {
        _prompt->setGeometry(r);
        _prompt->raise();
    }
    if (_gridArea) {
        _gridArea->setGeometry(r);
        _gridArea->raise();
    }
    // The spinner stays above whatever shows the rows.
    if (loadingView())
        loadingView()->raise();
}

QWidget *ChooseAssetSheetV2::buildTitle(const QString &, std::optional<QString>)
{
    // The box stays for good and only its content is swapped, so a mode change can renew the
    // buttons without replacing the widget that was returned.
    _titleBox = new QWidget;
    _titleLayout = new QVBoxLayout(_titleBox);
    _titleLayout->setContentsMargins(0, 0, 0, 0);
    rebuildTitle();
    return _titleBox;
}

void ChooseAssetSheetV2::rebuildTitle()
{
    // refreshMode can come here before buildTitle has made the layout. Nothing is lost, as
    // buildTitle fills the title itself.
    if (!_titleLayout)
        return;
    // The old row may be running the tap that asked for this: it goes later.
    while (QLayoutItem *item = _titleLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt gives up the layout item but not its widget, so each is released separately.
        delete item;
    }
    auto *title = new SheetTitleWidget(*options().title, std::nullopt, effectiveActions(), _titleBox);
    _titleLayout->addWidget(title);
}

QList<ActionItem> ChooseAssetSheetV2::effectiveActions() const
{
    // Actions from the caller win even if the list is empty, which is how a caller shows no
    // buttons at all.
    if (_a.actions)
        return *_a.actions;
    if (showChooseMode())
        return {};
    QList<ActionItem> out;
    QPointer<ChooseAssetSheetV2> self = const_cast<ChooseAssetSheetV2 *>(this);
    if (supportGrid()) {
        ActionItem mode;
        // The icon shows the view the tap leads to, not the current one: in grid mode it is the
        // list icon.
        mode.icon = QIcon(_showMode == kModeGrid ? QStringLiteral(":/icons/show_as_list.svg")
                                                 : QStringLiteral(":/icons/show_as_grid.svg"));
        mode.semanticsIdentifier = QStringLiteral("choose_asset_mode_switch_button");
        mode.onTap = [self] {
            if (self)
                self->switchShowMode();
        };
        out.append(mode);
    }
    ActionItem add;
    add.text = S::common_add();
    add.semanticsIdentifier = QStringLiteral("choose_asset_add_button");
    add.onTap = [self] {
        if (self)
            self->chooseAddType();
    };
    out.append(add);
    return out;
}

void ChooseAssetSheetV2::setShowMode(int mode)
{
    _showMode = mode;
    // Saved for the user, so later sheets skip the prompt: choosing the list stores 2, and the
    // next sheet without preset accounts starts with 2. A sheet with preset accounts does not read
    // this value but still writes it here.
    KV::saveUserInt(modeKey(), mode);
    refreshMode();
}

void ChooseAssetSheetV2::switchShowMode()
{
    setShowMode(_showMode == kModeGrid ? kModeList : kModeGrid);
}

void ChooseAssetSheetV2::refreshMode()
{
    rebuildTitle();
    // The prompt is built once, when first needed. Later it is only hidden, since the tap that
    // chooses a mode runs inside one of its children.
    if (showChooseMode() && !_prompt) {
        _prompt = new QWidget(listView()->parentWidget());
        _prompt->setObjectName(QStringLiteral("choose_asset_mode_prompt"));
        auto *column = new QVBoxLayout(_prompt);
        column->setContentsMargins(10, 16, 10, 0);
        auto *heading = new QLabel(S::choose_asset_mode_title(), _prompt);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        QPointer<ChooseAssetSheetV2> self = this;
        const struct {
            QString icon;
            QString title;
            ColorRole color;
            QString id;
            int mode;
        } choices[] = {
            { QStringLiteral(":/icons/show_as_grid.svg"), S::choose_asset_mode_grid(),
                ColorRole::AssetModeGridV2, QStringLiteral("choose_asset_mode_grid_button"), kModeGrid },
            { QStringLiteral(":/icons/show_as_list.svg"), S::choose_asset_mode_list(), ColorRole::AccentV2,
                QStringLiteral("choose_asset_mode_list_button"), kModeList },
        };
        for (const auto &c : choices) {
            SheetOptionColoredItemOptions o;
            o.icon = QIcon(c.icon);
            o.title = c.title;
            o.color = themeColor(c.color);
            o.isV2 = true;
            o.semanticsIdentifier = c.id;
            auto *choice = new SheetOptionColoredItemWidget(o, _prompt);
            // Copied out because the array of choices is gone by the time the tap comes.
            const int mode = c.mode;
            QPointer<SheetOptionColoredItemWidget> chosen = choice;
            choice->setOnTap([self, mode, chosen] {
                if (!self)
                    return;
                // Asked before setShowMode, which hides the prompt and with it the focused button.
                const bool byKeys = chosen && chosen->showsFocusRing();
                self->setShowMode(mode);
                self->focusChoices(byKeys);
            });
            column->addWidget(choice);
        }
        column->addStretch(1);
    }
    if (_prompt)
        _prompt->setVisible(showChooseMode());
    // The list shows only when neither the prompt nor the grid takes its place.
    listView()->setVisible(!showChooseMode() && !gridMode());
    itemsChanged();
    rebuildGrid();
    if (emptyPlaceHolder() && showChooseMode())
        emptyPlaceHolder()->hide();
    if (loadingView() && showChooseMode())
        loadingView()->hide();
}

void ChooseAssetSheetV2::focusChoices(bool byKeys)
{
    const Qt::FocusReason reason = byKeys ? Qt::TabFocusReason : Qt::OtherFocusReason;
    if (gridMode()) {
        // The grid starts on the chosen tile itself.
        if (_gridWidget && _gridArea && _gridArea->isVisible())
            _gridWidget->setFocus(reason);
        return;
    }
    ListSheetView *view = listView();
    if (!view->isVisible())
        return;
    const QList<ChooseAssetItem> &rows = items();
    // Row 0 is the fallback when the chosen id is not among the rows, as with the default id of
    // -1. Rows without an account are skipped in the comparison.
    int row = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].asset && rows[i].asset->assetId == _a.choosedAssetId)
            row = i;
    // An empty list has no row 0, so it gets the focus but no current row.
    if (view->listModel()->count() > row) {
        const QModelIndex at = view->listModel()->index(row);
        view->setCurrentIndex(at);
        view->scrollTo(at);
    }
    view->setFocus(reason);
}

void ChooseAssetSheetV2::resizeEvent(QResizeEvent *e)
{
    // The base goes first so that placeOverlays reads the list's new geometry.
    AbsListSheetWidget<ChooseAssetItem>::resizeEvent(e);
    placeOverlays();
}

bool ChooseAssetSheetV2::eventFilter(QObject *watched, QEvent *e)
{
    // The base's answer is returned unchanged, so placing the overlays never swallows an event.
    const bool r = AbsListSheetWidget<ChooseAssetItem>::eventFilter(watched, e);
    // The list lays out inside its content box, hidden or not: the prompt
    // and the grid take its place.
    if (_viewport && e->type() == QEvent::Resize
        && (watched == _viewport || watched == listView()->parentWidget()))
        placeOverlays();
    return r;
}

int ChooseAssetSheetV2::itemHeight(int index, int) const
{
    return items().at(index).isPlaceholder ? kPlaceholderRow : kRowHeight;
}

// Draws one of three kinds of row. Placeholder and "none" return early, because the code after
// them dereferences the account and needs a row that carries one.
void ChooseAssetSheetV2::paintAssetRow(
    QPainter &p, const QRect &rect, const ChooseAssetItem &item, int index) const
{
    const AppTheme &theme = currentTheme();
    if (item.isPlaceholder) {
        p.save();
        const QRect img(rect.center().x() - 40, rect.top() + 16, 80, 80);
        NetworkImageWrapper::paintCached(p, QRectF(img),
            theme.isDark() ? QStringLiteral("assets/icons/blank_dark.png")
                           : QStringLiteral("assets/icons/book_blank.png"));
        const TextStyle &body = theme.text(TextRole::BodyMedium);
        p.setFont(body.font());
        p.setPen(body.color);
        const int lh = QFontMetrics(body.font()).height();
        p.drawText(QRect(rect.left(), img.bottom() + 8, rect.width(), lh), Qt::AlignCenter,
            S::choose_asset_empty_tips());
        p.setPen(theme.color(ColorRole::Secondary));
        p.drawText(QRect(rect.left(), img.bottom() + 12 + lh, rect.width(), lh), Qt::AlignCenter,
            QStringLiteral("+ 添加新账户"));
        p.restore();
        return;
    }
    ChooserRow row;
    // Every row but the first has a divider.
    row.divider = index > 0;
    if (item.isNone) {
        row.icon = QStringLiteral("assets/icons/ic_asset_none.svg");
        row.picture = true;
        row.title = S::choose_asset_none();
        paintChooserRow(p, rect, row);
        return;
    }
    const Asset &a = *item.asset;
    row.icon = AssetIcons::pathOf(a.icon, a.type, a.stype);
    row.picture = true;
    row.title = a.name;
    row.trailing = moneyText(a);
    // The same callback that turns on multiple choice picks the mark: check marks follow
    // _selected, while a radio mark follows the id the caller passed in.
    if (_a.onMultipleSelected) {
        row.mark = ChooserRow::Mark::check;
        row.selected = _selected.contains(a);
    } else {
        row.mark = ChooserRow::Mark::radio;
        row.selected = a.assetId == _a.choosedAssetId;
    }
    paintChooserRow(p, rect, row);
}

void ChooseAssetSheetV2::paintItem(QPainter &p, const QRect &rect, int index) const
{
    paintAssetRow(p, rect, items().at(index), index);
}

QString ChooseAssetSheetV2::itemLabel(int index) const
{
    const ChooseAssetItem &item = items().at(index);
    if (item.isPlaceholder)
        return S::choose_asset_empty_tips();
    // Also catches a row without an account, so the dereference below has a value.
    if (item.isNone || !item.asset)
        return S::choose_asset_none();
    return moneyText(*item.asset) + QStringLiteral("，") + item.asset->name;
}

void ChooseAssetSheetV2::onItemTapped(int index)
{
    // Drops an index that no longer matches a row before items().at() is reached.
    if (index < 0 || index >= items().size())
        return;
    const ChooseAssetItem &item = items().at(index);
    if (item.isPlaceholder) {
        chooseAddType();
        return;
    }
    if (item.isNone) {
        // The empty value tells the caller that "No Account" was picked, which is a real choice
        // and not a cancelled one.
        if (_a.onSelect)
            _a.onSelect(std::nullopt);
        return;
    }
    if (item.asset)
        selectAsset(*item.asset);
}

void ChooseAssetSheetV2::selectAsset(const Asset &asset)
{
    if (!_a.onMultipleSelected) {
        if (_a.onSelect)
            _a.onSelect(asset);
        return;
    }
    // Toggles: with A and B selected, a tap on A leaves B, and another tap gives B, A. The list
    // therefore keeps the order of tapping.
    if (!_selected.removeOne(asset))
        _selected.append(asset);
    listView()->rowsChanged();
    // Called last because the caller may close the sheet from here; no member is used afterwards.
    _a.onMultipleSelected(_selected);
}

void ChooseAssetSheetV2::chooseAddType()
{
    QPointer<ChooseAssetSheetV2> self = this;
    ChooseAssetTypeSheetV2::show(this, [self](const AssetType &type, const std::optional<Bank> &bank) {
        // A missing type becomes 0 and is turned away with everything else outside 1 to 4, so no
        // form opens for it.
        const int t = type.type.value_or(0);
        if (!self || t < 1 || t > 4)
            return;
        // The account form takes it from here; "asset.submit" reloads the sheet.
        QVariantMap args { { QStringLiteral("assetType"), QVariant::fromValue(type) },
            { QStringLiteral("desktop"), Responsive::isDesktop(QSizeF(self->window()->size())) } };
        // The key is left out when no bank was picked, so the receiver has to allow for its
        // absence.
        if (bank)
            args.insert(QStringLiteral("bank"), QVariant::fromValue(*bank));
        NamedRoutes::push(Routes::kSubmitAssetCommonWidget, args, self);
    });
}
