/*
 * Shows a period as a tappable centre button and, where the period can be stepped, an arrow on
 * each side. The button draws everything from the bar's fields, its title and its range line at
 * paint time, and stores no text itself. Arrow taps go through step() and picker results through
 * onPicked(); both end in the owner's onFilterChanged callback. The bar does not change its own
 * period, so it keeps showing the old one until the owner builds a new bar.
 */
#include "ui/statistics/controls/date_filter_pick_widget.h"

#include "bean/book_config.h"
#include "core/async/fire_and_forget.h"
#include "core/statistics/stat_filter_rules.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/monthpicker/dv_y_month_year_picker_v2.h"
#include "ui/widget/monthpicker/month_switch_arrow_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace date_pick_bar {
// The centre button: icon, title, the book month line, the drop arrow.
class CenterButton : public DVTappable {
public:
    // The bar pointer is read on each size query and paint, so the bar must outlive the button;
    // being the button's parent ensures that.
    CenterButton(const DateFilterPickWidget *bar, QWidget *parent)
        : DVTappable(parent)
        , _bar(bar)
    {
        setCursor(Qt::PointingHandCursor);
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

    QFont titleFont(const AppTheme &theme) const
    {
        const auto &style = _bar->fields().textStyle;
        return style ? style->font() : theme.font(TextRole::AppBarTitle);
    }
    QColor titleColor(const AppTheme &theme) const
    {
        // Font and colour fall back separately: a style whose colour is invalid still sets the
        // font, while the colour follows the theme.
        const auto &style = _bar->fields().textStyle;
        if (style && style->color.isValid())
            return style->color;
        return theme.color(ColorRole::MainText);
    }

    QSize sizeHint() const override
    {
        const AppTheme &theme = currentTheme();
        const QFontMetrics fm(titleFont(theme));
        // The reserved widths must match paintEvent(): 12 px on each side, 22 for the icon and its
        // gap, 18 for the arrow. An 80 px title with both needs 80 + 24 + 22 + 18 = 144.
        int w = fm.horizontalAdvance(_bar->title()) + 24;
        if (!_bar->fields().iconAsset.isEmpty())
            w += 22;
        if (_bar->fields().showArrow)
            w += 18;
        int h = fm.height() + 12;
        const QString range = _bar->rangeLine();
        if (!range.isEmpty()) {
            const QFontMetrics small(theme.font(TextRole::BodySmall));
            // The range line can be wider than the title row, so the wider of the two decides.
            w = std::max(w, small.horizontalAdvance(range) + 24);
            h += small.height();
        }
        return QSize(w, h);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        QColor fill = theme.color(ColorRole::Surface);
        if (isDown())
            fill = fill.darker(106);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);

        const QColor color = titleColor(theme);
        const QFont font = titleFont(theme);
        const QFontMetricsF fm(font);
        const QString title = _bar->title();
        const QString range = _bar->rangeLine();
        const QFont small = theme.font(TextRole::BodySmall);
        const double smallH = range.isEmpty() ? 0 : QFontMetricsF(small).height();
        double contentW = fm.horizontalAdvance(title);
        const bool icon = !_bar->fields().iconAsset.isEmpty();
        if (icon)
            contentW += 22;
        if (_bar->fields().showArrow)
            contentW += 18;
        // Icon, title and arrow are centred as one group. In a 144 px button with 120 px of
        // content, drawing starts at x = 12.
        double x = (width() - contentW) / 2;
        // Title and range line are centred together: with a height of 60, a 20 px title and a 14
        // px range, the title starts at 13 and the range at 33.
        const double lineTop = (height() - fm.height() - smallH) / 2;
        if (icon) {
            const qreal dpr = devicePixelRatioF();
            // The icon is requested in device pixels and drawn into a 16 px logical square, so it
            // stays sharp on dense screens; at a ratio of 2 the image is 32 × 32.
            QImage img = IconPixmapCache::instance().icon(
                _bar->fields().iconAsset, QSize(qRound(16 * dpr), qRound(16 * dpr)), color);
            // A null image leaves its place blank; x still moves on, so the title does not shift.
            if (!img.isNull())
                p.drawImage(QRectF(x, lineTop + (fm.height() - 16) / 2, 16, 16), img);
            x += 22;
        }
        p.setFont(font);
        p.setPen(color);
        // The extra pixel leaves room for rounding, so the last glyph is not cut off.
        p.drawText(QRectF(x, lineTop, fm.horizontalAdvance(title) + 1, fm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, title);
        x += fm.horizontalAdvance(title);
        if (_bar->fields().showArrow) {
            QPainterPath arrow;
            // The arrow spans 6 to 14 px after the title, inside the 18 px reserved for it.
            const QPointF c(x + 10, lineTop + fm.height() / 2);
            arrow.moveTo(c.x() - 4, c.y() - 2);
            arrow.lineTo(c.x() + 4, c.y() - 2);
            arrow.lineTo(c.x(), c.y() + 3);
            arrow.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(arrow);
        }
        if (!range.isEmpty()) {
            p.setFont(small);
            p.setPen(textRoleColor(TextRole::BodySmall)(theme));
            // The range uses the full button width and so stays centred whatever the icon and
            // arrow take.
            p.drawText(QRectF(0, lineTop + fm.height(), width(), smallH), Qt::AlignCenter, range);
        }
    }

private:
    const DateFilterPickWidget *_bar;
};
} // namespace date_pick_bar

DateFilterPickWidget::DateFilterPickWidget(Fields fields, QWidget *parent)
    : QWidget(parent)
    , _f(std::move(fields))
{
    setObjectName(QStringLiteral("date_filter_pick_bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Without expand the bar may not grow past its size hint; with it, the two outer stretches
    // share the spare width and keep the buttons in the middle.
    if (!_f.expand)
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addStretch(1);
    // Decided once for the period passed in. Without arrows both button pointers stay null, so
    // callers of previousButton() and nextButton() must check them.
    const bool arrows = StatFilterRules::hasArrows(_f.dateFilter);
    if (arrows) {
        _prev = new MonthSwitchArrowButton(
            true, [this] { step(true); }, _f.prevIcon, _f.arrowSize, this);
        _prev->setSemantics(QStringLiteral("stat_date_previous_button"), S::a11y_stat_prev_period());
        row->addWidget(_prev, 0, Qt::AlignVCenter);
    }
    _center = new date_pick_bar::CenterButton(this, this);
    _center->setSemantics(QStringLiteral("stat_date_picker_button"),
        S::a11y_stat_pick_date(StatFilterRules::spokenPeriod(_f.dateFilter)));
    _center->setOnTap([this] { fireAndForget(_pick(), "period bar: picker"); });
    row->addWidget(_center, 0, Qt::AlignVCenter);
    if (arrows) {
        _next = new MonthSwitchArrowButton(
            false, [this] { step(false); }, _f.nextIcon, _f.arrowSize, this);
        _next->setSemantics(QStringLiteral("stat_date_next_button"), S::a11y_stat_next_period());
        row->addWidget(_next, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
}

QString DateFilterPickWidget::title() const
{
    // A builder may return nothing for a period it has no text for; the filter's own title is used
    // then.
    if (_f.titleBuilder) {
        if (std::optional<QString> t = _f.titleBuilder(_f.dateFilter))
            return *t;
    }
    return _f.dateFilter.getTitleForStat(true);
}

QString DateFilterPickWidget::rangeLine() const
{
    // Only a month period of a book with custom months has a range. The book filter is a guarded
    // pointer and reads as null once the filter is destroyed.
    if (!_f.dateFilter.isMonthFilter() || !_f.bookFilter)
        return QString();
    const std::optional<BookConfig> config = _f.bookFilter->getBookConfig();
    if (!config || !config->isCustomMonth())
        return QString();
    return BookConfig::getRangDisplay(config, _f.dateFilter.year, _f.dateFilter.month, true)
        .value_or(QString());
}

void DateFilterPickWidget::step(bool previous)
{
    // The owner can veto the step first. An empty result from stepPeriod() also ends it without a
    // callback. Since _f stays as it is, two calls on the same bar start from the same period and
    // do not add up.
    if (_f.canSwitch && !_f.canSwitch(previous))
        return;
    if (std::optional<DateFilter> next = StatFilterRules::stepPeriod(_f.dateFilter, previous, _f.maxDate)) {
        if (_f.onFilterChanged)
            _f.onFilterChanged(*next);
    }
}

void DateFilterPickWidget::onPicked(const DateFilter &chosen)
{
    // A picked period does not pass through canSwitch, which is asked for arrow steps alone.
    if (_f.onFilterChanged)
        _f.onFilterChanged(StatFilterRules::pickedPeriod(chosen));
}

QCoro::Task<> DateFilterPickWidget::_pick()
{
    QPointer self = this;
    YMonthYearPickerV2Options options;
    // The picker is limited by year: a maxDate in May 2024 gives a maxYear of 2024. Without
    // maxDate the option keeps its default.
    if (_f.maxDate)
        options.maxYear = _f.maxDate->date().year();
    options.showDisplayMode = false;
    const DateFilter start = StatFilterRules::pickerStart(_f.dateFilter);
    // The callback may outlive the bar: it checks the guard itself.
    auto picked = [self](const DateFilter &chosen) {
        if (self)
            self->onPicked(chosen);
    };
    // The await is the last statement, so no member is read after the picker closes. Code added
    // below it must check self first, as the bar may have been replaced by then.
    co_await showYMonthYearPickerV2(this, start, picked, options);
}
