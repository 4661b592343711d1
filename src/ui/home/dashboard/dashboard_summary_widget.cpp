/*
 * Shows spending, income and balance as three tappable tiles fed by the home data provider. Each
 * change it signals runs reload(), which either puts the whole row into its loading state or
 * formats the new totals into the tiles. A tile paints its badge, title and amount itself, while
 * its spinner is a child widget laid over the amount's place, so the two must agree on where that
 * place is.
 */
#include "ui/home/dashboard/dashboard_summary_widget.h"

#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace dashboard_summary_detail {
int billTypeOf(DashboardSummaryTile::Kind k)
{
    // The number serves as the key for the badge colour in getBillColor(); the balance falls to
    // the default branch and takes 5.
    switch (k) {
    case DashboardSummaryTile::Kind::spend:
        return 0;
    case DashboardSummaryTile::Kind::income:
        return 1;
    default:
        return 5;
    }
}
QString titleOf(DashboardSummaryTile::Kind k)
{
    switch (k) {
    case DashboardSummaryTile::Kind::spend:
        return S::spend();
    case DashboardSummaryTile::Kind::income:
        return S::income();
    default:
        return S::balance();
    }
}
} // namespace dashboard_summary_detail

DashboardSummaryTile::DashboardSummaryTile(Kind kind, QWidget *parent)
    : DVTappable(parent)
    , _kind(kind)
{
    // Indexed by the enum's value, so the order must stay that of Kind: spend 0, income 1, balance
    // 2.
    static const char *ids[]
        = { "dashboard_summary_spend", "dashboard_summary_income", "dashboard_summary_balance" };
    setSemantics(QString::fromLatin1(ids[int(kind)]), dashboard_summary_detail::titleOf(kind));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(72);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void DashboardSummaryTile::setAmount(QString amount)
{
    _amount = std::move(amount);
    // The label joins title and amount so that both are read out together; with an empty amount
    // just the title and a space remain.
    setSemanticsLabel(dashboard_summary_detail::titleOf(_kind) + QStringLiteral(" ") + _amount);
    update();
}

void DashboardSummaryTile::setLoading(bool loading)
{
    if (loading == _loading)
        return;
    _loading = loading;
    // The spinner is made on the first load and afterwards only shown or hidden, so a tile that
    // never loads has none.
    if (loading && !_spinner) {
        _spinner = new ActivityIndicator(7, {}, this);
        _spinner->setObjectName(QStringLiteral("dashboard_summary_loading"));
    }
    if (_spinner) {
        _spinner->setVisible(loading);
        // A new spinner has no position yet and the tile itself may not be resized soon, so the
        // handler is called directly. It doesn't use its event, which is why null will do.
        resizeEvent(nullptr);
    }
    update();
}

void DashboardSummaryTile::resizeEvent(QResizeEvent *)
{
    if (!_spinner)
        return;
    // Where the amount's line starts, beside the badge.
    const QSize s = _spinner->sizeHint();
    // Margin 12, badge 36 and gap 10 give x = 58, where paintEvent() starts its text too. In a
    // tile 72 high, y is 38, just under the middle.
    _spinner->setGeometry(12 + 36 + 10, height() / 2 + 2, s.width(), s.height());
}

void DashboardSummaryTile::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()), buildCardBg(theme, [] {
        CardBgOptions o;
        o.cornerSize = 12;
        return o;
    }()));
    const QColor badge = getBillColor(dashboard_summary_detail::billTypeOf(_kind));
    const QRectF b(12, (height() - 36) / 2.0, 36, 36);
    QPainterPath path;
    path.addRoundedRect(b, 8, 8);
    p.fillPath(path, badge);
    // The glyph: down for spending, up for income, a scale line for the balance.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = b.center();
    if (_kind == Kind::balance) {
        p.drawLine(c + QPointF(-6, -3), c + QPointF(6, -3));
        p.drawLine(c + QPointF(-6, 3), c + QPointF(6, 3));
    } else {
        // y grows downwards, so 1 points the arrow down. With -1 the signs flip: the shaft runs
        // from 6 to -6 and the head's sides start at -2, which puts the tip on top.
        const double dir = _kind == Kind::spend ? 1 : -1;
        p.drawLine(c + QPointF(0, -6 * dir), c + QPointF(0, 6 * dir));
        p.drawPolyline(
            QPolygonF { c + QPointF(-4, 2 * dir), c + QPointF(0, 6 * dir), c + QPointF(4, 2 * dir) });
    }
    const double x = b.right() + 10;
    TextStyle title = theme.text(TextRole::BodySmall);
    title.size = 14;
    TextStyle amount = theme.text(TextRole::BodyLarge);
    amount.weight = 700;
    // A narrow tile shrinks the amount rather than cutting it.
    const double room = width() - x - 8;
    // The size falls in steps of 1 and stops at 11 or below; an amount that is still too wide is
    // elided when drawn.
    while (amount.size > 11 && QFontMetricsF(amount.font()).horizontalAdvance(_amount) > room)
        amount.size -= 1;
    const QFontMetricsF tm(title.font());
    const QFontMetricsF am(amount.font());
    // Title, a gap of 2 and amount are centred as one block. The amount is measured after
    // shrinking, so the block stays centred at a smaller size too.
    const double top = (height() - tm.height() - am.height() - 2) / 2;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRectF(x, top, width() - x - 8, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        dashboard_summary_detail::titleOf(_kind));
    if (_loading)
        return;
    p.setFont(amount.font());
    p.setPen(amount.color);
    p.drawText(QRectF(x, top + tm.height() + 2, width() - x - 8, am.height()),
        Qt::AlignLeft | Qt::AlignVCenter, am.elidedText(_amount, Qt::ElideRight, width() - x - 8));
}

DashboardSummaryWidget::DashboardSummaryWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboard_summary"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // This order decides which index holds which figure; reload() relies on 0, 1 and 2 being
    // spending, income and balance.
    const DashboardSummaryTile::Kind kinds[] = { DashboardSummaryTile::Kind::spend,
        DashboardSummaryTile::Kind::income, DashboardSummaryTile::Kind::balance };
    for (int i = 0; i < 3; ++i) {
        _tiles[i] = new DashboardSummaryTile(kinds[i], this);
        // The period is read inside the handler, so a tap passes on the one displayed at that
        // moment, not the one from construction.
        _tiles[i]->setOnTap([this] {
            NamedRoutes::push(Routes::kBillStat,
                { { QStringLiteral("dateFilter"), QVariant::fromValue(homeTimeProvider().value()) } }, this);
        });
        row->addWidget(_tiles[i], 1);
    }
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &DashboardSummaryWidget::reload);
    // The signal reports later changes only; this call shows what the provider holds already.
    reload();
}

void DashboardSummaryWidget::reload()
{
    const bool loading = !homeDataProvider().complete();
    for (DashboardSummaryTile *tile : _tiles)
        tile->setLoading(loading);
    if (loading) {
        // Emptying the amounts keeps the previous period's figures out of amount() and the spoken
        // label while the new ones load.
        for (DashboardSummaryTile *tile : _tiles)
            tile->setAmount(QString());
        return;
    }
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    const HomeDataProvider::Figures figures = homeDataProvider().figures();
    const StatSet &total = figures->total;
    _tiles[0]->setAmount(formatMoney(total.totalSpend(), -1, sign));
    _tiles[1]->setAmount(formatMoney(total.totalIncome(), -1, sign));
    _tiles[2]->setAmount(formatMoney(total.jieYu(), -1, sign));
}
