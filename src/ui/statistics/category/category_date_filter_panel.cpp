/*
 * Lets the user choose the period for the category statistics from presets, a month start option
 * or a custom range. rebuild() creates the whole body from the date provider, the month start flag
 * and the unfinished range in _custom, and it runs again whenever one of these changes. Presets
 * and a confirmed range go through _callback(), which stores the filter in the provider and then
 * informs the owner. Dates picked for a custom range stay in _custom and reach the provider only
 * through confirm().
 */
#include "ui/statistics/category/category_date_filter_panel.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/period/category_date_provider.h"
#include "core/statistics/single_stat_chart_rules.h"
#include "core/statistics/single_stat_providers.h"
#include "generated/l10n/s.h"
#include "ui/base/fitted_text.h"
#include "ui/theme/theme_state.h"
#include "ui/utils/date_picker_sheet_v2.h"
#include "ui/v2/styles/colors_v2.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace category_date_panel {
// Goes through nowMs() rather than asking Qt for the date, so the panel follows the application's
// clock; the result is the local calendar day.
QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs()).date();
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = currentTheme().font(TextRole::BodyMedium);
    f.setBold(true);
    label->setFont(f);
    return label;
}
} // namespace category_date_panel

// The selection is fixed at construction, and painting reads _selected rather than the button's
// checked state. To show another selection the panel builds new buttons.
FixedPeriodButton::FixedPeriodButton(const QString &title, bool selected, bool outlined, QWidget *parent)
    : DVTappable(parent)
    , _title(title)
    , _selected(selected)
    , _outlined(outlined)
{
    setSemanticsLabel(title);
    setFixedHeight(36);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    setChecked(selected);
}

void FixedPeriodButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QColor secondary = theme.color(ColorRole::Secondary);
    // Filled buttons show selection by background and bold text, outlined ones by the colour of
    // border and text. An outlined button keeps the card background and normal weight even when
    // selected.
    QColor fill = _outlined ? theme.color(ColorRole::Card)
                            : (_selected ? selectedItemSoftBgColorV2(theme) : theme.color(ColorRole::Canvas));
    if (isDown())
        fill = fill.darker(106);
    // The half pixel inset puts the border, one unit wide, fully inside the widget instead of
    // being cut at its edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(fill);
    if (_outlined)
        p.setPen(QPen(_selected ? secondary : softDividerColorV2(theme), 1));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, 8, 8);
    QFont f = theme.font(TextRole::BodyMedium);
    f.setWeight(_selected && !_outlined ? QFont::Bold : QFont::Normal);
    p.setPen(_selected ? secondary : theme.color(_outlined ? ColorRole::Hint : ColorRole::SubtitleText));
    drawFittedText(p, r.adjusted(4, 0, -4, 0).toRect(), _title, f);
}

CategoryDateFilterPanel::CategoryDateFilterPanel(std::function<void()> onChange, QWidget *parent)
    : BaseFilterPanel({}, parent)
    , _onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("category_date_filter_panel"));
    auto *content = new QWidget(this);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(16, 12, 16, 16);
    setContent(content);
    // Changes made outside the panel arrive through these signals too, so the buttons follow the
    // shared state and not just taps made here.
    connect(&categoryDateProvider(), &CategoryDateProvider::changed, this, &CategoryDateFilterPanel::rebuild);
    connect(&SingleStatProviders::instance(), &SingleStatProviders::useBookStartDateChanged, this,
        &CategoryDateFilterPanel::rebuild);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

void CategoryDateFilterPanel::rebuild()
{
    using category_date_panel::heading;
    // Deletion is deferred because rebuild() is often called from the tap handler of a button
    // inside this body; deleting it at once would destroy the button while its handler is still
    // running.
    if (_body)
        _body->deleteLater();
    // The list holds plain pointers to buttons of the old body, so it must be emptied before the
    // new ones are added.
    _presets.clear();
    _body = new QWidget(content());
    auto *col = new QVBoxLayout(_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const DateFilter &p = categoryDateProvider().state();
    const QDate today = category_date_panel::today();
    const bool custom = _custom.has_value();

    col->addWidget(heading(S::bill_time(), _body));
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    // The order must match CategoryDatePanelRules::Preset, since the index is cast to it both here
    // and in tapPreset().
    const QStringList titles { S::date_filter_this_month(), S::date_filter_last_month(),
        S::date_filter_this_year(), S::date_filter_last_year(), CategoryDatePanelRules::twoYearTitle(today),
        S::all() };
    for (int i = 0; i < titles.size(); ++i) {
        const auto preset = CategoryDatePanelRules::Preset(i);
        auto *b = new FixedPeriodButton(
            titles[i], CategoryDatePanelRules::presetSelected(preset, p, custom, today), false, _body);
        b->setObjectName(QStringLiteral("category_date_preset_") + QString::number(i));
        b->setOnTap([this, i] { tapPreset(i); });
        _presets << b;
        // The first four presets fill the top row. The fifth spans two columns of the second row
        // for its longer title, and the last takes the third column.
        if (i < 4)
            grid->addWidget(b, 0, i);
        else if (i == 4)
            grid->addWidget(b, 1, 0, 1, 2);
        else
            grid->addWidget(b, 1, 2);
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    col->addLayout(grid);

    _monthStart = nullptr;
    const std::optional<BookConfig> config = BookManager::instance().currentBook().config;
    // The row exists only for some books, so _monthStart stays null otherwise. The rule has to
    // refuse a missing configuration, because startDay is read from it below.
    if (CategoryDatePanelRules::showsMonthStartRow(config)) {
        _monthStart = new QWidget(_body);
        _monthStart->setObjectName(QStringLiteral("category_date_month_start"));
        auto *ms = new QVBoxLayout(_monthStart);
        ms->setContentsMargins(0, 0, 0, 0);
        ms->setSpacing(12);
        ms->addWidget(heading(S::book_range_title(), _monthStart));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // The two buttons are opposites of one flag, so exactly one of them is selected.
        const bool useBook = SingleStatProviders::instance().useBookStartDate();
        auto *book = new FixedPeriodButton(S::book_setting() + QStringLiteral(" (")
                + QString::number(config->startDay) + S::date_prefix() + QStringLiteral(")"),
            useBook, false, _monthStart);
        book->setObjectName(QStringLiteral("category_date_book_start"));
        book->setOnTap([this] { chooseBookStart(true); });
        auto *plain = new FixedPeriodButton(
            S::budget_entry_type_default() + QStringLiteral(" (1") + S::date_prefix() + QStringLiteral(")"),
            !useBook, false, _monthStart);
        plain->setObjectName(QStringLiteral("category_date_default_start"));
        plain->setOnTap([this] { chooseBookStart(false); });
        row->addWidget(book);
        row->addWidget(plain);
        row->addStretch(1);
        ms->addLayout(row);
        col->addWidget(_monthStart);
    }

    col->addWidget(heading(S::date_title_custom(), _body));
    auto *customRow = new QHBoxLayout;
    customRow->setSpacing(0);
    // Either end of the range can be missing while the user is still choosing; that button then
    // shows its placeholder and looks unselected.
    const auto startText = _custom && _custom->start ? _custom->start->toString(QStringLiteral("yyyy-MM-dd"))
                                                     : S::common_start_date();
    const auto endText = _custom && _custom->end ? _custom->end->toString(QStringLiteral("yyyy-MM-dd"))
                                                 : S::common_end_date();
    auto *start = new FixedPeriodButton(startText, _custom && _custom->start, true, _body);
    start->setObjectName(QStringLiteral("category_date_custom_start"));
    auto *end = new FixedPeriodButton(endText, _custom && _custom->end, true, _body);
    end->setObjectName(QStringLiteral("category_date_custom_end"));
    // The date picker is asynchronous and can outlast the panel, so both the tap and the later
    // result check this pointer.
    QPointer self = this;
    // Copied by value because the handlers run after this method has returned and its local
    // reference p is gone.
    const std::optional<QDateTime> initial = p.start;
    start->setOnTap([self, initial] {
        if (self)
            fireAndForget(showCupertinoDatePickerV2(self, initial,
                              [self](const QDateTime &d) {
                                  if (self)
                                      self->pickStart(d.date());
                              }),
                "custom start");
    });
    end->setOnTap([self, initial] {
        if (self)
            fireAndForget(showCupertinoDatePickerV2(self, initial,
                              [self](const QDateTime &d) {
                                  if (self)
                                      self->pickEnd(d.date());
                              }),
                "custom end");
    });
    auto *dash = new QLabel(QStringLiteral("-"), _body);
    dash->setFixedWidth(36);
    dash->setAlignment(Qt::AlignCenter);
    customRow->addWidget(start, 3);
    customRow->addWidget(dash);
    customRow->addWidget(end, 3);
    customRow->addStretch(2);
    auto *confirm = new FixedPeriodButton(S::common_confirm(), true, false, _body);
    confirm->setObjectName(QStringLiteral("category_date_confirm"));
    confirm->setFixedWidth(72);
    // The explicit this-> is needed because the local button named confirm hides the method.
    confirm->setOnTap([this] { this->confirm(); });
    // The button appears once a start or an end has been picked and goes away when a preset clears
    // the range.
    confirm->setVisible(custom);
    _confirm = confirm;
    customRow->addWidget(confirm);
    col->addLayout(customRow);
    // A new, hidden label with each rebuild, so an earlier error disappears as soon as another
    // date is picked.
    _message = new QLabel(_body);
    _message->setObjectName(QStringLiteral("category_date_message"));
    _message->setFont(currentTheme().font(TextRole::BodySmall));
    _message->hide();
    col->addWidget(_message);
    _column->addWidget(_body);
}

// The provider is updated before _onChange runs, so the owner already finds the new filter there.
// Its changed signal leads to rebuild(), so callers should not hold on to buttons across this
// call.
void CategoryDateFilterPanel::_callback(const DateFilter &filter)
{
    DateFilter copy; // all time unless the filter is a whole period
    copy.copy(filter);
    categoryDateProvider().setState(copy);
    if (_onChange)
        _onChange();
}

void CategoryDateFilterPanel::tapPreset(int preset)
{
    // Cleared before the filter is applied, so that a rebuild triggered by the provider already
    // marks the preset and not the custom range.
    _custom.reset();
    const DateFilter f = CategoryDatePanelRules::presetFilter(
        CategoryDatePanelRules::Preset(preset), category_date_panel::today());
    _callback(f);
    // Needed even when the preset equals the active filter: the dropped range and its confirm
    // button still have to vanish.
    rebuild();
}

// The flag is stored first, so the month filter is created again with the new choice in place.
void CategoryDateFilterPanel::chooseBookStart(bool useBook)
{
    SingleStatProviders::instance().setUseBookStartDate(useBook);
    _refreshCurrentFilter();
}

void CategoryDateFilterPanel::_refreshCurrentFilter()
{
    // Only a month filter is made again, from its own year and month. Any other period stays as it
    // is, and the owner is not informed.
    const DateFilter &p = categoryDateProvider().state();
    if (p.isMonthFilter())
        _callback(DateFilter::create(p.year, p.month));
}

// Changes the draft alone; the statistics keep their current period until the range is confirmed.
void CategoryDateFilterPanel::pickStart(const QDate &day)
{
    _custom = CategoryDatePanelRules::pickStart(_custom, day);
    rebuild();
}

void CategoryDateFilterPanel::pickEnd(const QDate &day)
{
    _custom = CategoryDatePanelRules::pickEnd(_custom, day);
    rebuild();
}

// Returns true only when a range was applied. With nothing picked it returns false silently; when
// the rules reject the draft it shows the message in the panel and as a toast, and the draft is
// kept for completion.
bool CategoryDateFilterPanel::confirm()
{
    if (!_custom)
        return false;
    const std::optional<DateFilter> range = CategoryDatePanelRules::confirmCustom(*_custom);
    if (!range) {
        // Half a range would read as all time; the user finishes it first.
        _message->setText(S::error_choose_date_range());
        _message->show();
        toast(S::error_choose_date_range());
        return false;
    }
    // _custom is not cleared here, so the confirmed dates remain visible in the custom row.
    _callback(*range);
    return true;
}
