#include "ui/currency/currency_manage_page.h"

#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/async/owned_wait.h"
#include "core/eventbus/event_bus.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/currency/base_currency_widget.h"
#include "ui/currency/currency_icon_button.h"
#include "ui/currency/currency_list_view.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/kit_styles.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Clicks on the refresh button closer together than this are refused.
constexpr qint64 kRefreshIntervalMs = 1000;

QLabel *themedLabel(const QString &text, TextStyle style, ThemeColor color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font());
    bindThemePalette(label, { { QPalette::WindowText, std::move(color) } });
    return label;
}
} // namespace

CurrencyManagePage::CurrencyManagePage(QWidget *parent)
    : QWidget(parent)
    , _presenter(new CurrencyManagePresenterImpl(this, this))
    , _model(new CurrencyListModel(CurrencyListModel::Kind::Manage, this))
{
    setObjectName(QStringLiteral("currency_manage_page"));
    setAccessibleName(S::currency_manage_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The shared app bar: the centred title, refresh and help at the end.
    _refresh = new CurrencyIconButton(
        CurrencyGlyph::Refresh, QStringLiteral("currency_manage_refresh"), S::common_refresh(),
        [this] {
            const qint64 now = nowMs();
            if (_lastRefreshMs >= 0 && now - _lastRefreshMs < kRefreshIntervalMs)
                return;
            _lastRefreshMs = now;
            refresh();
        },
        this);
    auto *help = new CurrencyIconButton(
        CurrencyGlyph::Help, QStringLiteral("currency_manage_help"), S::common_help(), [this] { openHelp(); },
        this);
    DVAppBarOptions barOptions;
    barOptions.title = S::currency_manage_title();
    barOptions.centerTitle = true;
    barOptions.withDivider = true;
    barOptions.actions = { _refresh, help };
    _appBar = new DVAppBar(barOptions, this);
    _appBar->setObjectName(QStringLiteral("currency_manage_app_bar"));
    column->addWidget(_appBar);

    auto *body = new QVBoxLayout();
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(0);
    _base = new BaseCurrencyWidget(true, this);
    body->addWidget(_base);
    body->addSpacing(12);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("currency_list_header"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 16, 8);
    headerColumn->setSpacing(2);
    headerColumn->addWidget(themedLabel(
        S::currency_list(), TextStyle { 15, 700, {} }, roleColor(ColorRole::PrimaryTextV2), header));
    auto *hint = themedLabel(S::currency_list_switch_hint(), TextStyle { 12, 400, {} },
        roleColor(ColorRole::TertiaryTextV2), header);
    hint->setWordWrap(true);
    headerColumn->addWidget(hint);
    body->addWidget(header);

    _searchText = new TextEditingController(QString(), this);
    DVInputV2Options search;
    search.controller = _searchText;
    search.placeholder = S::common_search();
    search.onChanged = [this](const QString &text) { onSearchChanged(text); };
    _search = new DVInputV2(search, this);
    _search->setObjectName(QStringLiteral("currency_search"));
    _search->lineEdit()->setObjectName(QStringLiteral("currency_search_field"));
    _search->lineEdit()->setAccessibleName(S::common_search());
    auto *searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 4, 16, 8);
    searchLayout->addWidget(_search);
    body->addWidget(searchRow);

    _list = new CurrencyListView(_model, QStringLiteral("currency_manage_list"), this);
    connect(_list, &CurrencyListView::chosen, this, [this](int row) { toggleSelected(row); });
    body->addWidget(_list, 1);
    column->addLayout(body, 1);
    DVRefreshIndicatorOptions pull;
    QPointer<CurrencyManagePage> page = this;
    pull.onRefresh = [page]() -> QCoro::Task<> {
        if (page)
            co_await page->pullRefresh();
    };
    _pull = new DVRefreshIndicator(_list, std::move(pull));
    // Prices follow a new base currency: the map needs the new base's row.
    connect(&SessionContext::instance(), &SessionContext::baseCurrencyChanged, this,
        [this] { fireAndForget(rebuildPrices(), "CurrencyManagePage.rebuildPrices"); });
}

QCoro::Task<> CurrencyManagePage::rebuildPrices()
{
    QPointer<CurrencyManagePage> self = this;
    const quint64 serial = ++_listSerial;
    CurrencyPriceMap prices = co_await CurrencyConvertor::priceMapOf(_all);
    if (self && serial == _listSerial)
        _model->setPriceMap(std::move(prices));
}

CurrencyManagePage::~CurrencyManagePage() = default;

void CurrencyManagePage::show(QWidget *context)
{
    Navigator *nav = Navigator::of(context);
    const QSizeF window = nav ? QSizeF(nav->size()) : QSizeF(context->window()->size());
    QVariantMap args;
    args.insert(QStringLiteral("mobile"), !Responsive::isDesktop(window));
    NamedRoutes::push(Routes::kCurrencyManage, args, context);
}

void CurrencyManagePage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_started)
        return;
    _started = true;
    // After the first frame the pull indicator shows and runs the first refresh.
    QPointer<CurrencyManagePage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->_pull->startRefresh(), "CurrencyManagePage.firstRefresh");
    });
}

QCoro::Task<> CurrencyManagePage::pullRefresh()
{
    refresh();
    // A presenter that never answers lets the spinner go after a while.
    // QCoro's own wait for a signal of this page would stay suspended for ever
    // once the page is closed mid-refresh.
    co_await OwnedWait(this, &CurrencyManagePage::refreshFinished, std::chrono::seconds(30));
}

void CurrencyManagePage::refresh()
{
    _refresh->setSpinning(true);
    const bool force = !_firstLoad;
    _firstLoad = false;
    fireAndForget(_presenter->startRefresh(force), "CurrencyManagePage.refresh");
}

void CurrencyManagePage::onGetCurrencyList(std::optional<std::vector<Currency>> list, bool finished)
{
    if (finished) {
        _refresh->setSpinning(false);
        emit refreshFinished();
    }
    if (list)
        fireAndForget(applyList(std::move(*list)), "CurrencyManagePage.applyList");
}

QCoro::Task<> CurrencyManagePage::applyList(std::vector<Currency> list)
{
    QPointer<CurrencyManagePage> self = this;
    const quint64 serial = ++_listSerial;
    CurrencyPriceMap prices = co_await CurrencyConvertor::priceMapOf(list);
    if (!self || serial != _listSerial)
        co_return;
    _all = list;
    _model->setPriceMap(std::move(prices));
    _model->setRows(std::move(list));
}

void CurrencyManagePage::onSearch(std::vector<Currency> list)
{
    _model->setRows(std::move(list));
}

void CurrencyManagePage::onSearchChanged(const QString &text)
{
    searchOrShowAll(_presenter, _model, _all, text, "CurrencyManagePage.search");
}

void CurrencyManagePage::toggleSelected(int row)
{
    toggleChosen(_presenter, _model, _all, row, "CurrencyManagePage.setSelect");
}

void CurrencyManagePage::searchOrShowAll(CurrencyManagePresenterImpl *presenter, CurrencyListModel *model,
    const std::vector<Currency> &all, const QString &text, const char *what)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        fireAndForget(presenter->search(trimmed), what);
        return;
    }
    // The presenter forgets the cleared search, so typing the same text
    // again searches again instead of leaving the whole list shown.
    presenter->clearSearch();
    model->setRows(all);
}

void CurrencyManagePage::toggleChosen(CurrencyManagePresenterImpl *presenter, CurrencyListModel *model,
    std::vector<Currency> &all, int row, const char *what)
{
    if (row < 0 || row >= model->rowCount())
        return;
    Currency c = model->at(row);
    c.setSelected(c.iscommon != 1);
    for (Currency &whole : all)
        if (whole.symbol == c.symbol)
            whole.iscommon = c.iscommon;
    model->setAt(row, c);
    // The write is queued before any reload the event causes, and the
    // database runs its operations in that order.
    fireAndForget(discardResult(presenter->setSelect(c)), what);
    eventBus().sendEvent(QStringLiteral("currency.select_change"));
}

QCoro::Task<> CurrencyManagePage::discardResult(QCoro::Task<Done> task)
{
    // A failed write is logged by the presenter; the switch keeps its new state.
    co_await std::move(task);
}

void CurrencyManagePage::openHelp()
{
    const QString url
        = DeploySettings::value(QStringLiteral("help_site_url")) + QStringLiteral("/multiple_currency.html");
    fireAndForget(
        [](QString link, QString title) -> QCoro::Task<> { co_await AppGotoActions::open(link, title); }(
                                            url, S::multiple_currency_title()),
        "CurrencyManagePage.openHelp");
}

void CurrencyManagePage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pageBgColorV2(currentTheme()));
    p.drawRoundedRect(rect(), KitStyles::kDialogRadius, KitStyles::kDialogRadius);
}
