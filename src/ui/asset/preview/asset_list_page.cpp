#include "ui/asset/preview/asset_list_page.h"

#include "asset/credit/grace_period.h"
#include "core/async/fire_and_forget.h"
#include "core/clock/clock.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_amount_visible.h"
#include "ui/asset/preview/asset_glyph_button.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/asset/preview/asset_list_model.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/asset/preview/debt_loan_entry_widget.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "utils/local_date.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = 52;
constexpr int kBarIcon = 22;

// Clicks on the list carry their position, so a header can tell its fold
// line from its extra lines.
class AssetListView : public QListView {
public:
    using QListView::QListView;
    std::function<void(const QModelIndex &, QPoint)> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QListView::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid() && onClick)
            onClick(index, e->position().toPoint() - visualRect(index).topLeft());
    }
};
} // namespace

AssetListPage::AssetListPage(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new AssetListPresenter(this))
    , _model(new AssetListModel(this))
{
    setObjectName(QStringLiteral("asset_list_page"));
    _model->setStat(&_assetStat);
    _model->setAmountVisible(AssetAmountVisible::instance().visible());

    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("asset_list_app_bar"));
    _eye = new AssetGlyphButton(
        AssetGlyphButton::Glyph::EyeOpen, 18, QStringLiteral("asset_title_eye"), S::hide_amount(), _bar);
    _eye->setOnTap([] { AssetAmountVisible::instance().toggle(); });
    _refresh = new AssetGlyphButton(AssetGlyphButton::Glyph::Refresh, kBarIcon,
        QStringLiteral("asset_refresh"), S::common_refresh(), _bar);
    _refresh->setOnTap([this] { doRefresh(true); });
    _add = new AssetGlyphButton(
        AssetGlyphButton::Glyph::Add, kBarIcon, QStringLiteral("asset_add"), S::asset_add(), _bar);
    _add->setOnTap([this] { onAdd(); });
    _more = new AssetGlyphButton(
        AssetGlyphButton::Glyph::More, kBarIcon, QStringLiteral("asset_more"), S::common_more(), _bar);
    _more->setOnTap([this] { showMore(); });

    auto *view = new AssetListView(this);
    view->setObjectName(QStringLiteral("asset_list"));
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setUniformItemSizes(false);
    view->setMouseTracking(false);
    view->setModel(_model);
    view->setItemDelegate(new AssetListDelegate(view));
    view->onClick = [this](const QModelIndex &index, QPoint pos) { onRowClicked(index, pos); };
    _list = view;

    _spinner = new ActivityIndicator(10, {}, this);

    connect(&AssetAmountVisible::instance(), &AssetAmountVisible::changed, this, [this](bool shown) {
        _model->setAmountVisible(shown);
        rebuildRows();
        update();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] {
        update();
        _list->viewport()->update();
    });
    connect(&SessionContext::instance(), &SessionContext::switchesChanged, this, [this] { rebuildRows(); });

    initState();
    rebuildRows();
    if (autoLoad)
        QTimer::singleShot(0, this, [this] { doRefresh(true); });
}

AssetListPage::~AssetListPage()
{
    dispose();
}

EventMap AssetListPage::initEventBus()
{
    auto local = [this](const QVariant &) { doRefresh(false); };
    auto force = [this](const QVariant &) { doRefresh(true); };
    return {
        { QStringLiteral("asset.submit"), local },
        { QStringLiteral("asset.refresh_local"), local },
        { QStringLiteral("asset.refresh_force"), force },
        { QStringLiteral("account.change"), force },
        { QStringLiteral("install_refresh_loc"), local },
        { QStringLiteral("asset.group_changed"), local },
    };
}

void AssetListPage::doRefresh(bool force)
{
    fireAndForget(refreshTask(force), "asset list refresh");
}

QCoro::Task<> AssetListPage::refreshTask(bool force)
{
    QPointer<AssetListPage> self = this;
    if (!SessionContext::instance().signedIn()) {
        _loading = false;
        updateList({});
        co_return;
    }
    if (!force || _assetStat.assetList.empty()) {
        co_await refreshLocal();
        if (!self || !force)
            co_return;
    }
    auto fetched = co_await _presenter->fetchServer();
    if (!self || !fetched)
        co_return; // a failed list keeps what the page shows
    _groups = fetched.value().groups;
    updateList(std::move(fetched.value()));
}

QCoro::Task<> AssetListPage::refreshLocal()
{
    QPointer<AssetListPage> self = this;
    auto data = co_await _presenter->loadLocal();
    if (!self)
        co_return;
    _loading = false;
    if (data) {
        _groups = data.value().groups;
        updateList(std::move(data.value()));
    } else {
        rebuildRows();
    }
    co_await loadGraceEntry();
}

QCoro::Task<> AssetListPage::loadGraceEntry()
{
    QPointer<AssetListPage> self = this;
    std::optional<GraceEntryLine> line;
    if (UserApiConfigs::isGracePeriodEnabled()) {
        auto list = co_await tableResult(AssetDao().loadGracePeriodList(GracePeriod::rules()));
        if (!self)
            co_return;
        if (list && !list.value().empty()) {
            GraceEntryLine entry { QString(), QStringLiteral("--") };
            for (const GracePeriodItem &item : list.value()) {
                if (!item.remindOn)
                    continue;
                entry.cardName = item.asset.name;
                entry.daysText = QString::number(item.currentGracePeriod) + S::common_money_space()
                    + S::register_day_suffix();
                break;
            }
            line = entry;
        }
    }
    setGraceEntry(line);
}

void AssetListPage::setGraceEntry(std::optional<GraceEntryLine> line)
{
    _model->setGraceEntry(std::move(line));
    rebuildRows();
}

void AssetListPage::updateList(AssetListData data)
{
    _groups = data.groups;
    _assetStat.setAssetList(std::move(data.accounts), Asset::statusNormal, true, true,
        { .customGroups = _groups, .priceMap = data.rates });
    const QDate today = fromSeconds(nowSeconds()).date();
    _balanceSheet = BalanceSheet::newSheetFromAssetStat(_assetStat, today.year(), today.month());
    _loading = false;
    rebuildRows();
}

void AssetListPage::rebuildRows()
{
    _model->rebuild();
    auto *header = new AssetTopHeaderWidget(&_assetStat, _list->viewport());
    QPointer<AssetListPage> self = this;
    header->onCurrencyDetail = [self] {
        if (self)
            self->openPage(QStringLiteral("CurrencySetDetailSheet"));
    };
    _list->setIndexWidget(_model->index(0), header);
    auto *debt = new DebtLoanEntryWidget(&_assetStat, _list->viewport());
    debt->onChanged = [self] {
        if (self)
            QTimer::singleShot(0, self, [self] { self->rebuildRows(); });
    };
    debt->onOpenHome = [self](int stype) {
        if (self)
            self->openPage(QStringLiteral("DebtLoanHomePage"),
                { { QStringLiteral("stype"), stype }, { QStringLiteral("status"), 0 } });
    };
    _list->setIndexWidget(_model->index(1), debt);
    _list->doItemsLayout();
    const bool shown = AssetAmountVisible::instance().visible();
    _eye->setGlyph(shown ? AssetGlyphButton::Glyph::EyeOpen : AssetGlyphButton::Glyph::EyeClosed);
    _eye->setToolTip(shown ? S::hide_amount() : S::show_amount());
    _eye->setSemanticsLabel(shown ? S::hide_amount() : S::show_amount());
    const bool signedIn = SessionContext::instance().signedIn();
    _refresh->setVisible(signedIn);
    _more->setVisible(signedIn);
    _list->setVisible(!_loading);
    _spinner->setVisible(_loading);
    layoutBar();
}

void AssetListPage::onRowClicked(const QModelIndex &index, QPoint pos)
{
    const AssetListRow &row = _model->rowAt(index.row());
    const AssetRowStyle s = assetRowStyle(currentTheme());
    if (row.kind == AssetListRow::GroupHeader) {
        const int foldLineBottom = s.headerGap + s.headerHeight;
        if (pos.y() <= foldLineBottom) {
            _assetStat.toggleGroupVisible(row.itemIndex);
            rebuildRows();
            return;
        }
        const int boxTop = foldLineBottom + 1 + s.extraInset;
        const int line = (pos.y() - boxTop) / s.extraLineHeight;
        if (row.grace && line == 0)
            openPage(QStringLiteral("GracePeriodListPage"));
        else if (!row.installmentText.isEmpty() && line == (row.grace ? 1 : 0))
            openPage(QStringLiteral("RepeatTaskTabPage"), { { QStringLiteral("tab"), 0 } });
        return;
    }
    if (row.kind == AssetListRow::Account)
        openPage(
            QStringLiteral("AssetDetailPage"), { { QStringLiteral("id"), QString::number(row.assetId) } });
}

void AssetListPage::openPage(const QString &page, QVariantMap params)
{
    // Pages open by route name; the ones this build lacks say so.
    auto actions = std::make_shared<AppGotoActions>();
    fireAndForget(
        [](std::shared_ptr<AppGotoActions> a, GotoTarget t) -> QCoro::Task<> {
            co_await a->openPage(std::move(t));
        }(actions, GotoTarget { page, std::move(params) }),
        "asset list page");
}

void AssetListPage::onAdd()
{
    if (!SessionContext::instance().signedIn()) {
        toast(S::login_check_not());
        return;
    }
    openPage(QStringLiteral("ChooseAssetTypeSheetV2"));
}

void AssetListPage::showMore()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    DVDialogV2Options o;
    o.title = S::common_more();
    o.content = content;
    o.confirmText = S::common_cancel();
    o.dismissible = true;
    auto *dialog = new DVDialogV2(o);
    QPointer<AssetListPage> self = this;
    QPointer<DVDialogV2> box = dialog;
    auto option = [&](const QString &id, const QString &text, std::function<void()> action) {
        DVButtonV2Options b;
        b.type = DVButtonV2Type::secondary;
        b.text = text;
        b.semanticsIdentifier = id;
        b.onPressed = [box, action] {
            if (box)
                if (Navigator *nav = Navigator::of(box))
                    nav->pop();
            action();
        };
        column->addWidget(new DVButtonV2(b));
    };
    option(QStringLiteral("asset_more_group"), S::asset_group_manage_short(), [self] {
        if (self)
            self->openPage(QStringLiteral("AssetGroupPage"));
    });
    option(QStringLiteral("asset_more_hidden"), S::asset_title_hide(), [self] {
        if (self)
            self->openPage(QStringLiteral("HideAssetListPage"));
    });
    const bool open = DebtLoanEntryWidget::isEntryOpen();
    option(QStringLiteral("asset_more_debtloan"), open ? S::debtloan_disabled() : S::debtloan_enabled(),
        [self, open] {
            DebtLoanEntryWidget::setEntryOpen(!open);
            if (self)
                self->rebuildRows();
        });
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("asset_more_dialog"));
        }(this, dialog),
        "asset list more dialog");
}

void AssetListPage::layoutBar()
{
    const int barH = _wide ? kBarHeight : 0;
    _bar->setVisible(_wide);
    _bar->setGeometry(0, 0, width(), barH);
    _list->setGeometry(0, barH + (_wide ? 1 : 0), width(), height() - barH - (_wide ? 1 : 0));
    _spinner->adjustSize();
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    if (!_wide)
        return;
    const QFontMetrics fm(currentTheme().font(TextRole::AppBarTitle));
    const int titleW = fm.horizontalAdvance(S::asset_title());
    const int total = titleW + 6 + _eye->width();
    const int x = (width() - total) / 2;
    _eye->move(x + titleW + 6, (kBarHeight - _eye->height()) / 2);
    int right = width() - 16;
    for (AssetGlyphButton *b : { _more, _add, _refresh }) {
        if (b->isHidden())
            continue;
        right -= b->width();
        b->move(right, (kBarHeight - b->height()) / 2);
        right -= 16;
    }
}

void AssetListPage::resizeEvent(QResizeEvent *)
{
    _wide = !Responsive::isMobile(QSizeF(size()));
    layoutBar();
    // The two cards are index widgets: they follow the new width at once.
    _list->doItemsLayout();
}

void AssetListPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    p.fillRect(rect(), pageBgColorV2(theme));
    if (!_wide)
        return;
    const QRect bar(0, 0, width(), kBarHeight);
    p.fillRect(bar, theme.color(ColorRole::AppBarBackground));
    p.fillRect(QRectF(0, kBarHeight, width(), 0.5), theme.color(ColorRole::Divider));
    const TextStyle &title = theme.text(TextRole::AppBarTitle);
    p.setFont(title.font());
    p.setPen(theme.color(ColorRole::AppBarForeground));
    const int titleW = QFontMetrics(title.font()).horizontalAdvance(S::asset_title());
    const int x = (width() - titleW - 6 - _eye->width()) / 2;
    p.drawText(QRect(x, 0, titleW + 2, kBarHeight), Qt::AlignLeft | Qt::AlignVCenter, S::asset_title());
}
