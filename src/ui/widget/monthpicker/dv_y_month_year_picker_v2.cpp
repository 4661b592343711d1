/*
 * Runs the sheet in which a month, a year or all time is picked, and hands the choice over as a
 * DateFilter. The model holds the mode and the pending year and month; switchMode and tapYear
 * change it, then rebuildBody or refreshMarks brings the widgets in line. The body is built anew
 * at a mode switch, so the cell lists and pointers into it last only until the next rebuild. A
 * choice in any of the three bodies ends in confirmAndClose, which reports the filter, saves the
 * book's range if needed and pops the sheet.
 */
#include "ui/widget/monthpicker/dv_y_month_year_picker_v2.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/period/book_range_mode.h"
#include "core/period/picker_grid_layout.h"
#include "generated/l10n/s/book.h"
#include "generated/l10n/s/common.h"
#include "generated/l10n/s/misc.h"
#include "generated/l10n/s/select.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/monthpicker/book_range_save.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"
#include "ui/widget/monthpicker/dv_year_picker.h"
#include "ui/widget/monthpicker/picker_row.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The local zone decides the day: 23:30 UTC on 31 December is already 1 January at UTC+8, and so
// in the next year.
QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date();
}

// A card of the sheet on the sheet-list background.
class SheetCard : public QWidget {
public:
    SheetCard() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, SheetV2Colors::sheetListV2Bg(currentTheme()));
    }
};

// The card dividers: a fixed grey in the dark theme, the theme's divider colour in the light one.
class CardDivider : public QWidget {
public:
    CardDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter(this).fillRect(
            rect(), theme.color(theme.isDark() ? ColorRole::StrongDividerV2 : ColorRole::Divider));
    }
};

QColor mediumBodyColor(const AppTheme &theme)
{
    return theme.text(TextRole::BodyMedium).color;
}

// One display-mode tile: icon over label, 64 × 64.
class ModeTile : public PickerCell {
public:
    ModeTile(QString icon, QString label, bool selected)
        : _icon(std::move(icon))
        , _label(std::move(label))
    {
        setCheckable(true);
        setChecked(selected);
        setFixedSize(64, 64);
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
        path.addRoundedRect(r, 4, 4);
        p.fillPath(path, isChecked() ? selectedItemSoftBgColorV2(theme) : pickerBtnBgColor(theme));
        const QColor tint = isChecked() ? theme.color(ColorRole::Secondary) : mediumBodyColor(theme);
        const qreal dpr = devicePixelRatioF();
        // The icon is made in device pixels, 68 × 68 at a ratio of 2, and drawn into 34 × 34
        // logical ones, which keeps it sharp.
        const QImage icon = IconPixmapCache::instance().icon(_icon, QSize(34, 34) * dpr, tint);
        // In a tile 64 wide the icon runs from 15 to 49 across and from 7 to 41 down. The label
        // gets the 19 below that, leaving 4 free at the bottom.
        const QRectF iconRect(r.center().x() - 17, 7, 34, 34);
        if (!icon.isNull())
            p.drawImage(iconRect, icon);
        QFont f = theme.font(TextRole::BodySmall);
        f.setPixelSize(12);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(tint);
        p.drawText(QRectF(0, iconRect.bottom(), r.width(), r.height() - iconRect.bottom() - 4),
            Qt::AlignCenter, _label);
        paintPickerCellState(p, r, isDown(), hasFocus(), 4);
    }

private:
    QString _icon;
    QString _label;
};

// A year chip of the strip: filled with the accent when selected.
class YearChip : public PickerCell {
public:
    explicit YearChip(int year)
        : _text(QString::number(year))
    {
        setCheckable(true);
        setFixedSize(int(PeriodSheetLayout::kChipWidth), 30);
        // refreshMarks finds the chip to mark by this identifier, so the prefix must be the same
        // in both places.
        setSemantics(QStringLiteral("year_chip_") + _text, _text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(r, 8, 8);
            p.fillPath(path, theme.color(ColorRole::Secondary));
        }
        TextStyle s = theme.text(TextRole::BodySmall);
        s.weight = isChecked() ? 700 : 400;
        p.setFont(s.font());
        p.setPen(isChecked() ? theme.color(ColorRole::OnAccentV2) : mediumBodyColor(theme));
        p.drawText(r, Qt::AlignCenter, _text);
        paintPickerCellState(p, r, isDown(), hasFocus());
    }

private:
    QString _text;
};

// A month button of the grid, 36 high.
class MonthButton : public PickerCell {
public:
    explicit MonthButton(int month)
        : _text(QString::number(month) + S::common_month())
    {
        setCheckable(true);
        setFixedHeight(int(PeriodSheetLayout::kMonthButtonHeight));
        setSemantics(QStringLiteral("month_button_%1").arg(month), _text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        p.fillPath(path, isChecked() ? selectedItemSoftBgColorV2(theme) : pickerBtnBgColor(theme));
        TextStyle s = theme.text(TextRole::BodySmall);
        s.weight = isChecked() ? 700 : 400;
        p.setFont(s.font());
        p.setPen(isChecked() ? theme.color(ColorRole::Secondary) : mediumBodyColor(theme));
        p.drawText(r, Qt::AlignCenter, _text);
        paintPickerCellState(p, r, isDown(), hasFocus());
    }

private:
    QString _text;
};

} // namespace

// _model starts from _o.initial because the options argument has been moved from by then. The mode
// card is optional; without it _modeTiles stays empty and the body alone is shown.
DVYMonthYearPickerV2::DVYMonthYearPickerV2(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _model(_o.initial, today())
{
    setObjectName(QStringLiteral("dv_y_month_year_picker_v2"));
    setProperty(PickerCell::kPickerKeyOwner, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_o.showDisplayMode) {
        auto *card = new SheetCard();
        card->setObjectName(QStringLiteral("display_mode_card"));
        auto *l = new QVBoxLayout(card);
        l->setContentsMargins(16, 16, 16, 16);
        l->setSpacing(0);
        auto *title = new QLabel(S::book_display_mode());
        title->setFont(currentTheme().font(TextRole::TitleMedium));
        bindThemePalette(title, { { QPalette::WindowText, textRoleColor(TextRole::TitleMedium) } });
        l->addWidget(title);
        l->addSpacing(16);
        auto *row = new QHBoxLayout();
        row->setSpacing(8);
        // The order of the tiles must follow the enum's values, since switchMode marks the tile
        // whose index equals int(mode).
        struct Tile {
            DVYMonthYearModeV2 mode;
            QString label;
            const char *icon;
            const char *id;
        };
        const Tile tiles[] = {
            { DVYMonthYearModeV2::month, S::book_display_mode_monthly(), "assets/nav/picker_month.svg",
                "mode_tile_month" },
            { DVYMonthYearModeV2::year, S::book_display_mode_annual(), "assets/nav/picker_year.svg",
                "mode_tile_year" },
            { DVYMonthYearModeV2::all, S::all(), "assets/nav/picker_all.svg", "mode_tile_all" },
        };
        row->addStretch(1);
        for (const Tile &t : tiles) {
            auto *tile = new ModeTile(QString::fromLatin1(t.icon), t.label, _model.mode() == t.mode);
            tile->setObjectName(QString::fromLatin1(t.id));
            // Copied out because the tap handler outlives the local array that t refers to.
            const DVYMonthYearModeV2 mode = t.mode;
            tile->setOnTap([this, mode] { switchMode(mode); });
            row->addWidget(tile);
            row->addStretch(1);
            _modeTiles << tile;
        }
        l->addLayout(row);
        column->addWidget(card);
        column->addSpacing(10);
    }
    // The box stays while the bodies inside it change. Its fixed height keeps the sheet from
    // jumping between modes, unless fitBody has to raise it.
    _bodyBox = new QWidget();
    _bodyBox->setFixedHeight(bodyHeight());
    _bodyLayout = new QVBoxLayout(_bodyBox);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    column->addWidget(_bodyBox);
    rebuildBody();
}

void DVYMonthYearPickerV2::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), SheetV2Colors::sheetHeaderV2Bg(currentTheme()));
}

void DVYMonthYearPickerV2::switchMode(DVYMonthYearModeV2 mode)
{
    // False means that the model has nothing to change, so the present body and its scroll
    // position are kept.
    if (!_model.switchMode(mode, today()))
        return;
    for (int i = 0; i < _modeTiles.size(); ++i)
        _modeTiles[i]->setChecked(int(mode) == i);
    rebuildBody();
}

void DVYMonthYearPickerV2::rebuildBody()
{
    // Hidden at once so that the layout leaves the old body out beside the new one; the deletion
    // itself waits for the event loop.
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    // The old cells are about to go, and the build methods append to these lists. Null pointers
    // tell layoutMonths, scrollStrip and keyPressEvent that the new body has no such part.
    _yearChips.clear();
    _months.clear();
    _strip = nullptr;
    _monthGrid = nullptr;
    _yearPicker = nullptr;
    switch (_model.mode()) {
    case DVYMonthYearModeV2::month:
        _body = buildMonthCard();
        break;
    case DVYMonthYearModeV2::year:
        _body = buildYearCard();
        break;
    case DVYMonthYearModeV2::all:
        _body = buildAllTips();
        break;
    }
    // Aligned to the top, so a body shorter than the box keeps its own height instead of being
    // stretched.
    _bodyLayout->addWidget(_body, 0, Qt::AlignTop);
    fitBody();
    // On a later switch the picker is already visible, and a child added then is not shown at once
    // by itself.
    _body->show();
    // The build methods create chips and month buttons unmarked, so the marks are set once the
    // lists are full.
    refreshMarks();
    // The new strip has no scroll range until it is laid out. By the time this runs the mode may
    // have changed again, hence the second test in scrollStrip.
    if (_strip)
        QTimer::singleShot(0, this, [this] { scrollStrip(); });
}

QWidget *DVYMonthYearPickerV2::buildYearCard()
{
    auto *card = new SheetCard();
    card->setObjectName(QStringLiteral("year_card"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(0, 8, 0, 0);
    DVYearPicker::Options o;
    o.firstDate = QDate(_o.minYear, 1, 1);
    o.lastDate = QDate(_o.maxYear, 1, 1);
    // A pending year of 0 or less means none is chosen, and the grid then opens on the current
    // year.
    o.selectedDate = QDate(_model.pending().year > 0 ? _model.pending().year : today().year(), 1, 1);
    o.onChanged = [this](const QDate &picked) { confirmAndClose(DateFilter::newYearFilter(picked.year())); };
    _yearPicker = new DVYearPicker(o, card);
    l->addWidget(_yearPicker);
    return card;
}

// Stacks the optional month-start row, the strip of years and the grid of months. A year tap only
// changes the pending year; the month tap completes the choice.
QWidget *DVYMonthYearPickerV2::buildMonthCard()
{
    auto *card = new SheetCard();
    card->setObjectName(QStringLiteral("month_card"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(0, 4, 0, 10);
    l->setSpacing(0);
    if (_o.showRangeConfig) {
        PickerRow::Style style;
        style.titleRole = TextRole::TitleMedium;
        style.valueRole = TextRole::BodySmall;
        style.valueColorRole = TextRole::BodyMedium;
        style.chevronSize = 18;
        style.divider = false;
        auto *row = new PickerRow(
            S::book_range_title(), BookRangeMode::startDayText(bookManager().currentBook().config), style);
        row->setObjectName(QStringLiteral("month_start_row"));
        // The current book is asked for at the tap, not captured when the card is built.
        row->setOnTap([this] { closeAndEditBook(this, bookManager().currentBook()); });
        l->addWidget(row);
        l->addWidget(new CardDivider());
    }

    auto *chips = new QWidget();
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 8, 16, 8);
    chipRow->setSpacing(int(PeriodSheetLayout::kChipGap));
    // The strip runs from the newest year down, which is why the key handling takes maxYear minus
    // the year as a chip's index.
    for (int year : PeriodSheetLayout::stripYears(_o.maxYear)) {
        auto *chip = new YearChip(year);
        chip->setOnTap([this, year] { tapYear(year); });
        chipRow->addWidget(chip);
        _yearChips << chip;
    }
    auto *strip = new QScrollArea();
    strip->setObjectName(QStringLiteral("year_strip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(int(PeriodSheetLayout::kStripHeight));
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This scroll area does not resize its content, so the row must take its full width here; that
    // width is what makes the strip scroll.
    chips->adjustSize();
    strip->setWidget(chips);
    strip->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which switches this fill on.
    chips->setAutoFillBackground(false);
    _strip = strip;
    l->addWidget(strip);
    l->addWidget(new CardDivider());

    auto *grid = new CellCanvas();
    grid->onResize = [this] { layoutMonths(); };
    grid->setObjectName(QStringLiteral("month_grid"));
    for (int m = 1; m <= 12; ++m) {
        auto *button = new MonthButton(m);
        button->setParent(grid);
        // The filter is built at the tap, so it takes the year last tapped in the strip.
        button->setOnTap([this, m] { confirmAndClose(_model.monthFilter(m)); });
        _months << button;
    }
    _monthGrid = grid;
    // Three rows of four until the grid learns its width.
    grid->setMinimumHeight(
        int(3 * PeriodSheetLayout::kMonthButtonHeight + 2 * PeriodSheetLayout::kMonthSpacing));
    auto *gridWrap = new QVBoxLayout();
    gridWrap->setContentsMargins(8, 12, 8, 4);
    gridWrap->addWidget(grid);
    l->addLayout(gridWrap);
    return card;
}

QWidget *DVYMonthYearPickerV2::buildAllTips()
{
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("all_tips"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 24, 0, 0);
    l->setSpacing(0);
    auto *image = new QLabel();
    // The picture has a light and a dark drawing; a theme switch swaps them.
    auto showPicture = [image] {
        const QString path = EmptyListHintWidget::pictureFor(true, currentTheme().isDark());
        image->setPixmap(QPixmap::fromImage(IconPixmapCache::instance().icon(path, QSize(120, 120))));
    };
    showPicture();
    // The label is the connection's context, so the connection ends with it. Each rebuild makes a
    // new label, and ThemeState would otherwise call into a deleted one.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, image, showPicture);
    image->setFixedSize(120, 120);
    l->addWidget(image, 0, Qt::AlignHCenter);
    l->addSpacing(16);
    auto *guide = new QLabel(S::book_display_mode_all_guide());
    guide->setWordWrap(true);
    guide->setAlignment(Qt::AlignCenter);
    guide->setFont(currentTheme().font(TextRole::BodyMedium));
    bindThemePalette(guide, { { QPalette::WindowText, textRoleColor(TextRole::BodyMedium) } });
    l->addWidget(guide);
    l->addSpacing(16);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(12, 0, 12, 0);
    DVBtnV2::PrimaryOptions po;
    po.semanticsIdentifier = QStringLiteral("all_confirm_button");
    // All time has no year or month to pass, so a default DateFilter is reported.
    row->addWidget(DVBtnV2::primary(
                       S::common_confirm(), [this] { confirmAndClose(DateFilter()); }, po),
        1);
    l->addLayout(row);
    return box;
}

void DVYMonthYearPickerV2::refreshMarks()
{
    // The strip marks the model's month year, which always comes from the model and not from the
    // chip that was tapped.
    const int stripYear = _model.monthYear();
    for (PickerCell *chip : std::as_const(_yearChips))
        chip->setChecked(chip->objectName() == QStringLiteral("year_chip_%1").arg(stripYear));
    // Index 0 is January. A pending month below 1 matches no button, so the grid is left unmarked.
    for (int i = 0; i < _months.size(); ++i)
        _months[i]->setChecked(_model.pending().month == i + 1);
}

// Reports nothing and keeps the sheet open; the filter goes out with the month tap that follows.
void DVYMonthYearPickerV2::tapYear(int year)
{
    _model.tapYear(year, today());
    refreshMarks();
}

// Places the month buttons by hand from the grid's present width. It runs on the grid's own resize
// as well as on the picker's show and resize, and does nothing in the modes without a grid.
void DVYMonthYearPickerV2::layoutMonths()
{
    if (!_monthGrid)
        return;
    const double available = _monthGrid->width();
    // A width given in the options wins over the window's; the grid's own width is the last
    // resort.
    const double screen = _o.screenWidth.value_or(window() ? window()->width() : available);
    const double gap = PeriodSheetLayout::kMonthSpacing;
    // Four to a row on the sheet's width, never wider than the grid allows.
    const double width = std::min(PeriodSheetLayout::monthButtonWidth(screen), (available - 3 * gap) / 4);
    // The added gap makes up for the last button having none after it. With 344 available and a
    // gap of 8, buttons 80 wide give 352 / 88 = 4 to a row, and buttons 60 wide give 352 / 68, cut
    // to 5. At least one is kept to avoid a division by zero below.
    const int perRow = std::max(1, int((available + gap) / (width + gap)));
    _monthsPerRow = perRow;
    for (int i = 0; i < _months.size(); ++i) {
        const int row = i / perRow;
        const int col = i % perRow;
        _months[i]->setGeometry(QRectF(col * (width + gap),
            row * (PeriodSheetLayout::kMonthButtonHeight + gap), width, PeriodSheetLayout::kMonthButtonHeight)
                                    .toRect());
    }
    // Rounds up: 12 months at 5 to a row give 16 / 5 = 3 rows, the last one holding two.
    const int rows = (int(_months.size()) + perRow - 1) / perRow;
    _monthGrid->setMinimumHeight(int(rows * PeriodSheetLayout::kMonthButtonHeight + (rows - 1) * gap));
    // The card's wanted height may have changed with the number of rows. A resize caused by this
    // settles, as the rows depend on widths alone.
    fitBody();
}

// Activates the body's layout before asking for its size, so that a minimum height just set by
// layoutMonths counts in the hint.
void DVYMonthYearPickerV2::fitBody()
{
    // The month card with the month-start row is taller than the fixed body:
    // grow rather than cut off its last row of months.
    if (_body && _body->layout())
        _body->layout()->activate();
    const int needed = _body ? _body->sizeHint().height() : 0;
    // The larger one wins: a fixed height of 300 with 340 needed gives 340, and a shorter body
    // goes back to 300.
    _bodyBox->setFixedHeight(std::max(bodyHeight(), needed));
}

// The scroll bar clamps the offset to its present range, so a call before the strip is laid out
// would leave it at the start.
void DVYMonthYearPickerV2::scrollStrip()
{
    if (!_strip)
        return;
    _strip->horizontalScrollBar()->setValue(
        int(PeriodSheetLayout::stripOffset(_o.maxYear, _model.monthYear())));
}

void DVYMonthYearPickerV2::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only inside the sheet does window() give the real screen width; a picker without a parent is
    // its own window.
    layoutMonths();
    // After the first frame, as the strip then knows its width.
    QTimer::singleShot(0, this, [this] { scrollStrip(); });
}

void DVYMonthYearPickerV2::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutMonths();
}

void DVYMonthYearPickerV2::confirmAndClose(const DateFilter &filter)
{
    // A second tap while the sheet is going away would report twice and pop the route beneath it.
    if (_closing)
        return;
    _closing = true;
    // What to save is settled before onSelected runs, because the callback may change the current
    // book or delete this picker along with its model.
    const bool save = _model.needsBookSave(_o.showDisplayMode, bookManager().currentBook().config);
    const std::optional<BookConfig> config = _model.newConfig();
    QPointer<Navigator> nav = Navigator::of(this);
    // Guards against the callback deleting the picker; QPointer then turns null.
    QPointer self = this;
    if (_o.onSelected)
        _o.onSelected(filter);
    // Works from the local copies alone, so the save goes ahead even if the picker is gone.
    if (save)
        saveBookRangeInBackground(nav, config);
    // If the callback has already removed the picker, a pop would close some other route.
    if (self && nav)
        nav->pop();
}

void DVYMonthYearPickerV2::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // Page keys browse years in the month card only. They are accepted at the limits too, so that
    // nothing around the picker scrolls instead.
    if (_strip && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        const int year = _model.monthYear() + (key == Qt::Key_PageUp ? 1 : -1);
        if (year >= _o.minYear && year <= _o.maxYear) {
            tapYear(year);
            // The strip may hold fewer years than the allowed range. A year without a chip still
            // becomes the pending one, but there is nothing to scroll to.
            if (const int i = _o.maxYear - year; i >= 0 && i < _yearChips.size())
                _strip->ensureWidgetVisible(_yearChips[i], 16, 0);
        }
        e->accept();
        return;
    }
    // Three columns in one row, matching the three tiles. Without the mode card the list is empty
    // and focusedCell gives -1.
    if (focusedCell(_modeTiles) >= 0 && moveCellFocus(_modeTiles, key, 3, 1)) {
        e->accept();
        return;
    }
    if (focusedCell(_yearChips) >= 0) {
        // As many columns as chips makes the strip a single row. Up and Down are kept out so that
        // Down can enter the months.
        if ((key == Qt::Key_Left || key == Qt::Key_Right)
            && moveCellFocus(_yearChips, key, int(_yearChips.size()), 1, _strip)) {
            e->accept();
            return;
        }
        if (key == Qt::Key_Down && !_months.isEmpty()) {
            // Enters at the pending month, or at January when none is set.
            const int m = std::max(1, _model.pending().month);
            _months[m - 1]->setFocus(Qt::OtherFocusReason);
            e->accept();
            return;
        }
    }
    if (focusedCell(_months) >= 0) {
        // The grid tries the key first, using the row length last set by layoutMonths. Up reaches
        // the strip only when no month above can take the focus.
        if (moveCellFocus(_months, key, _monthsPerRow, 1)) {
            e->accept();
            return;
        }
        if (key == Qt::Key_Up && !_yearChips.isEmpty()) {
            // With maxYear 2036, the year 2025 gives chip 11; a year beyond the end of the strip
            // goes to its last chip.
            const int i = std::clamp(_o.maxYear - _model.monthYear(), 0, int(_yearChips.size()) - 1);
            _yearChips[i]->setFocus(Qt::OtherFocusReason);
            e->accept();
            return;
        }
    }
    // The base handler ignores other keys, which lets the widgets around the picker have them.
    QWidget::keyPressEvent(e);
}

// The task finishes when the sheet's own task does and carries no result; the choice arrives
// through onSelected alone. The filter, callback and options are taken by value, so they stay
// valid in the coroutine while it is suspended.
QCoro::Task<> showYMonthYearPickerV2(QWidget *context, DateFilter initial,
    std::function<void(const DateFilter &)> onSelected, YMonthYearPickerV2Options options)
{
    DVYMonthYearPickerV2::Options o;
    o.minYear = 1990;
    // Without a given limit the range ends ten years ahead: in 2026 it runs from 1990 to 2036.
    o.maxYear = options.maxYear.value_or(today().year() + 10);
    o.initial = std::move(initial);
    o.onSelected = std::move(onSelected);
    o.showDisplayMode = options.showDisplayMode;
    o.showRangeConfig = options.showRangeConfig;
    SheetV2Options sheet;
    sheet.isOverHalf = options.showDisplayMode;
    sheet.routeName = QStringLiteral("ymonth_year_picker_v2");
    // Builder and task are locals: GCC 12 destroys temporaries of a
    // co_await expression twice.
    std::function<QWidget *()> builder = [o]() -> QWidget * {
        // Works on the builder's own copy of the options, which remains intact because the picker
        // receives a further copy.
        DVBottomSheetV2::Options frame;
        frame.title = S::select_date();
        frame.child = new DVYMonthYearPickerV2(o);
        return new DVBottomSheetV2(frame);
    };
    auto shown = showSheetV2(context, std::move(builder), std::move(sheet));
    co_await std::move(shown);
}
