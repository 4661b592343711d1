/*
 * Lets the user choose how a repeat task recurs: a scrolling row of type chips, a hint, and below
 * them a stack of pages with one way of choosing per kind of rule. The rule being edited lives in
 * _choice, and the widgets are a view of it. A tap on a chip or the add button changes _choice and
 * then calls refresh(), which sets chips, hint and page from it again, while the wheels write to
 * _choice without a refresh. show() puts the picker in a confirm sheet; confirming runs
 * onConfirm(), which hands type and values to the callback, and the sheet stays open when _choice
 * yields no result.
 */
#include "ui/cycle/repeattask/widget/repeat_task_repeat_picker.h"

#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/cycle/cycle_option_sheet.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/datepicker/number_wheel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace repeat_picker_detail {
// Column counts of the chip grids: item i goes to row i / columns and column i % columns, so month
// option index 9 lands in row 1, column 2.
constexpr int kMonthColumns = 7;
constexpr int kYearColumns = 4;

// The daily and legal-workday content: nothing to choose, a picture.
class Illustration : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return { 120, 120 }; }

protected:
    // Asks for the picture in device pixels and draws it into a box of 120 logical pixels, so it
    // stays sharp on scaled screens: at a ratio of 1.5 it requests 180 x 180. A null image leaves
    // the area blank.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        const QImage img = IconPixmapCache::instance().icon(
            QStringLiteral("assets/icons/book_blank.png"), QSize(int(120 * dpr), int(120 * dpr)));
        const QRect box((width() - 120) / 2, (height() - 120) / 2, 120, 120);
        if (!img.isNull())
            p.drawImage(box, img);
    }
};

QLabel *text(const QString &t, TextRole role, ColorRole color, QWidget *parent)
{
    auto *l = new QLabel(t, parent);
    l->setFont(currentTheme().font(role));
    bindThemePalette(l, { { QPalette::WindowText, roleColor(color) } });
    return l;
}

int indexOfType(const QString &type)
{
    return int(RepeatRuleChoice::types().indexOf(type));
}
} // namespace repeat_picker_detail

// Builds the pages once, up front; switching type later only changes which one is visible. The
// order in which pages join _content is their index, and refresh() picks them by that number, so a
// page added in the middle shifts the ones after it.
RepeatTaskRepeatPicker::RepeatTaskRepeatPicker(
    std::optional<RepeatConfig> initialRepeat, OnConfirmed onRepeatConfirmed, QWidget *parent)
    : QWidget(parent)
    , _choice(initialRepeat)
    , _onConfirmed(std::move(onRepeatConfirmed))
{
    namespace d = repeat_picker_detail;
    setObjectName(QStringLiteral("repeat_task_repeat_picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(8);

    auto *chips = new QWidget(this);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (const QString &type : RepeatRuleChoice::types()) {
        auto *chip = new CycleChip(RepeatRuleChoice::typeTitle(type), chips);
        chip->setObjectName(QStringLiteral("repeat_type_") + type);
        // Captures type by value, because the loop variable is a reference that is gone by the
        // time the chip is tapped.
        chip->setOnTap([this, type] { selectType(type); });
        chipRow->addWidget(chip);
        _typeChips << chip;
    }
    chipRow->addStretch(1);
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Measured after the chips are in the row, since the height comes from their size hint.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 4);
    chipScroll->viewport()->setAutoFillBackground(false);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // QScrollArea::setWidget() switches auto-fill on for the widget it takes, so this has to come
    // after that call or the chips get an opaque background.
    chips->setAutoFillBackground(false);
    chips->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(chipScroll);

    _hint = d::text(QString(), TextRole::BodySmall, ColorRole::Hint, this);
    _hint->setObjectName(QStringLiteral("repeat_picker_hint"));
    _hint->setWordWrap(true);
    column->addWidget(_hint);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    bindThemePalette(line, { { QPalette::WindowText, roleColor(ColorRole::DividerV2) } });
    column->addWidget(line);

    auto *contentBox = new QWidget(this);
    // One height for the whole stack keeps the picker from changing size when another type is
    // chosen.
    contentBox->setFixedHeight(kContentHeight);
    _content = new QStackedLayout(contentBox);
    column->addWidget(contentBox);

    // 0: daily and legal workday.
    _content->addWidget(new d::Illustration(contentBox));

    // 1: weekly.
    auto *week = new QWidget(contentBox);
    auto *weekGrid = new QGridLayout(week);
    weekGrid->setContentsMargins(0, 8, 0, 0);
    weekGrid->setSpacing(8);
    const QStringList days { QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
        QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日") };
    for (int i = 0; i < days.size(); ++i) {
        auto *chip = new CycleChip(days.at(i), week);
        // Weekdays are stored as the strings "1" for 周一 to "7" for 周日; refresh() rebuilds the same
        // strings from the chip's index.
        const QString value = QString::number(i + 1);
        chip->setObjectName(QStringLiteral("repeat_week_") + value);
        // Asks for the opposite of what the chip shows now; the chip itself is set by refresh()
        // from what _choice then holds.
        chip->setOnTap([this, chip, value] {
            _choice.updateValues(value, !chip->selected());
            refresh();
        });
        weekGrid->addWidget(chip, i / 4, i % 4);
        _weekChips << chip;
    }
    // The seven chips fill rows 0 and 1 (four and three), so the empty row 2 takes the spare
    // height and keeps them at the top.
    weekGrid->setRowStretch(2, 1);
    _content->addWidget(week);

    // 2: monthly.
    auto *month = new QWidget(contentBox);
    auto *monthGrid = new QGridLayout(month);
    monthGrid->setContentsMargins(0, 8, 0, 0);
    monthGrid->setSpacing(6);
    const QList<int> &options = RepeatRuleChoice::monthOptions();
    for (int i = 0; i < options.size(); ++i) {
        const int value = options.at(i);
        auto *chip = new CycleChip(RepeatRuleChoice::monthLabel(value), month);
        chip->setObjectName(QStringLiteral("repeat_month_") + QString::number(value));
        // A false result means the value was not taken and the user is told of the limit.
        // refresh() runs either way, so the chip shows what _choice really holds.
        chip->setOnTap([this, chip, value] {
            if (!_choice.toggleMonthValue(value, !chip->selected()))
                toast(RepeatRuleChoice::limitText());
            refresh();
        });
        // Option 32 gets two columns for its label. Positions come from the list index alone and
        // don't allow for the extra column, so an option placed after it in the same row would
        // overlap it.
        const int cells = value == 32 ? 2 : 1;
        monthGrid->addWidget(chip, i / d::kMonthColumns, i % d::kMonthColumns, 1, cells);
        _monthChips << chip;
    }
    monthGrid->setRowStretch(5, 1);
    _content->addWidget(month);

    // 3: yearly.
    auto *year = new QWidget(contentBox);
    auto *yearColumn = new QVBoxLayout(year);
    yearColumn->setContentsMargins(0, 8, 0, 0);
    _yearDates = new QWidget(year);
    _yearGrid = new QGridLayout(_yearDates);
    _yearGrid->setContentsMargins(0, 0, 0, 0);
    _yearGrid->setSpacing(6);
    yearColumn->addWidget(_yearDates);
    auto *wheels = new QHBoxLayout();
    NumberWheelStyle wheelStyle;
    wheelStyle.visibleRows = 3;
    wheelStyle.rowHeight = 36;
    wheelStyle.cellWidth = 80;
    auto *monthWheel = new NumberWheel(1, 12, 1, wheelStyle, year);
    monthWheel->setObjectName(QStringLiteral("repeat_year_month_wheel"));
    monthWheel->setMouseDragEnabled(true);
    monthWheel->setFocusPolicy(Qt::StrongFocus);
    monthWheel->setLabelBuilder(
        [](int m) { return QString::number(m) + S::repeat_task_value_format_month(); });
    // The month and day wheels only note the pending date in _choice; it joins the list of dates
    // when the add button calls addYearDate().
    monthWheel->setOnChanged([this](int m) { _choice.yearMonth = m; });
    auto *dayWheel = new NumberWheel(1, 31, 1, wheelStyle, year);
    dayWheel->setObjectName(QStringLiteral("repeat_year_day_wheel"));
    dayWheel->setMouseDragEnabled(true);
    dayWheel->setFocusPolicy(Qt::StrongFocus);
    dayWheel->setLabelBuilder(
        [](int day) { return QString::number(day) + S::repeat_task_value_format_day(); });
    dayWheel->setOnChanged([this](int day) { _choice.yearDay = day; });
    wheels->addStretch(1);
    wheels->addWidget(monthWheel);
    wheels->addWidget(dayWheel);
    wheels->addStretch(1);
    yearColumn->addLayout(wheels);
    DVBtnV2::OutlineOptions addOptions;
    addOptions.semanticsIdentifier = QStringLiteral("repeat_year_add");
    auto *add = DVBtnV2::primaryOutline(
        S::common_add_with_plus(),
        [this] {
            // Only Limit is reported to the user; with any other result the refreshed list is the
            // sole feedback.
            if (_choice.addYearDate() == RepeatRuleChoice::YearAdd::Limit)
                toast(RepeatRuleChoice::limitText());
            refresh();
        },
        addOptions);
    yearColumn->addWidget(add);
    yearColumn->addStretch(1);
    _content->addWidget(year);

    // 4: every N days.
    auto *step = new QWidget(contentBox);
    auto *stepRow = new QHBoxLayout(step);
    stepRow->addStretch(1);
    stepRow->addWidget(
        d::text(S::repeattask_repeat_bystep_prefix(), TextRole::BodyLarge, ColorRole::PrimaryTextV2, step));
    _stepWheel
        = new NumberWheel(1, RepeatRuleChoice::kMaxStep, RepeatRuleChoice::kDefaultStep, wheelStyle, step);
    _stepWheel->setObjectName(QStringLiteral("repeat_step_wheel"));
    _stepWheel->setMouseDragEnabled(true);
    _stepWheel->setFocusPolicy(Qt::StrongFocus);
    // updateValues() is given no type, so the check keeps a wheel movement from writing a day
    // count while another type is selected.
    _stepWheel->setOnChanged([this](int n) {
        if (_choice.type() == QLatin1String("bystep"))
            _choice.updateValues(QString::number(n), true, true);
    });
    stepRow->addWidget(_stepWheel);
    stepRow->addWidget(
        d::text(S::register_day_suffix(), TextRole::BodyLarge, ColorRole::PrimaryTextV2, step));
    stepRow->addStretch(1);
    _content->addWidget(step);

    // 5: a type the picker does not know.
    _content->addWidget(new QWidget(contentBox));
    // Must stay last: refresh() uses the chips, the step wheel, the year grid and the stack, which
    // all have to exist by then.
    refresh();
}

void RepeatTaskRepeatPicker::selectType(const QString &type)
{
    _choice.setType(type);
    refresh();
}

// Call this after a change to _choice that the widgets should show. Week, month and year values
// are read by type name, not from the current type, so hidden pages are brought up to date too.
void RepeatTaskRepeatPicker::refresh()
{
    const QString type = _choice.type();
    for (int i = 0; i < _typeChips.size(); ++i)
        _typeChips[i]->setSelected(RepeatRuleChoice::types().at(i) == type);
    _hint->setText(_choice.hint());
    // Starts at the blank page, so a type matched by no branch below shows nothing to choose.
    int page = 5;
    if (type == QLatin1String("day") || type == QLatin1String("workday"))
        page = 0;
    else if (type == QLatin1String("week"))
        page = 1;
    else if (type == QLatin1String("month"))
        page = 2;
    else if (type == QLatin1String("year"))
        page = 3;
    else if (type == QLatin1String("bystep"))
        page = 4;
    // ensureStepValue() comes first so that there is a value to read. A missing or non-numeric
    // value converts to 0, fails the range check and leaves the wheel where it is; a stored "3"
    // with the wheel at 1 moves it to 3. The wheel's handler doesn't call refresh(), so moving it
    // here cannot loop.
    if (page == 4) {
        _choice.ensureStepValue();
        const int n = _choice.currentValues().value(0).toInt();
        if (n >= 1 && n <= RepeatRuleChoice::kMaxStep && _stepWheel->value() != n)
            _stepWheel->moveTo(n);
    }
    _content->setCurrentIndex(page);
    // No stored values count as an empty list, which deselects the chips.
    const QStringList week = _choice.values(QStringLiteral("week")).value_or(QStringList());
    for (int i = 0; i < _weekChips.size(); ++i)
        _weekChips[i]->setSelected(week.contains(QString::number(i + 1)));
    const QStringList month = _choice.values(QStringLiteral("month")).value_or(QStringList());
    // Pairs chip i with option i, which holds because the constructor created the chips by walking
    // the same list.
    for (int i = 0; i < _monthChips.size(); ++i)
        _monthChips[i]->setSelected(month.contains(QString::number(RepeatRuleChoice::monthOptions().at(i))));
    rebuildYearDates();
}

// Throws away the date chips and makes new ones from _choice, so positions close up after a
// removal.
void RepeatTaskRepeatPicker::rebuildYearDates()
{
    while (QLayoutItem *item = _yearGrid->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // The tapped chip's own handler may still be running, as a tap leads through refresh()
            // to here; deleting the chip at once would destroy it in mid-call. Until the event
            // loop deletes it, hide() keeps it out of sight.
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting that does not delete the widget it
        // wraps.
        delete item;
    }
    const QStringList dates = _choice.values(QStringLiteral("year")).value_or(QStringList());
    for (int i = 0; i < dates.size(); ++i) {
        const QString date = dates.at(i);
        auto *chip = new CycleChip(date + QStringLiteral(" ×"), _yearDates);
        chip->setObjectName(QStringLiteral("repeat_year_date_") + date);
        chip->setSelected(true);
        // Removes by the date text, not by index, so the handler doesn't depend on the chip's
        // position.
        chip->setOnTap([this, date] {
            _choice.removeYearDate(date);
            refresh();
        });
        _yearGrid->addWidget(
            chip, i / repeat_picker_detail::kYearColumns, i % repeat_picker_detail::kYearColumns);
    }
    // Without dates the container is hidden and takes no room above the wheels.
    _yearDates->setVisible(!dates.isEmpty());
}

// Returns whether the sheet may close. Without a valid result it shows a message and skips the
// callback; otherwise the callback runs before the sheet is closed. A missing callback still
// counts as success.
bool RepeatTaskRepeatPicker::onConfirm()
{
    const auto confirmed = _choice.confirm();
    if (!confirmed) {
        toast(S::repeattask_repeat_error());
        return false;
    }
    if (_onConfirmed)
        _onConfirmed(confirmed->type, confirmed->values);
    return true;
}

QCoro::Task<> RepeatTaskRepeatPicker::show(
    QWidget *context, std::optional<RepeatConfig> initial, OnConfirmed onConfirmed)
{
    // The two closures below share this pointer: body fills it when the picker is created and
    // confirm reads it later. QPointer turns null once the picker is destroyed, so a confirm after
    // that, or before body has run, does nothing.
    auto picker = std::make_shared<QPointer<RepeatTaskRepeatPicker>>();
    std::function<QWidget *()> body = [picker, initial, onConfirmed]() -> QWidget * {
        auto *p = new RepeatTaskRepeatPicker(initial, onConfirmed);
        *picker = p;
        return p;
    };
    std::function<void(QWidget *)> confirm = [picker](QWidget *sheet) {
        if (*picker && (*picker)->onConfirm())
            closeRouteOf(sheet);
    };
    auto shown = showConfirmSheet(context, S::repeattask_repeat(), std::move(body), std::move(confirm),
        QStringLiteral("repeat_picker_sheet"));
    co_await std::move(shown);
}
