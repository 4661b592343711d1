/*
 * Puts the filter list on a page of its own, between an app bar with Reset and a bottom bar with
 * Confirm. The list works without applying at once, so edits stay in its working copy until
 * confirm() asks for the result. Both actions obtain a choice, close the page and then pass the
 * choice to the callback, in that order. The page is opened by route name, with the callback
 * carried in the route's arguments.
 */
#include "ui/statistics/filter/stat_filter_page_for_mobile.h"

#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/statistics/filter/bill_stat_filter_list.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QPainter>
#include <QVBoxLayout>

namespace stat_filter_page {
// The rounded bottom panel with a soft shadow that holds Confirm.
class BottomBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Both shapes reach 12 below the widget, as far as their corner radius, so the lower corners
    // are cut off and the bar looks rounded at the top alone. The panel starts 2 lower than the
    // shadow, which leaves a thin strip of shadow along the upper edge.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        QColor shadow = theme.color(ColorRole::Scrim);
        shadow.setAlphaF(0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 12), 12, 12);
        p.setBrush(theme.color(ColorRole::CardBgV2));
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 12), 12, 12);
    }
};
} // namespace stat_filter_page

StatFilterPageForMobile::StatFilterPageForMobile(StatFiltersCallback onFilters, QWidget *parent)
    : QWidget(parent)
    , _onFilters(std::move(onFilters))
{
    setObjectName(QStringLiteral("stat_filter_page_root"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SimpleBarActionOptions resetOptions;
    resetOptions.title = S::common_reset();
    resetOptions.tooltips = S::common_reset();
    resetOptions.semanticsIdentifier = QStringLiteral("stat_filter_reset_button");
    DVAppBarOptions bar;
    bar.title = S::stat_title_custom();
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.actions = { DVAppBar::buildSimpleBarAction([this] { reset(); }, resetOptions) };
    column->addWidget(new DVAppBar(bar, this));

    auto *body = new QWidget(this);
    auto *inner = new QVBoxLayout(body);
    inner->setContentsMargins(12, 12, 12, 0);
    _list = new BillStatFilterList(false, body);
    inner->addWidget(_list);
    // The stretch gives the list the spare height and keeps the bottom bar at the page's lower
    // edge.
    column->addWidget(body, 1);

    auto *bottom = new stat_filter_page::BottomBar(this);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 12, 16, 20);
    DVBtnV2::GreatOptions great;
    great.semanticsIdentifier = QStringLiteral("stat_filter_confirm_button");
    _confirm = DVBtnV2::primaryGreat(
        S::common_confirm(), [this] { confirm(); }, great);
    bottomLayout->addWidget(_confirm);
    column->addWidget(bottom);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// The choice and the callback are copied to locals first because closing may destroy the page; no
// member may be used after close(). The callback runs last, so it finds this page already popped.
void StatFilterPageForMobile::confirm()
{
    const StatFilterChoice choice = _list->copy()->confirm();
    StatFiltersCallback onFilters = _onFilters;
    close();
    if (onFilters)
        onFilters(choice);
}

// Uses the static reset, not the list's copy, so edits made on this page play no part in the
// result. The order of steps matters for the same reason as in confirm().
void StatFilterPageForMobile::reset()
{
    const StatFilterChoice choice = StatFilterWorkingCopy::reset();
    StatFiltersCallback onFilters = _onFilters;
    close();
    if (onFilters)
        onFilters(choice);
}

// Outside a navigator this does nothing, and the callers still deliver their choice.
void StatFilterPageForMobile::close()
{
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

void StatFilterPageForMobile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

// Has to run before the page is opened by name.
void registerStatisticsRoutes()
{
    NamedRoutes::define(Routes::kStatFilterForMobile, [](const QVariantMap &args) {
        // A missing or mistyped argument yields a default-constructed holder instead of an error.
        const StatFiltersCallback onFilters
            = args.value(QStringLiteral("onFilters")).value<StatFiltersCallbackHolder>().fn;
        return pageRoute(Routes::kStatFilterForMobile, new StatFilterPageForMobile(onFilters));
    });
}
