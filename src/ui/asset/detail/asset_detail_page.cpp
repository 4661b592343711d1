#include "ui/asset/detail/asset_detail_page.h"

#include "bean/billlist/range_bill_list_credit.h"
#include "bean/billlist/range_bill_list_debt.h"
#include "bean/billlist/range_bill_list_month.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/config/user_api_configs.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/detail/asset_detail_rules.h"
#include "ui/asset/detail/bill_group_in_out_widget.h"
#include "ui/asset/detail/shared_limit_asset_list_sheet.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/scroll_keys.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dv_header_item_widget.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/pillbar/asset_info_sheet_v2.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kDetailSide = 12;
constexpr double kDetailCorner = 8;
constexpr int kDetailLoadingRow = 48;
// The bottom inset (none on the desktop) plus the floating bar's room.
constexpr int kDetailBottomSpacer = 104;

// The card behind the header's lines.
class AssetDetailHeaderCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::Card));
        p.drawRoundedRect(rect(), kDetailCorner, kDetailCorner);
    }
};

// A thin line between the header's parts.
class AssetDetailLine : public QWidget {
public:
    explicit AssetDetailLine(bool vertical, QWidget *parent = nullptr)
        : QWidget(parent)
        , _vertical(vertical)
    {
        if (vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor c = currentTheme().color(ColorRole::Divider);
        if (_vertical)
            p.fillRect(QRect(0, height() / 4, 1, height() / 2), c);
        else
            p.fillRect(rect(), c);
    }

private:
    bool _vertical;
};

// The instalment chip: underlined text on a rounded tint; a tap opens the plans.
class AssetDetailInstallChip : public DVTappable {
public:
    explicit AssetDetailInstallChip(QWidget *parent = nullptr)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("asset_detail_installment"));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        QFont f = currentTheme().font(TextRole::BodySmall);
        return { QFontMetrics(f).horizontalAdvance(text()) + 16, QFontMetrics(f).height() + 8 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        QColor tint = theme.color(ColorRole::Secondary);
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        QFont f = theme.font(TextRole::BodySmall);
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(theme.color(ColorRole::Secondary));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

std::unique_ptr<BillListCore> billListFor(const Asset &a)
{
    if (a.type == Asset::typeDebtLoan)
        return std::make_unique<RangeBillListDebt>(a);
    std::unique_ptr<BillListCore> list;
    const int day = a.creditInfo ? a.creditInfo->statedate : -1;
    if (a.type == Asset::typeCredit && day >= 1 && !(a.isHuaBei() && day == 1))
        list = std::make_unique<RangeBillListCredit>(a);
    else
        list = std::make_unique<RangeBillListMonth>(a);
    list->setCollapseParam();
    return list;
}

std::optional<Bill> assetDetailBillOf(const QVariant &v)
{
    if (!v.isValid() || !v.canConvert<Bill>())
        return std::nullopt;
    return v.value<Bill>();
}

bool listHolds(const BillListCore &list, qint64 id)
{
    for (const Bill &b : list.bills())
        if (b.id == id)
            return true;
    return false;
}
} // namespace

AssetDetailHeader AssetDetailHeader::of(const Asset &a, bool amountVisible)
{
    AssetDetailHeader h;
    double money = a.getMoneyWithInstalment();
    if (std::fabs(money) < 0.01)
        money = 0;
    h.caption = S::yue();
    if (a.type == Asset::typeCredit) {
        h.caption = money == 0 ? S::asset_credit_no_debt()
            : money > 0        ? S::asset_credit_over()
                               : S::account_credit_debt();
        h.captionSecondary = money > 0;
    }
    const QString sign = CurrencyHelper::getAssetSign(&a);
    h.amount = amountVisible ? formatMoney(a.type == Asset::typeDebtLoan ? std::fabs(money) : money, -1, sign)
                             : QStringLiteral("******");
    if (a.getInstallMoney() > 0)
        h.installment = S::asset_detail_has_installment_prefix() + formatMoney(a.getInstallMoney(), -1, sign)
            + S::asset_detail_has_installment_suffix();
    if (a.type != Asset::typeCredit)
        return h;
    const CreditInfo credit = a.creditInfo.value_or(CreditInfo());
    h.sharedLimit = credit.shareAsset || credit.shareMoney;
    std::optional<double> limit = credit.limit;
    if (credit.shareAsset && credit.shareAsset->creditInfo)
        limit = credit.shareAsset->creditInfo->limit;
    const bool limitSet = limit && *limit >= 0;
    const int limitShares = limitSet && *limit > 100 ? 3 : 2;
    h.cells << Cell { h.sharedLimit ? S::account_credit_limit_shared() : S::account_credit_limit_short(),
        limitSet ? formatMoney(*limit) : S::common_not_set(), limitSet, limitShares };
    h.cells << Cell { S::credit_available(),
        limitSet ? formatMoney(std::max(0.0, a.getAvailable())) : S::common_not_set(), limitSet,
        limitShares };
    const bool dayOk = credit.statedate >= 1;
    h.cells << Cell { S::account_state_date_short(),
        dayOk ? QStringLiteral("%1").arg(credit.statedate, 2, 10, QLatin1Char('0')) : S::common_not_set(),
        dayOk, 2 };
    const auto next = CreditInfo::getNextPayDate(&credit);
    h.cells << Cell { S::account_pay_date_short(),
        next ? DateTimeExtension::formattedMonthDate(*next) : S::common_not_set(), credit.paydate.has_value(),
        2 };
    return h;
}

QString AssetDetailEntryButton2::iconPath(Icon icon)
{
    switch (icon) {
    case Icon::trend:
        return QStringLiteral("assets/icons/line_chart.svg");
    case Icon::stat:
        return QStringLiteral("assets/icons/ic_data_usage.svg");
    case Icon::edit:
        return QStringLiteral("assets/icons/ic_edit.svg");
    }
    return {};
}

AssetDetailEntryButton2::AssetDetailEntryButton2(
    const QString &label, Icon icon, std::function<void()> onPressed, Shape shape, QWidget *parent)
    : DVTappable(parent)
    , _label(label)
    , _icon(icon)
    , _shape(shape)
{
    setText(label);
    setOnTap(std::move(onPressed));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize AssetDetailEntryButton2::sizeHint() const
{
    const QFontMetrics fm(currentTheme().font(TextRole::BodyMedium));
    return { std::max(46, fm.horizontalAdvance(_label) + 18 + 6 + 16), std::max(46, fm.height() + 24) };
}

void AssetDetailEntryButton2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    if (isDown() || underMouse()) {
        const double r = kDetailCorner;
        const CornerRadii radii { 0, 0, _shape == Shape::first || _shape == Shape::only ? r : 0,
            _shape == Shape::last || _shape == Shape::only ? r : 0 };
        QColor press = theme.color(ColorRole::OnSurface);
        press.setAlphaF(isDown() ? 0.08 : 0.04);
        p.fillPath(roundedPath(QRectF(rect()), radii), press);
    }
    const QColor fg = theme.color(ColorRole::OnSurface);
    const QFont font = theme.font(TextRole::BodyMedium);
    const QFontMetrics fm(font);
    const int total = 18 + 6 + fm.horizontalAdvance(_label);
    const QRectF icon((width() - total) / 2.0, (height() - 18) / 2.0, 18, 18);
    const qreal dpr = devicePixelRatioF();
    const QImage img = IconPixmapCache::instance().icon(iconPath(_icon), (icon.size() * dpr).toSize(), fg);
    if (!img.isNull())
        p.drawImage(icon, img);
    p.setFont(font);
    p.setPen(fg);
    p.drawText(QRectF(icon.right() + 6, 0, fm.horizontalAdvance(_label) + 2, height()),
        Qt::AlignLeft | Qt::AlignVCenter, _label);
}

AbsAssetDetailPage::AbsAssetDetailPage(Asset asset, QWidget *parent)
    : QWidget(parent)
    , _asset(std::move(asset))
{
    setObjectName(QStringLiteral("asset_detail_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer self = this;

    _header = new AssetDetailHeaderCard(this);
    _header->setObjectName(QStringLiteral("asset_detail_header"));
    auto *hcol = new QVBoxLayout(_header);
    hcol->setContentsMargins(0, 0, 0, 0);
    hcol->setSpacing(0);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(OptionRowStyles::kOptionItemPadding);
    top->setSpacing(4);
    _caption = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    _caption->setObjectName(QStringLiteral("asset_detail_caption"));
    _amount = themedLabel(
        QString(), textStyleOf(TextRole::HeadlineSmall, 26, 700), textRoleColor(TextRole::BodyLarge));
    _amount->setObjectName(QStringLiteral("asset_detail_amount"));
    _captionOver
        = themedLabel(QString(), textStyleOf(TextRole::BodySmall, 12), roleColor(ColorRole::Secondary));
    _captionOver->setObjectName(QStringLiteral("asset_detail_caption_over"));
    top->addWidget(_caption);
    top->addWidget(_captionOver);
    top->addWidget(_amount);
    auto *chip = new AssetDetailInstallChip(_header);
    chip->setOnTap([self] {
        if (self)
            NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 0 } }, self);
    });
    _installChip = chip;
    top->addWidget(chip, 0, Qt::AlignLeft);
    _cells = new QWidget(_header);
    _cells->setObjectName(QStringLiteral("asset_detail_cells"));
    _cellsRow = new QHBoxLayout(_cells);
    _cellsRow->setContentsMargins(0, 8, 0, 0);
    _cellsRow->setSpacing(0);
    top->addWidget(_cells);
    hcol->addLayout(top);
    hcol->addWidget(new AssetDetailLine(false, _header));
    _entries = new QWidget(_header);
    _entries->setObjectName(QStringLiteral("asset_detail_entries"));
    _entriesRow = new QHBoxLayout(_entries);
    _entriesRow->setContentsMargins(0, 0, 0, 0);
    _entriesRow->setSpacing(0);
    hcol->addWidget(_entries);
    // The header card is the list's first entry and the loading row its
    // second: both sit in the room the delegate leaves above the first row
    // and scroll with the rows.
    _headerBox = new QWidget(this);
    auto *hb = new QVBoxLayout(_headerBox);
    hb->setContentsMargins(0, kDetailSide, 0, 0);
    hb->setSpacing(0);
    hb->addWidget(_header);
    _loadingRow = new QWidget(_headerBox);
    _loadingRow->setObjectName(QStringLiteral("asset_detail_loading"));
    _loadingRow->setFixedHeight(kDetailLoadingRow);
    auto *lr = new QHBoxLayout(_loadingRow);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(new ActivityIndicator(10, QColor(), _loadingRow), 0, Qt::AlignCenter);
    _loadingRow->hide();
    hb->addWidget(_loadingRow);

    _model = new BillListModel(billListFor(_asset), this);
    BillItemOptions rowOptions;
    rowOptions.forAsset = true;
    rowOptions.fullDate = _asset.type == Asset::typeDebtLoan || _asset.type == 6;
    _model->setRowOptions(rowOptions);
    _proxy = new BillBatchRowsProxy(this);
    _proxy->setSourceModel(_model);
    _list = new QListView(this);
    ScrollKeys::install(_list);
    _list->setObjectName(QStringLiteral("asset_detail_bills"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setUniformItemSizes(false);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    _delegate = new AssetDetailListDelegate(_model, _list);
    _list->setItemDelegate(_delegate);
    _list->setModel(_proxy);
    _headerBox->setParent(_list->viewport());
    _headerBox->installEventFilter(this);
    const auto place = [this] { placeHeader(); };
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(_proxy, &QAbstractItemModel::modelReset, this, place, Qt::QueuedConnection);
    connect(_proxy, &QAbstractItemModel::layoutChanged, this, place, Qt::QueuedConnection);
    connect(_proxy, &QAbstractItemModel::rowsInserted, this, place, Qt::QueuedConnection);
    connect(_proxy, &QAbstractItemModel::rowsRemoved, this, place, Qt::QueuedConnection);
    // Last comes room for the floating bar (and the bottom inset), so it
    // never hides a bill.
    _delegate->setTrailingSpace(kDetailBottomSpacer);
    auto *listBox = new QWidget(this);
    auto *lb = new QVBoxLayout(listBox);
    lb->setContentsMargins(kDetailSide, 0, kDetailSide, 0);
    lb->addWidget(_list);

    DVAppBarOptions bar;
    _titleLabel = themedLabel(
        _asset.name, DVAppBar::titleStyle(currentTheme()), textRoleColor(TextRole::AppBarTitle));
    bar.titleWidget = _titleLabel;
    SimpleBarActionOptions more;
    more.title = S::common_setting();
    more.semanticsIdentifier = QStringLiteral("asset_detail_setting");
    bar.actions << DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->openSettings();
        },
        more);
    // A tap on the bar brings the list back to its top.
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    _appBar = DVAppBar::build(bar, this);
    col->addWidget(_appBar);
    col->addWidget(listBox, 1);
    _hook = new BillBatchListHook(_list);
    // The bottom bar makes way while selecting, so the panel takes the very bottom.
    _hook->setPanelOptions(true, 0);
    _list->viewport()->installEventFilter(this);
    connect(_list, &QListView::clicked, this, &AbsAssetDetailPage::onRowClicked);

    // The floating bar sits over the list at its bottom edge.
    _listBox = listBox;
    _bottom = new QWidget(listBox);
    _bottom->setObjectName(QStringLiteral("asset_detail_bottom"));
    auto *bl = new QVBoxLayout(_bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    listBox->installEventFilter(this);
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] {
        _list->viewport()->update();
        rebuildBottom();
    });
    connect(
        &ThemeState::instance(), &ThemeState::themeChanged, this, [this] { _list->viewport()->update(); });

    rebuildHeader();
    placeHeader();
    rebuildBottom();
    initState();
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->doRefresh(), "asset detail refresh");
    });
}

AbsAssetDetailPage::~AbsAssetDetailPage() = default;

QString AbsAssetDetailPage::getPayDate() const
{
    const CreditInfo credit = _asset.creditInfo.value_or(CreditInfo());
    const auto next = CreditInfo::getNextPayDate(&credit);
    return next ? DateTimeExtension::formattedMonthDate(*next) : S::common_not_set();
}

void AbsAssetDetailPage::rebuildHeader()
{
    const AssetDetailHeader h = AssetDetailHeader::of(_asset);
    _titleLabel->setText(_asset.name);
    _caption->setText(h.caption);
    _caption->setVisible(!h.captionSecondary);
    _captionOver->setText(h.caption);
    _captionOver->setVisible(h.captionSecondary);
    _amount->setText(h.amount);
    _installChip->setVisible(!h.installment.isEmpty());
    static_cast<DVTappable *>(_installChip)->setText(h.installment);
    static_cast<DVTappable *>(_installChip)->setSemanticsLabel(h.installment);
    _installChip->updateGeometry();

    while (QLayoutItem *item = _cellsRow->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    QPointer self = this;
    for (int i = 0; i < h.cells.size(); ++i) {
        const AssetDetailHeader::Cell &c = h.cells.at(i);
        const TextStyle style
            = c.bold ? currentTheme().text(TextRole::BodyLarge) : currentTheme().text(TextRole::BodySmall);
        TextStyle value = style;
        if (c.bold) {
            value.size = 16;
            value.weight = 700;
        }
        auto *cell = new HeaderItemWidget(c.caption, c.value, value, std::nullopt, _cells);
        cell->setObjectName(QStringLiteral("asset_detail_cell_%1").arg(i));
        if (i == 0 && h.sharedLimit) {
            // The limit cell lists the cards sharing the limit.
            auto *tap = new DVTappable(_cells);
            tap->setSemantics(QStringLiteral("asset_detail_shared_limit"), c.caption);
            tap->setOnTap([self] {
                if (self)
                    SharedLimitAssetListSheet::show(self, self->_asset);
            });
            auto *tl = new QVBoxLayout(tap);
            tl->setContentsMargins(0, 0, 0, 0);
            tl->addWidget(cell);
            _cellsRow->addWidget(tap, c.shares);
        } else {
            _cellsRow->addWidget(cell, c.shares);
        }
    }
    _cells->setVisible(!h.cells.isEmpty());

    while (QLayoutItem *item = _entriesRow->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    struct Entry {
        QString label;
        AssetDetailEntryButton2::Icon icon;
        QString id;
        std::function<void()> run;
    };
    QList<Entry> entries;
    if (UserApiConfigs::isAssetRecordOpened())
        entries << Entry { S::asset_line_title_short(), AssetDetailEntryButton2::Icon::trend,
            QStringLiteral("asset_detail_trend"), [self] {
                if (self)
                    NamedRoutes::push(Routes::kAssetLine,
                        { { QStringLiteral("asset"), QVariant::fromValue(self->_asset) },
                            { QStringLiteral("id"), QString::number(self->getAssetId()) } },
                        self);
            } };
    entries << Entry { S::stat_title(), AssetDetailEntryButton2::Icon::stat,
        QStringLiteral("asset_detail_stat"), [self] {
            if (self)
                NamedRoutes::push(Routes::kSingleStat,
                    { { QStringLiteral("asset"), QVariant::fromValue(self->_asset) },
                        { QStringLiteral("assetId"), self->getAssetId() } },
                    self);
        } };
    entries << Entry { S::common_edit(), AssetDetailEntryButton2::Icon::edit,
        QStringLiteral("asset_detail_edit"), [self] {
            if (self)
                AssetHelper::gotoEdit(self, self->_asset);
        } };
    for (int i = 0; i < entries.size(); ++i) {
        using Shape = AssetDetailEntryButton2::Shape;
        const Shape shape = entries.size() == 1 ? Shape::only
            : i == 0                            ? Shape::first
            : i == entries.size() - 1           ? Shape::last
                                                : Shape::middle;
        if (i > 0)
            _entriesRow->addWidget(new AssetDetailLine(true, _entries));
        auto *button
            = new AssetDetailEntryButton2(entries[i].label, entries[i].icon, entries[i].run, shape, _entries);
        button->setSemantics(entries[i].id, entries[i].label);
        _entriesRow->addWidget(button, 1);
    }
}

void AbsAssetDetailPage::rebuildBottom()
{
    auto *layout = static_cast<QVBoxLayout *>(_bottom->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // The shared multi-select takes the bar's place; its operations are the
    // batch panel's.
    if (billBatchProvider().state().isSelectionMode()) {
        _bottom->hide();
        return;
    }
    QPointer self = this;
    const bool credit = _asset.type == Asset::typeCredit;
    FloatingPillActionItemV2::Options add;
    add.label = S::add_new_bill();
    add.semanticsIdentifier = QStringLiteral("asset_detail_add_bill");
    add.onTap = [self] {
        if (self)
            NamedRoutes::push(
                Routes::kSubmitBill, { { QStringLiteral("initAssetId"), self->getAssetId() } }, self);
    };
    FloatingPillActionItemV2::Options second;
    second.label = credit ? S::tranfser_credit_simple() : S::transfer();
    second.highlighted = true;
    second.semanticsIdentifier = QStringLiteral("asset_detail_transfer");
    second.onTap = [self, credit] {
        if (!self)
            return;
        QVariantMap args { { QStringLiteral("initType"), 2 } };
        args.insert(
            credit ? QStringLiteral("transferInAssetId") : QStringLiteral("initAssetId"), self->getAssetId());
        NamedRoutes::push(Routes::kSubmitBill, args, self);
    };
    auto *barWidget = new FloatingPillActionBarV2(
        { new FloatingPillActionItemV2(std::move(add)), new FloatingPillActionItemV2(std::move(second)) },
        QMargins(16, 8, 16, 16), _bottom);
    layout->addWidget(barWidget);
    _bottom->show();
    placeBottom();
}

void AbsAssetDetailPage::placeBottom()
{
    if (!_listBox || !_bottom)
        return;
    const int h = _bottom->sizeHint().height();
    _bottom->setGeometry(0, _listBox->height() - h, _listBox->width(), h);
    _bottom->raise();
}

void AbsAssetDetailPage::setLoading(bool loading)
{
    _loading = loading;
    _loadingRow->setVisible(loading);
    // The first row moves at once, not when the layout comes round to it.
    _headerBox->layout()->activate();
    placeHeader();
}

QCoro::Task<> AbsAssetDetailPage::doRefresh()
{
    QPointer self = this;
    setLoading(true);
    // However the page was opened, it shows the record as the list has it.
    co_await refreshRecord();
    if (!self)
        co_return;
    const Result<QList<Bill>> bills = co_await LocalRecords::billsOfAccount(_asset.assetId);
    if (!self)
        co_return;
    // A table failure (logged) keeps the rows shown.
    if (bills)
        _model->refresh(bills.value());
    setLoading(false);
}

void AbsAssetDetailPage::reload()
{
    fireAndForget(doRefresh(), "asset detail reload");
}

EventMap AbsAssetDetailPage::initEventBus()
{
    QPointer self = this;
    auto asset = [self](const QVariant &v) {
        if (self)
            self->onAssetChanged(v);
    };
    return { { QStringLiteral("asset.submit"), asset },
        { QStringLiteral("asset.detail_change_single"), asset },
        { QStringLiteral("bill.on_sync_success"),
            [self](const QVariant &) {
                if (self)
                    self->reload();
            } },
        // The accounts took the server's balances after a sync, which may
        // end after the sync's own reload: the record shown follows them.
        { QStringLiteral("asset.refresh_local"),
            [self](const QVariant &) {
                if (self)
                    self->reload();
            } },
        { QStringLiteral("bill.add"),
            [self](const QVariant &v) {
                if (self)
                    self->onBillChanged(v, false);
            } },
        { QStringLiteral("bill.edit"),
            [self](const QVariant &v) {
                if (self)
                    self->onBillChanged(v, true);
            } },
        { QStringLiteral("bill.delete"), [self](const QVariant &v) {
             if (self)
                 self->onBillDeleted(v);
         } } };
}

void AbsAssetDetailPage::onBillChanged(const QVariant &payload, bool edit)
{
    const std::optional<Bill> bill = assetDetailBillOf(payload);
    if (!bill) {
        reload();
        return;
    }
    if (!billTouchesAsset(*bill, getAssetId()) && !edit)
        return;
    QPointer self = this;
    // After the current frame, while the page exists: a page covered by the
    // entry page still takes the bills added there.
    QTimer::singleShot(0, this, [self, b = *bill, edit] {
        if (self)
            self->_applyBillChange(b, edit);
    });
}

void AbsAssetDetailPage::_applyBillChange(const Bill &bill, bool edit)
{
    if (billTouchesAsset(bill, getAssetId())) {
        const bool replaced = edit && _model->update(bill);
        if (!replaced && !listHolds(_model->list(), bill.id))
            _model->append({ bill });
        return;
    }
    if (edit)
        _model->remove(bill);
}

void AbsAssetDetailPage::onBillDeleted(const QVariant &payload)
{
    const std::optional<Bill> bill = assetDetailBillOf(payload);
    if (!bill) {
        reload();
        return;
    }
    QPointer self = this;
    QTimer::singleShot(0, this, [self, b = *bill] {
        if (self)
            self->_applyBillDeleted(b);
    });
}

void AbsAssetDetailPage::_applyBillDeleted(const Bill &bill)
{
    _model->remove(bill);
}

void AbsAssetDetailPage::onAssetChanged(const QVariant &payload)
{
    if (!payload.canConvert<Asset>())
        return;
    const Asset changed = payload.value<Asset>();
    // A card sharing this one's limit changes its figures too.
    auto groupOf = [](const Asset &a) -> qint64 {
        if (a.type != Asset::typeCredit || !a.creditInfo)
            return -1;
        return a.creditInfo->shareid.value_or(a.assetId);
    };
    const bool mine = changed.assetId == _asset.assetId;
    const qint64 group = groupOf(_asset);
    if (!mine && (group < 0 || (groupOf(changed) != group && changed.assetId != group)))
        return;
    std::optional<Asset> fallback;
    if (mine) {
        fallback = changed;
        fallback->installmentList = _asset.installmentList;
    }
    fireAndForget(refreshRecord(std::move(fallback)), "asset detail record");
}

QCoro::Task<> AbsAssetDetailPage::refreshRecord(std::optional<Asset> fallback)
{
    QPointer self = this;
    const int serial = ++_recordSerial;
    const Result<std::optional<Asset>> read = co_await LocalRecords::accountForDetails(_asset.assetId);
    if (!self || serial != _recordSerial)
        co_return;
    // A table failure (logged) or a row not there keeps what is known.
    if (read && read.value())
        applyRecord(*read.value());
    else if (fallback)
        applyRecord(std::move(*fallback));
}

void AbsAssetDetailPage::applyRecord(Asset next)
{
    const bool reread = shouldReloadBillsForAsset(_asset, next);
    _asset = std::move(next);
    // The list keeps its kind; only its account follows.
    const_cast<BillListCore &>(_model->list()).asset = _asset;
    rebuildHeader();
    if (reread)
        reload();
}

void AbsAssetDetailPage::openSettings()
{
    QPointer self = this;
    fireAndForget(showAssetInfoSheetV2(this, _asset,
                      [self] {
                          if (self)
                              closeRouteOf(self);
                      }),
        "asset detail settings");
}

bool AbsAssetDetailPage::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == _list->viewport() && e->type() == QEvent::MouseButtonRelease)
        _lastRelease = static_cast<QMouseEvent *>(e)->position().toPoint();
    // Presses on the card's own margins are not the first row's.
    if (watched == _headerBox
        && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease
            || e->type() == QEvent::MouseButtonDblClick))
        return true;
    if ((watched == _list->viewport() && e->type() == QEvent::Resize)
        || (watched == _headerBox && e->type() == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, [this] { placeHeader(); });
    if (watched == _listBox && e->type() == QEvent::Resize)
        placeBottom();
    return QWidget::eventFilter(watched, e);
}

void AbsAssetDetailPage::placeHeader()
{
    const int width = _list->viewport()->width();
    const int height = _headerBox->hasHeightForWidth() ? _headerBox->heightForWidth(width)
                                                       : _headerBox->sizeHint().height();
    if (_delegate->leadingSpace() != height) {
        _delegate->setLeadingSpace(height);
        _list->doItemsLayout();
    }
    const int top = _proxy->rowCount() > 0 ? _list->visualRect(_proxy->index(0, 0)).top() : 0;
    _headerBox->setGeometry(0, top, width, height);
    _headerBox->show();
}

void AbsAssetDetailPage::onRowClicked(const QModelIndex &index)
{
    if (!index.isValid() || billBatchProvider().state().isSelectionMode())
        return;
    const int row = index.row();
    if (row < 0 || row >= _model->rowCount())
        return;
    if (_model->rowAt(row).isGroup()) {
        onGroupTapped(row, _lastRelease);
        return;
    }
    if (const Bill *bill = _model->rowAt(row).bill)
        openBillRow(this, *bill);
}

void AbsAssetDetailPage::onGroupTapped(int row, QPoint pos)
{
    const auto group = _delegate->groupAt(row);
    if (!group)
        return;
    const QRect rect = _delegate->contentRect(row, _list->visualRect(_proxy->index(row, 0)));
    const QRect totals = BillGroupInOutWidget::totalsRect(rect, *group, _delegate->rowStyle());
    if (totals.contains(pos)) {
        AbsBillGroup *g = _model->rowAt(row).group;
        InOutDetailsWidget::open(g->statSet, g->currency, _list->viewport(), totals);
        return;
    }
    _model->toggleCollapse(row);
}
