/*
 * Lets the user pick the statistics period from six presets or from a custom start and end date.
 * The panel keeps no period itself: taps and picked dates go to StatTimePanelModel, and its
 * changed signal brings refresh(), which writes labels and selection back to the buttons. The same
 * button class serves both parts, filled for presets and bordered for dates.
 */
#include "ui/statistics/filter/stat_filter_time_panel.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/fitted_text.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/utils/date_picker_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/option_row_styles.h"
#include "utils/datetime_exts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace stat_time_panel {
constexpr int kButtonHeight = 33;
constexpr int kGap = 12;
// Equals three gaps of 12, which the width sum in resizeEvent() relies on.
constexpr int kDash = 36;
} // namespace stat_time_panel

StatDateRangeButton::StatDateRangeButton(bool bordered, QWidget *parent)
    : DVTappable(parent)
    , _bordered(bordered)
{
    setFixedHeight(stat_time_panel::kButtonHeight);
    // The width hint is ignored, so the layout's stretch sets the width and a long label cannot
    // widen its column.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void StatDateRangeButton::setState(const QString &label, bool selected)
{
    _label = label;
    _selected = selected;
    // A preset is a choice that can be on or off; a bordered date button opens a picker and is not
    // checkable. There `selected` means that a date is set, and it shows in the border and the
    // text.
    setCheckable(!_bordered);
    setChecked(selected);
    setAccessibleName(label);
    update();
}

QSize StatDateRangeButton::sizeHint() const
{
    return QSize(80, stat_time_panel::kButtonHeight);
}

void StatDateRangeButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    // Half a pixel inwards, so the 1-wide border falls on whole pixels and is not cut at the
    // widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QFont font = theme.font(TextRole::BodySmall);
    QColor text = textRoleColor(TextRole::BodySmall)(theme);
    if (_bordered) {
        p.setPen(QPen(theme.color(_selected ? ColorRole::AccentV2 : ColorRole::Divider), 1));
        p.setBrush(Qt::NoBrush);
        if (_selected) {
            text = theme.color(ColorRole::AccentV2);
            font.setWeight(QFont::Bold);
        }
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(_selected ? ColorRole::SelectedItemSoftBgV2 : ColorRole::PageBgV2));
        if (_selected) {
            text = theme.color(ColorRole::AccentV2);
            font.setWeight(QFont::Bold);
        }
    }
    p.drawRoundedRect(r, 6, 6);
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::AccentV2), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
    }
    p.setPen(text);
    drawFittedText(p, rect().adjusted(6, 0, -6, 0), _label, font);
}

StatFilterTimePanel::StatFilterTimePanel(
    StatTimePanelModel *model, std::optional<DateFilter> initialFilter, QWidget *parent)
    : QWidget(parent)
    , _model(model)
{
    using namespace stat_time_panel;
    setObjectName(QStringLiteral("stat_filter_time_panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(themedLabel(S::export_date_range(),
        textStyleOf(TextRole::BodyMedium, std::nullopt, 700), textRoleColor(TextRole::BodyMedium), this));
    column->addSpacing(12);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    // The index ties things together: preset i in the model's list labels button i, and
    // tapPreset(i) reports it. A change of order in the model needs the same change in the grid
    // below.
    for (int i = 0; i < 6; ++i) {
        auto *b = new StatDateRangeButton(false, this);
        b->setObjectName(QStringLiteral("stat_time_preset_%1").arg(i));
        b->setOnTap([this, i] {
            if (_model)
                _model->tapPreset(i);
        });
        _presets.push_back(b);
    }
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(_presets[static_cast<size_t>(i)], 0, i);
        grid->setColumnStretch(i, 1);
    }
    // Last year takes one column, the two years two; the fourth stays empty.
    grid->addWidget(_presets[4], 1, 0);
    // Row 1, column 1, one row high and two columns wide.
    grid->addWidget(_presets[5], 1, 1, 1, 2);
    column->addLayout(grid);
    column->addSpacing(16);
    column->addWidget(themedLabel(S::date_title_custom(),
        textStyleOf(TextRole::BodyMedium, std::nullopt, 700), textRoleColor(TextRole::BodyMedium), this));
    column->addSpacing(12);

    auto *customLine = new QHBoxLayout;
    customLine->setContentsMargins(0, 0, 0, 0);
    customLine->setSpacing(0);
    // The dates sit in a widget of their own so that resizeEvent() can fix their joint width while
    // the confirm button stays at the right.
    _customRow = new QWidget(this);
    auto *custom = new QHBoxLayout(_customRow);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(0);
    _start = new StatDateRangeButton(true, _customRow);
    _start->setObjectName(QStringLiteral("stat_time_custom_start"));
    _start->setOnTap([this] { fireAndForget(_pickDate(true), "time panel: start date"); });
    _end = new StatDateRangeButton(true, _customRow);
    _end->setObjectName(QStringLiteral("stat_time_custom_end"));
    _end->setOnTap([this] { fireAndForget(_pickDate(false), "time panel: end date"); });
    auto *dash = themedLabel(QStringLiteral("-"), textStyleOf(TextRole::BodyMedium),
        textRoleColor(TextRole::BodyMedium), _customRow);
    dash->setAlignment(Qt::AlignCenter);
    dash->setFixedWidth(kDash);
    custom->addWidget(_start, 1);
    custom->addWidget(dash);
    custom->addWidget(_end, 1);
    customLine->addWidget(_customRow);
    customLine->addStretch(1);
    DVBtnV2::PrimaryOptions confirmOptions;
    confirmOptions.semanticsIdentifier = QStringLiteral("stat_time_custom_confirm");
    _confirm = DVBtnV2::primary(
        S::common_confirm(),
        [this] {
            if (_model)
                _model->confirmCustom();
        },
        confirmOptions);
    _confirm->setParent(this);
    customLine->addWidget(_confirm);
    column->addLayout(customLine);

    connect(_model, &StatTimePanelModel::changed, this, &StatFilterTimePanel::refresh);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // Comes after the connection and after the buttons exist, because a change signalled during
    // start() runs refresh(), which uses them.
    if (_model)
        _model->start(initialFilter);
    // Fills in the labels even if start() signalled no change.
    refresh();
}

// Copies the model's state to the buttons, and is the one place that does so. It can run at any
// time after construction, as it depends on nothing but the model.
void StatFilterTimePanel::refresh()
{
    if (!_model)
        return;
    const auto presets = _model->presets();
    // Stops at the shorter of the two lists, so a differing number of presets cannot run past
    // either end.
    for (size_t i = 0; i < presets.size() && i < _presets.size(); ++i)
        _presets[i]->setState(presets[i].label, presets[i].selected);
    const auto &range = _model->customRange();
    // The range and each of its ends are optional. With just a start date set, the start button
    // shows the date as selected, while the end button shows its prompt unselected.
    const bool hasStart = range && range->start;
    const bool hasEnd = range && range->end;
    _start->setState(
        hasStart ? DateTimeExtension::formattedDate(*range->start) : S::common_start_date(), hasStart);
    _end->setState(hasEnd ? DateTimeExtension::formattedDate(*range->end) : S::common_end_date(), hasEnd);
    _confirm->setVisible(_model->showConfirm());
}

void StatFilterTimePanel::resizeEvent(QResizeEvent *)
{
    using namespace stat_time_panel;
    // As wide as three grid columns and their two gaps.
    const int w = width() - 24;
    // The panel's side margins are already off `w`, and kDash stands in for the grid's three gaps.
    // A panel 388 wide has w = 364, so a column is (364 - 36) / 4 = 82 and the row 82 * 3 + 24 =
    // 270, ending level with the third column. In a very narrow panel the sum turns negative and
    // is held at 0.
    _customRow->setFixedWidth(std::max(0, (w - kDash) / 4 * 3 + 2 * kGap));
}

void StatFilterTimePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme()));
}

// Opens the date picker for one end of the custom range. The result does not come back through the
// await but through the `chosen` callback, which hands it to the model; the buttons then follow by
// way of changed and refresh().
QCoro::Task<> StatFilterTimePanel::_pickDate(bool isStart)
{
    QPointer self = this;
    if (!_model)
        co_return;
    const auto &range = _model->customRange();
    // Copied out before the await, since `range` refers to data inside the model. No range, or an
    // end not yet set, gives the picker no initial date.
    std::optional<QDateTime> initial = range ? (isStart ? range->start : range->end) : std::nullopt;
    // The callback holds the model through a guarded pointer and does not touch the panel, so a
    // date reported after either is gone does no harm.
    QPointer<StatTimePanelModel> model = _model;
    auto chosen = [model, isStart](const QDateTime &date) {
        if (model)
            model->checkCustomFilter(date, isStart);
    };
    // Nothing after this line uses the panel, so it may go away while the picker is open.
    co_await showCupertinoDatePickerV2(this, initial, chosen);
}
