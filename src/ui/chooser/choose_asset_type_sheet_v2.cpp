#include "ui/chooser/choose_asset_type_sheet_v2.h"

#include "core/chooser/book_selection.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/chooser/choose_bank_sheet_v2.h"
#include "ui/chooser/chooser_row_painter.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int kGroupTitle = 36;
constexpr int kTile = 72;
constexpr int kTileIcon = 32;
constexpr int kPadding = 12;
constexpr int kInstallmentRow = 56;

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

ChooseAssetTypeSheetV2::ChooseAssetTypeSheetV2(
    OnSelect onSelect, bool withInstallment, std::optional<AssetTypeSheetItems> preset, QWidget *parent)
    : AbsListSheetWidget<std::optional<AssetTypeGroup>>(baseOptions(), std::move(preset), parent)
    , _onSelect(std::move(onSelect))
    , _withInstallment(withInstallment)
{
    _viewport = listView()->viewport();
    _viewport->installEventFilter(this);
    if (auto *title = dynamic_cast<SheetTitleWidget *>(titleView()))
        title->setTitle(titleText());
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

void ChooseAssetTypeSheetV2::onGetData(std::optional<QList<std::optional<AssetTypeGroup>>> list)
{
    AbsListSheetWidget<std::optional<AssetTypeGroup>>::onGetData(std::move(list));
    if (auto *title = dynamic_cast<SheetTitleWidget *>(titleView()))
        title->setTitle(titleText());
}

QCoro::Task<std::optional<QList<std::optional<AssetTypeGroup>>>> ChooseAssetTypeSheetV2::loadFromDB()
{
    co_return co_await AssetTypeListLoader::loadFromDB();
}

QCoro::Task<bool> ChooseAssetTypeSheetV2::needRefresh(std::optional<QList<std::optional<AssetTypeGroup>>>)
{
    co_return AssetTypeListLoader::needRefresh(itemCount());
}

QCoro::Task<std::optional<QList<std::optional<AssetTypeGroup>>>> ChooseAssetTypeSheetV2::loadFromAPI()
{
    co_return co_await AssetTypeListLoader::loadFromAPI();
}

int ChooseAssetTypeSheetV2::columns(int width) const
{
    return std::max(1, (width - 2 * kPadding) / kTile);
}

int ChooseAssetTypeSheetV2::itemHeight(int index, int width) const
{
    const std::optional<AssetTypeGroup> &g = items().at(index);
    if (!g)
        return _withInstallment ? kInstallmentRow : 0;
    const int n = g->types ? int(g->types->size()) : 0;
    const int rows = (n + columns(width) - 1) / columns(width);
    return kGroupTitle + rows * kTile + kPadding;
}

QRect ChooseAssetTypeSheetV2::typeRect(int index, int t, int width) const
{
    (void)index;
    const int c = columns(width);
    return { kPadding + (t % c) * kTile, kGroupTitle + (t / c) * kTile, kTile, kTile };
}

void ChooseAssetTypeSheetV2::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const AppTheme &theme = currentTheme();
    const std::optional<AssetTypeGroup> &g = items().at(index);
    if (!g) {
        if (!_withInstallment)
            return;
        ChooserRow row;
        row.icon = QStringLiteral("assets/nav/add_fenqi.svg");
        row.title = S::installment_submit_title();
        row.trailing = QStringLiteral("›");
        row.divider = false;
        paintChooserRow(p, rect, row);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    TextStyle title = theme.text(TextRole::BodyMedium);
    title.weight = 700;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRect(rect.left() + kPadding, rect.top(), rect.width() - 2 * kPadding, kGroupTitle),
        Qt::AlignLeft | Qt::AlignVCenter, g->title);
    const TextStyle &small = theme.text(TextRole::BodySmall);
    const QList<AssetType> types = g->types.value_or(QList<AssetType>());
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    for (int t = 0; t < types.size(); ++t) {
        const QRect tile = typeRect(index, t, rect.width()).translated(rect.topLeft());
        const QRectF icon(tile.center().x() - kTileIcon / 2.0, tile.top() + 8, kTileIcon, kTileIcon);
        const QImage img = IconPixmapCache::instance().icon(
            types[t].icon.value_or(QString()), (icon.size() * dpr).toSize());
        if (!img.isNull())
            p.drawImage(icon, img);
        p.setFont(small.font());
        p.setPen(small.color);
        const QString name = types[t].name.value_or(AssetType::getTypeName(types[t].type));
        p.drawText(
            QRect(tile.left(), int(icon.bottom()) + 4, tile.width(), QFontMetrics(small.font()).height()),
            Qt::AlignCenter, QFontMetrics(small.font()).elidedText(name, Qt::ElideRight, tile.width()));
    }
    p.restore();
}

QString ChooseAssetTypeSheetV2::itemLabel(int index) const
{
    const std::optional<AssetTypeGroup> &g = items().at(index);
    return g ? g->title : S::installment_submit_title();
}

bool ChooseAssetTypeSheetV2::eventFilter(QObject *watched, QEvent *e)
{
    if (_viewport && watched == _viewport && e->type() == QEvent::MouseButtonPress)
        _lastPress = static_cast<QMouseEvent *>(e)->position().toPoint();
    return AbsListSheetWidget<std::optional<AssetTypeGroup>>::eventFilter(watched, e);
}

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
    ChooseBankSheetV2::show(
        this,
        [self, type](const Bank &bank) {
            if (self && self->_onSelect)
                self->_onSelect(type, bank);
        },
        *bankType);
}

void ChooseAssetTypeSheetV2::onItemTapped(int index)
{
    if (index < 0 || index >= items().size())
        return;
    const std::optional<AssetTypeGroup> &g = items().at(index);
    if (!g) {
        if (_withInstallment) {
            // The instalment set-up opens over the sheet, which stays.
            GotoTarget target;
            target.page = QStringLiteral("InstallmentSubmitPage");
            fireAndForget(
                AppGotoActions(Navigator::of(this)).openPage(target), "ChooseAssetTypeSheetV2.installment");
        }
        return;
    }
    const QModelIndex mi = listView()->listModel()->index(index);
    const QRect row = listView()->visualRect(mi);
    const QPoint at = _lastPress - row.topLeft();
    const QList<AssetType> types = g->types.value_or(QList<AssetType>());
    for (int t = 0; t < types.size(); ++t)
        if (typeRect(index, t, row.width()).contains(at)) {
            chooseType(types[t]);
            return;
        }
}

void ChooseAssetTypeSheetV2::show(QWidget *context, OnSelect onSelect, bool withInstallment)
{
    auto sheet = std::make_shared<QPointer<ChooseAssetTypeSheetV2>>();
    std::function<QWidget *()> builder = [sheet, onSelect, withInstallment]() -> QWidget * {
        auto *w = new ChooseAssetTypeSheetV2(
            [sheet, onSelect](const AssetType &type, const std::optional<Bank> &bank) {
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
    options.routeName = QStringLiteral("ChooseAssetTypeSheetV2");
    fireAndForget(showSheetV2(context, std::move(builder), std::move(options)).then([](const QVariant &) {}),
        "ChooseAssetTypeSheetV2.show");
}
