/*
 * Lets the user choose a period in a side drawer, by a preset chip or by a custom range of months.
 * A preset tap goes to updateFilter at once. A custom range takes two picker rounds, each storing
 * one month through setCustomMonth, and is reported only by Confirm. The chosen filter and the two
 * optional months are the state from which refresh derives the marks, the month labels and whether
 * Confirm shows, so a change to them must be followed by refresh.
 */
#include "ui/widget/monthpicker/date_filter_drawer.h"

#include "common/time/clock.h"
#include "core/functions.h"
#include "core/period/date_filter_drawer_rules.h"
#include "generated/l10n/s/all.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/date.h"
#include "generated/l10n/s/export.h"
#include "generated/l10n/s/misc.h"
#include "generated/l10n/s/monthpicker.h"
#include "generated/l10n/s/stat.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/monthpicker/choose_month_sheet.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"
#include "ui/widget/monthpicker/end_drawer_frame.h"
#include "utils/datetime_exts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Read from nowMs in local time, so around midnight the day is that of the user's zone.
QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date();
}

// The chips of the drawer: presets that can be marked, the two month chips
// and the Confirm chip.
class DrawerChip : public PickerCell {
public:
    // Preset and Month chips carry a checked state, which refresh sets; Confirm is a plain button
    // filled with the accent colour.
    enum class Kind { Preset, Month, Confirm };
    DrawerChip(Kind kind, QString label, QString id)
        : _kind(kind)
        , _label(std::move(label))
    {
        setCheckable(kind != Kind::Confirm);
        setSemantics(id, _label);
        setFixedHeight(32);
    }
    void setLabel(QString label)
    {
        _label = std::move(label);
        // The accessible name must follow the visible text, and a new text may need another width,
        // hence updateGeometry.
        setAccessibleName(_label);
        updateGeometry();
        update();
    }
    QString label() const { return _label; }
    QSize sizeHint() const override
    {
        // A text 50.3 wide makes a Preset chip 91 wide (50.3 + 40, rounded up) and a Month chip 71
        // wide (50.3 + 20).
        const double inset = _kind == Kind::Preset ? 12 : 2;
        // The chip's own label padding of 8 on each side comes on top.
        return { int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(_label) + 2 * (inset + 8))), 32 };
    }

protected:
    // Used both to measure and to paint, so the two agree. A checked chip is bold and may need
    // more width, which is why a change of marks calls for a new layout.
    QFont labelFont() const
    {
        const AppTheme &theme = currentTheme();
        TextStyle s = _kind == Kind::Month && !isChecked() ? theme.text(TextRole::BodySmall)
                                                           : theme.text(TextRole::BodyMedium);
        if (isChecked())
            s.weight = 700;
        return s.font();
    }
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, so the outline of width 1 stays inside the widget and falls on whole
        // pixels.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        const QColor accent = theme.color(ColorRole::Secondary);
        QColor text = isChecked() ? accent : theme.text(TextRole::BodyMedium).color;
        if (_kind == Kind::Confirm) {
            p.fillPath(path, accent);
            text = theme.color(ColorRole::OnSecondary);
        } else {
            p.fillPath(path, isChecked() ? colorWithOpacity(accent, 0.2) : theme.color(ColorRole::Canvas));
            p.setPen(QPen(isChecked() ? colorWithOpacity(accent, 0.2) : theme.color(ColorRole::Divider), 1));
            p.drawPath(path);
            // A month not yet chosen reads as a placeholder, in the colour that goes with the
            // BodySmall font labelFont picks for it.
            if (_kind == Kind::Month && !isChecked())
                text = theme.text(TextRole::BodySmall).color;
        }
        p.setFont(labelFont());
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, _label);
        // Painted last, so the pressed and focus states lie over the fill and the label.
        paintPickerCellState(p, r, isDown(), hasFocus());
    }

private:
    Kind _kind;
    QString _label;
};

QString presetLabel(DateFilterDrawerRules::Preset preset)
{
    using DateFilterDrawerRules::Preset;
    switch (preset) {
    case Preset::ThisYear:
        return S::date_filter_this_year();
    case Preset::LastYear:
        return S::date_filter_last_year();
    case Preset::TwoYears:
        // This title comes from the filter itself and so depends on the day; it is worked out
        // once, when the drawer is built.
        return DateFilterDrawerRules::presetFilter(preset, today()).getTitle();
    case Preset::All:
        // Leaves the switch for the return below it, so the function has an answer on each path.
        break;
    }
    return S::all();
}

const char *presetId(DateFilterDrawerRules::Preset preset)
{
    using DateFilterDrawerRules::Preset;
    switch (preset) {
    case Preset::ThisYear:
        return "date_filter_this_year";
    case Preset::LastYear:
        return "date_filter_last_year";
    case Preset::TwoYears:
        return "date_filter_two_years";
    case Preset::All:
        break;
    }
    return "date_filter_all";
}

// The close button at the start of the drawer's bar: it closes the drawer.
class DrawerCloseButton : public DVTappable {
public:
    DrawerCloseButton()
    {
        setSemantics(QStringLiteral("date_filter_drawer_close"), S::common_close());
        setFixedSize(44, 44);
        setOnTap([this] {
            // Looked up at the tap, because the button is built before the drawer sits in a frame.
            if (EndDrawerFrame *frame = EndDrawerFrame::of(this))
                frame->close();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintClearIcon(p, QRectF(10, 10, 24, 24), primaryTextColorV2(currentTheme()));
        paintPickerCellState(p, QRectF(rect()).adjusted(4, 4, -4, -4), isDown(), hasFocus());
    }
};

// The card the drawer's choices sit on.
class DrawerCard : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme()));
    }
};

QLabel *boldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.weight = 700;
    label->setFont(s.font());
    bindThemePalette(label, { { QPalette::WindowText, textRoleColor(TextRole::BodyMedium) } });
    return label;
}

} // namespace

// The given filter goes through initialFilter first, so _filter may differ from it; the callback
// is not told of that.
DateFilterDrawer::DateFilterDrawer(
    DateFilter filter, std::function<void(const DateFilter &)> onFilterChanged, QWidget *parent)
    : QWidget(parent)
    , _onFilterChanged(std::move(onFilterChanged))
    , _filter(DateFilterDrawerRules::initialFilter(filter, today()))
{
    setObjectName(QStringLiteral("date_filter_drawer"));
    setProperty(PickerCell::kPickerKeyOwner, true);
    setAutoFillBackground(true);
    bindThemePalette(this, { { QPalette::Window, roleColor(ColorRole::Background) } });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    DVAppBarOptions bar;
    bar.leading = new DrawerCloseButton();
    bar.automaticallyImplyLeading = false;
    bar.title = S::stat_title_custom();
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.tapScrollToTop = false;
    column->addWidget(DVAppBar::build(bar));

    auto *cardWrap = new QVBoxLayout();
    cardWrap->setContentsMargins(12, 12, 12, 12);
    auto *card = new DrawerCard();
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(12, 12, 12, 12);
    l->setSpacing(0);
    l->addWidget(boldLabel(S::export_date_range()));
    l->addSpacing(12);
    _presetBox = new CellCanvas();
    // Where the chips wrap depends on the width, so a resize lays them out again.
    _presetBox->onResize = [this] { layoutPresets(); };
    for (DateFilterDrawerRules::Preset preset : DateFilterDrawerRules::kPresets) {
        auto *chip = new DrawerChip(
            DrawerChip::Kind::Preset, presetLabel(preset), QString::fromLatin1(presetId(preset)));
        // The chips sit in no layout; layoutPresets places them by hand in the box's coordinates,
        // so the box must be their parent.
        chip->setParent(_presetBox);
        chip->setOnTap([this, preset] {
            // The months go first: updateFilter refreshes, and would otherwise still show them as
            // chosen.
            clearCustom();
            // today() is read at the tap, so a drawer left open past midnight uses the new day.
            updateFilter(DateFilterDrawerRules::presetFilter(preset, today()));
        });
        _presets << chip;
    }
    l->addWidget(_presetBox);
    l->addSpacing(12);
    auto *divider = new QWidget();
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    bindThemePalette(divider, { { QPalette::Window, roleColor(ColorRole::Divider) } });
    l->addWidget(divider);
    l->addSpacing(12);
    l->addWidget(boldLabel(S::common_custom()));
    l->addSpacing(12);

    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    // Both month chips start with an empty label; the refresh at the end of the constructor fills
    // it in.
    _startChip
        = new DrawerChip(DrawerChip::Kind::Month, QString(), QStringLiteral("date_filter_start_month"));
    _startChip->setOnTap([this] { startPickMonth(true); });
    _endChip = new DrawerChip(DrawerChip::Kind::Month, QString(), QStringLiteral("date_filter_end_month"));
    _endChip->setOnTap([this] { startPickMonth(false); });
    _confirm = new DrawerChip(
        DrawerChip::Kind::Confirm, S::common_confirm(), QStringLiteral("date_filter_confirm"));
    _confirm->setOnTap([this] { confirmCustom(); });
    auto *tilde = new QLabel(QStringLiteral(" ~ "));
    bindThemePalette(tilde, { { QPalette::WindowText, textRoleColor(TextRole::BodyMedium) } });
    row->addWidget(_startChip);
    row->addWidget(tilde);
    row->addWidget(_endChip);
    row->addStretch(1);
    row->addWidget(_confirm);
    l->addLayout(row);
    cardWrap->addWidget(card);
    column->addLayout(cardWrap);
    column->addStretch(1);
    // Comes last because it uses the preset box, the month chips and _confirm, which must all
    // exist by then.
    refresh();
}

DateFilterDrawer *DateFilterDrawer::open(
    QWidget *page, DateFilter filter, std::function<void(const DateFilter &)> onFilterChanged)
{
    auto *drawer = new DateFilterDrawer(std::move(filter), std::move(onFilterChanged));
    EndDrawerFrame::open(page, drawer);
    return drawer;
}

void DateFilterDrawer::updateFilter(DateFilter filter)
{
    _filter = filter;
    refresh();
    // The callback comes last, when the state and the chips already show the new filter.
    if (_onFilterChanged)
        _onFilterChanged(filter);
}

// Does not refresh by itself; the preset tap does so next, through updateFilter.
void DateFilterDrawer::clearCustom()
{
    _customStart.reset();
    _customEnd.reset();
}

// Changes one end only and reports nothing: _filter stays as it was until confirmCustom.
void DateFilterDrawer::setCustomMonth(bool start, int year, int month)
{
    (start ? _customStart : _customEnd) = DateFilterDrawerRules::monthStart(year, month);
    refresh();
}

void DateFilterDrawer::refresh()
{
    const QDate now = today();
    // The constructor appended the chips in kPresets order, so index i means the same preset in
    // both lists.
    for (int i = 0; i < _presets.size(); ++i)
        _presets[i]->setChecked(
            DateFilterDrawerRules::isMarked(DateFilterDrawerRules::kPresets[i], _filter, now));
    // The constructor makes both as DrawerChip, which these static casts rely on.
    auto *start = static_cast<DrawerChip *>(_startChip);
    auto *end = static_cast<DrawerChip *>(_endChip);
    start->setLabel(
        _customStart ? DateTimeExtension::formattedMonth(*_customStart) : S::common_start_month());
    end->setLabel(_customEnd ? DateTimeExtension::formattedMonth(*_customEnd) : S::common_end_month());
    start->setChecked(_customStart.has_value());
    end->setChecked(_customEnd.has_value());
    // Confirm shows only once both ends are chosen, and goes again when a preset clears them.
    _confirm->setVisible(_customStart && _customEnd);
    // The marks just set change the font weight and with it the chip widths, so the row is placed
    // anew.
    layoutPresets();
}

void DateFilterDrawer::layoutPresets()
{
    // A wrapping row with 12 between the chips.
    const int width = std::max(1, _presetBox->width());
    int x = 0;
    int y = 0;
    for (PickerCell *chip : std::as_const(_presets)) {
        const QSize s = chip->sizeHint();
        // In a box 300 wide, three chips of 100 would start at 0, 112 and 224; the third would end
        // at 324, so it moves to x 0, y 44. The x > 0 test keeps a chip wider than the box from
        // leaving an empty row above it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += s.height() + 12;
        }
        // A chip wider than the box is cut to the box width.
        chip->setGeometry(x, y, std::min(s.width(), width), s.height());
        x += s.width() + 12;
    }
    // y is the top of the last row, and the chips share one height: in the example above, 44 + 32
    // = 76.
    const int height = _presets.isEmpty() ? 0 : y + _presets.first()->sizeHint().height();
    // Set only on a change: a new minimum height may resize the box, which calls this method again
    // through onResize.
    if (_presetBox->minimumHeight() != height)
        _presetBox->setMinimumHeight(height);
}

void DateFilterDrawer::startPickMonth(bool start)
{
    // The picker opens on a month worked out from the current filter and the end being picked, not
    // from a month already on that chip.
    const QDate seed = DateFilterDrawerRules::pickerSeed(_filter, start, today());
    // The drawer may be gone by the time the picker answers.
    QPointer self = this;
    showMonthPicker(
        this, DateFilter::newMonthFilter(seed.year(), seed.month()), [self, start](const DateFilter &picked) {
            // A pick that is not a single month is dropped, and the chip keeps what it had.
            if (self && picked.isMonthFilter())
                self->setCustomMonth(start, picked.year, picked.month);
        });
}

void DateFilterDrawer::confirmCustom()
{
    // Both are set while the chip is visible; the test guards the dereferences below.
    if (!_customStart || !_customEnd)
        return;
    const std::optional<DateFilter> range = DateFilterDrawerRules::customRange(*_customStart, *_customEnd);
    // Without a range nothing changes: the filter and both months stay, so the user can correct
    // one end and confirm again.
    if (!range) {
        toast(S::monthpicker_range_inverted());
        return;
    }
    // The months are kept here, unlike with a preset, so both chips stay marked.
    updateFilter(*range);
}

void DateFilterDrawer::keyPressEvent(QKeyEvent *e)
{
    QList<PickerCell *> cells = _presets;
    // The order follows the drawer from top to bottom. Confirm joins only while visible, so the
    // keys cannot move focus to a hidden chip.
    cells << _startChip << _endChip;
    if (_confirm->isVisible())
        cells << _confirm;
    int key = e->key();
    // The chips count as one line, so Up acts as Left and Down as Right, even where the presets
    // wrap.
    if (key == Qt::Key_Up)
        key = Qt::Key_Left;
    else if (key == Qt::Key_Down)
        key = Qt::Key_Right;
    // Page keys are left out and, like a key for which moveCellFocus answers false, go on to the
    // base class.
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown && moveCellFocus(cells, key, int(cells.size()), 1)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
