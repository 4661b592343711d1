/*
 * Builds a scrolling strip of year and month chips and keeps it in step with the shared period
 * held by categoryDateProvider(). A tap only writes to the provider; the provider's changed signal
 * then comes back through follow(), which marks the matching chips and queues a scroll. A period
 * changed elsewhere takes the same path. _chips and _cells run in parallel, so one index serves
 * for both the period and its widget.
 */
#include "ui/widget/monthpicker/month_slider.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/period/category_date_provider.h"
#include "core/period/month_slider_rules.h"
#include "ui/base/animations.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"
#include "utils/datetime_exts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// The chip width that, with its 12 of spacing, makes the strip's 92 stride.
constexpr int kChipWidth = int(MonthSliderRules::kChipStride) - 12;

// One pill of the strip. The checked state, set by refreshMarks(), picks the fill, the text colour
// and the weight; a tap does not mark the chip directly.
class SliderChip : public PickerCell {
public:
    explicit SliderChip(QString label)
        : _label(std::move(label))
    {
        setCheckable(true);
        setFixedSize(kChipWidth, 32);
        setAccessibleName(_label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath path;
        // Half the height as radius gives fully round ends: 16 for a chip 32 high.
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, isChecked() ? theme.color(ColorRole::Secondary) : theme.color(ColorRole::Canvas));
        QFont f = theme.font(TextRole::BodyMedium);
        f.setPixelSize(14);
        f.setWeight(isChecked() ? QFont::Bold : QFont::Normal);
        p.setFont(f);
        p.setPen(isChecked() ? theme.color(ColorRole::OnAccentV2) : theme.color(ColorRole::MainText));
        p.drawText(r, Qt::AlignCenter, _label);
        paintPickerCellState(p, r, isDown(), hasFocus(), r.height() / 2);
    }

private:
    QString _label;
};

// A month of 0 or less marks a year chip. January stands in for it, because a date needs a valid
// month, and only the year is then formatted.
QString chipLabel(const DateFilter &f)
{
    const QDateTime d = localDateTime(f.year, f.month > 0 ? f.month : 1, 1);
    return f.month > 0 ? DateTimeExtension::formattedMonth(d) : DateTimeExtension::formattedYear(d);
}

QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date();
}

} // namespace

MonthSlider::MonthSlider(int year, int month, QWidget *parent)
    : QWidget(parent)
    , _year(year)
    , _month(month)
    , _chips(MonthSliderRules::chips(today()))
{
    setObjectName(QStringLiteral("month_slider"));
    setProperty(PickerCell::kPickerKeyOwner, true);
    setFixedHeight(48);
    auto *row = new QWidget();
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 8, 12, 8);
    l->setSpacing(0);
    // Each chip follows 12 of spacing, so chip i starts at 12 + i * kChipStride.
    // scrollToYearMonth() depends on this even stride.
    for (size_t i = 0; i < _chips.size(); ++i) {
        auto *chip = new SliderChip(chipLabel(_chips[i]));
        chip->setObjectName(QStringLiteral("month_slider_chip_%1").arg(i));
        // Copied for the lambda, which is called long after the loop has ended.
        const DateFilter target = _chips[i];
        chip->setOnTap([target] {
            const DateFilter &now = categoryDateProvider().state();
            // A tap on the period already shown sets nothing and so causes no further change
            // signal.
            if (now.year != target.year || now.month != target.month)
                categoryDateProvider().setState(target);
        });
        l->addSpacing(12);
        l->addWidget(chip);
        _cells << chip;
    }
    // The scroll area does not resize its widget here, so the row must have its full size before
    // it is handed over.
    row->adjustSize();
    row->setAutoFillBackground(false);
    _area = new QScrollArea();
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setWidget(row);
    _area->viewport()->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_area);

    connect(&categoryDateProvider(), &CategoryDateProvider::changed, this,
        [this](const DateFilter &f) { follow(f); });
    // The signal reports later changes only; this call marks the chips for the period that is
    // already set.
    follow(categoryDateProvider().state());
}

QSize MonthSlider::sizeHint() const
{
    return { 360, 48 };
}

void MonthSlider::refreshMarks()
{
    const DateFilter &current = categoryDateProvider().state();
    for (size_t i = 0; i < _chips.size(); ++i)
        _cells[int(i)]->setChecked(MonthSliderRules::isSelected(_chips[i], current));
}

void MonthSlider::follow(const DateFilter &filter)
{
    refreshMarks();
    const bool changed = MonthSliderRules::changed(_lastFilter, filter);
    // Stored even when a scroll is already waiting. The queued call reads the provider's state
    // when it runs, so several changes in a row end in one scroll, to the latest period.
    _lastFilter = filter;
    if (!changed || _scrollPending)
        return;
    _scrollPending = true;
    // After the current frame, so a strip that is still being laid out has its size.
    QTimer::singleShot(0, this, [this] {
        if (const auto target = MonthSliderRules::scrollTarget(categoryDateProvider().state()))
            scrollToYearMonth(target->first, target->second);
        _scrollPending = false;
    });
}

void MonthSlider::scrollToYearMonth(int year, int month)
{
    const std::optional<int> index = MonthSliderRules::chipIndex(_chips, year, month);
    if (!index)
        return;
    QScrollBar *bar = _area->horizontalScrollBar();
    // The chip with index 3 and a stride of 92 scrolls to 276 while the chip itself starts at 288,
    // which leaves its 12 of spacing visible on the left. Near the end of the strip the scroll bar
    // limits the value to its own maximum.
    const double to = *index * MonthSliderRules::kChipStride;
    // The animation is tied to the slider, not to the bar, so a step that comes after the bar is
    // gone must do nothing.
    QPointer<QScrollBar> guard = bar;
    Animations::run(this, bar->value(), to, 300, QEasingCurve::InOutQuad, [guard](double v) {
        if (guard)
            guard->setValue(int(v));
    });
}

void MonthSlider::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events come again each time the strip is hidden and shown; the start position is
    // applied only for the first, so later scrolling is kept.
    if (_started)
        return;
    _started = true;
    if (_year > 0)
        QTimer::singleShot(0, this, [this] { scrollToYearMonth(_year, _month); });
}

void MonthSlider::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const int from = focusedCell(_cells);
    if (from >= 0 && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        // The year chip before (Page Up) or after (Page Down) the focused chip.
        const int step = key == Qt::Key_PageUp ? -1 : 1;
        for (int i = from + step; i >= 0 && i < int(_chips.size()); i += step) {
            if (_chips[size_t(i)].isYearFilter()) {
                _cells[i]->setFocus(Qt::OtherFocusReason);
                _area->ensureWidgetVisible(_cells[i], 12, 0);
                break;
            }
        }
        // Accepted even when there is no year chip in that direction, so the key does not go on to
        // a parent.
        e->accept();
        return;
    }
    // When moveCellFocus() reports no move, the key falls through to the base class.
    if ((key == Qt::Key_Left || key == Qt::Key_Right)
        && moveCellFocus(_cells, key, int(_cells.size()), 1, _area)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
