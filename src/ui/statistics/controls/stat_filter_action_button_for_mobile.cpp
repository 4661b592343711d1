/*
 * Keeps an app bar action in step with the shared statistics filters. A signal from the date, tag,
 * category, book or member filter queues rebuild(), which creates a new action with the colour and
 * spoken label for the current state. A tap leads to open(), which pushes the filter page and
 * passes the owner's callback along in the route arguments.
 */
#include "ui/statistics/controls/stat_filter_action_button_for_mobile.h"

#include "core/statistics/stat_filter_rules.h"
#include "generated/l10n/s.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QHBoxLayout>
#include <QTimer>

StatFilterActionButtonForMobile::StatFilterActionButtonForMobile(
    StatFiltersCallback onFilters, bool v2Style, QWidget *parent)
    : QWidget(parent)
    , _onFilters(std::move(onFilters))
    , _v2(v2Style)
{
    setObjectName(QStringLiteral("stat_filter_button"));
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    StatFilterProviders &p = statFilters();
    // These three signals share one signature, so their member pointers fit in one list. Queued
    // delivery lets the code that changed a filter finish before the action is replaced.
    for (auto signal : { &StatFilterProviders::dateFilterChanged, &StatFilterProviders::tagsFilterChanged,
             &StatFilterProviders::categoriesFilterChanged })
        connect(&p, signal, this, &StatFilterActionButtonForMobile::rebuild, Qt::QueuedConnection);
    connect(p.bookFilter(), &BookFilter::changed, this, &StatFilterActionButtonForMobile::rebuild,
        Qt::QueuedConnection);
    connect(p.memberFilter(), &BookMemberFilter::changed, this, &StatFilterActionButtonForMobile::rebuild,
        Qt::QueuedConnection);
    // A repaint would not be enough here, as the icon colour is fixed when the action is built.
    connect(
        &ThemeState::instance(), &ThemeState::themeChanged, this, &StatFilterActionButtonForMobile::rebuild);
    rebuild();
}

bool StatFilterActionButtonForMobile::applied() const
{
    return StatFilterRules::isStatFilterApplied();
}

QString StatFilterActionButtonForMobile::label() const
{
    return applied() ? S::a11y_stat_filter_applied() : S::a11y_stat_filter_idle();
}

void StatFilterActionButtonForMobile::open()
{
    QVariantMap args;
    // Route arguments are a variant map, so the callback travels inside a holder type that a
    // QVariant can carry.
    args.insert(QStringLiteral("onFilters"), QVariant::fromValue(StatFiltersCallbackHolder { _onFilters }));
    NamedRoutes::push(Routes::kStatFilterForMobile, args, this);
}

void StatFilterActionButtonForMobile::rebuild()
{
    if (_action) {
        _layout->removeWidget(_action);
        _action->hide();
        _action->deleteLater();
    }
    const AppTheme &theme = currentTheme();
    SimpleBarActionOptions o;
    if (_v2) {
        o.svgAsset = QStringLiteral("assets/nav/filter.svg");
    } else {
        o.iconAsset = QStringLiteral("assets/icons/ic_appbar_filter.svg");
    }
    // An applied filter wins over the style's own colour. The older style with no filter applied
    // leaves iconColor unset, so the action's default is used.
    const bool on = applied();
    if (on)
        o.iconColor = theme.color(ColorRole::Secondary);
    else if (_v2)
        o.iconColor = theme.color(ColorRole::PrimaryTextV2);
    o.semanticsLabel = label();
    o.semanticsIdentifier = QStringLiteral("stat_filter_action");
    _action = DVAppBar::buildSimpleBarAction([this] { open(); }, o, this);
    setAccessibleName(label());
    _layout->addWidget(_action);
}
