/*
 * Connects a period bar to the shared statistics filters. A choice in the bar goes through
 * onNewPeriod() and a throttle to the shared period; a change of the date or book filter, from
 * here or elsewhere, queues rebuild(), which swaps in a new bar. The bar is replaced rather than
 * updated because it takes its period at construction.
 */
#include "ui/statistics/controls/stat_date_filter_pick_widget.h"

#include "common/time/clock.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/statistics/controls/date_filter_pick_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

StatDateFilterPickWidget::StatDateFilterPickWidget(bool cardStyle, QWidget *parent)
    : QWidget(parent)
    , _cardStyle(cardStyle)
{
    setObjectName(QStringLiteral("stat_date_filter_bar"));
    setAccessibleName(S::a11y_stat_date_filter());
    _layout = new QVBoxLayout(this);
    // Both styles use 8 px of vertical margin in total, so switching style moves the bar without
    // changing the height.
    _layout->setContentsMargins(12, cardStyle ? 0 : 4, 12, cardStyle ? 8 : 4);
    StatFilterProviders &p = statFilters();
    // Rebuilt after the tap that changed the period has returned.
    connect(&p, &StatFilterProviders::dateFilterChanged, this, &StatDateFilterPickWidget::rebuild,
        Qt::QueuedConnection);
    connect(
        p.bookFilter(), &BookFilter::changed, this, &StatDateFilterPickWidget::rebuild, Qt::QueuedConnection);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

void StatDateFilterPickWidget::rebuild()
{
    // The old bar is hidden at once, so two bars never show together, but deleted later, when
    // control is back in the event loop and none of its handlers is still running.
    if (_bar) {
        _layout->removeWidget(_bar);
        _bar->hide();
        _bar->deleteLater();
    }
    DateFilterPickWidget::Fields f;
    f.dateFilter = statFilters().dateFilter();
    f.bookFilter = statFilters().bookFilter();
    f.onFilterChanged = [this](const DateFilter &d) { onNewPeriod(d); };
    f.expand = true;
    f.showArrow = false;
    f.iconAsset = QStringLiteral("assets/icons/ic_date.svg");
    // Without a colour of its own the title follows the theme.
    TextStyle title = textStyleOf(TextRole::BodyMedium, 14, 400);
    title.color = QColor();
    f.textStyle = title;
    f.arrowSize = 20;
    f.titleBuilder = [](const DateFilter &d) { return titleFor(d); };
    _bar = new DateFilterPickWidget(std::move(f), this);
    _layout->addWidget(_bar);
}

void StatDateFilterPickWidget::onNewPeriod(const DateFilter &filter)
{
    // A dropped period is not kept for later: the call returns before the shared filter is
    // touched, and the bar goes on showing the old period.
    if (!_throttle.accept(nowMs()))
        return;
    StatFilterRules::changeStatPeriod(filter.year, filter.month);
}

void StatDateFilterPickWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    p.fillRect(rect(), theme.color(_cardStyle ? ColorRole::CardBgV2 : ColorRole::Surface));
    paintDivider(p, QRectF(rect()), theme, true, 0.5);
}
