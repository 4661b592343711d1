/*
 * Lets the user pick a day number from a grid of seven columns, either as a plain choice or as a
 * payment day with a switch between two modes. Clicks and keys meet in choose(), which reports to
 * the grid's callback. The grid keeps two places apart: _marked, the filled day, which may be
 * none, and _current, where the keys stand. The payment sheet turns the number into text by its
 * mode and closes before it reports.
 */
#include "ui/asset/submit/credit_day_sheets.h"

#include "bean/credit_info.h"
#include "core/period/picker_grid_layout.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kDayColumns = 7;
constexpr int kDayPadding = 16;
// A phone's cell at most: across a wide window the rows stay short enough
// that every day fits under the title.
constexpr double kMaxCellWidth = 72;

double cellWidth(int width)
{
    // At width 360 a cell is (360 - 32) / 7, about 46.9 wide; the cap takes hold from width 536.
    return std::min(kMaxCellWidth, double(width - 2 * kDayPadding) / kDayColumns);
}
} // namespace

// A mark outside 1 to dayCount fills no day, while the keys start at the nearest one: 0 gives 1,
// and 40 of 31 gives 31. The inner max keeps clamp's bounds in order when there are no days.
AssetDayGrid::AssetDayGrid(int dayCount, int marked, std::function<void(int)> onChooseDay, QWidget *parent)
    : QWidget(parent)
    , _count(dayCount)
    , _marked(marked)
    , _current(std::clamp(marked, 1, std::max(1, dayCount)))
    , _onChoose(std::move(onChooseDay))
{
    setObjectName(QStringLiteral("asset_day_grid"));
    // The days are picked by keys as well: the arrows, Home and End, then
    // Enter or Space.
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// A day outside the grid, such as -1, clears the mark but leaves the keys where they stood.
void AssetDayGrid::setMarked(int day)
{
    _marked = day;
    if (day >= 1 && day <= _count)
        _current = day;
    update();
}

// Width over height of a cell, by the size of the whole window: at 1200 by 800 a 72 wide cell is
// 40 tall.
double AssetDayGrid::cellRatio(QSize window)
{
    const bool wide = window.width() > window.height();
    if (window.width() >= 1100)
        return wide ? 1.8 : 1.4;
    if (window.width() >= 500)
        return wide ? 2.8 : 1.4;
    return 1.0;
}

QRect AssetDayGrid::dayRect(int day) const
{
    const double cw = cellWidth(width());
    const double ch = cw / cellRatio(window() ? window()->size() : size());
    // Centres the seven columns; below the cap this equals the side padding. At width 360 and
    // ratio 1, day 10 is column 2, row 1: left 16 + 2 * 46.86 = 109.7, top 46.9.
    const double left = (width() - kDayColumns * cw) / 2;
    const int i = day - 1;
    return QRectF(left + (i % kDayColumns) * cw, (i / kDayColumns) * ch, cw, ch).toRect();
}

QSize AssetDayGrid::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

int AssetDayGrid::heightForWidth(int width) const
{
    const double cw = cellWidth(width);
    const double ch = cw / cellRatio(window() ? window()->size() : QSize(width, width));
    // 31 days make (31 + 6) / 7 = 5 rows; at width 360 and ratio 1 they take 235, and 16 of
    // padding makes 251. The cell size must match dayRect's, or the last row is cut off.
    const int rows = (_count + kDayColumns - 1) / kDayColumns;
    return int(std::ceil(rows * ch)) + kDayPadding;
}

void AssetDayGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    QFont font = textStyleOf(TextRole::BodyMedium).font();
    p.setFont(font);
    for (int day = 1; day <= _count; ++day) {
        const QRectF cell = dayRect(day);
        const double d = std::min(cell.width(), cell.height()) - 6;
        const QRectF circle(cell.center().x() - d / 2, cell.center().y() - d / 2, d, d);
        if (day == _marked) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme.color(ColorRole::Secondary));
            p.drawEllipse(circle);
            p.setPen(theme.color(ColorRole::OnSecondary));
        } else {
            p.setPen(textRoleColor(TextRole::BodyMedium)(theme));
        }
        p.drawText(circle, Qt::AlignCenter, QString::number(day));
        if (day == _current && hasFocus())
            paintFocusRing(p, circle.adjusted(-2, -2, 2, 2),
                FocusRingStyle { 2, 1.5, circle.height() / 2 + 2 }, theme.color(ColorRole::FocusRingV2),
                theme.color(ColorRole::FocusRingInnerV2));
    }
}

// The callback comes last because it may close the sheet that holds this grid; no member is
// touched after it.
void AssetDayGrid::choose(int day)
{
    _marked = day;
    _current = day;
    update();
    if (_onChoose)
        _onChoose(day);
}

void AssetDayGrid::keyPressEvent(QKeyEvent *e)
{
    // Keys with Shift, Ctrl or the like go to the base class; the keypad flag is let through so
    // that the keypad's Enter and arrows work too.
    if (_count < 1 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    int next = _current;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Days count from 1; off the grid's edge the move gives nothing.
        next = PickerKeys::move(e->key(), _current - 1, _count, kDayColumns, 1).value_or(_current - 1) + 1;
        break;
    case Qt::Key_Home:
        next = 1;
        break;
    case Qt::Key_End:
        next = _count;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        e->accept();
        choose(_current);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Accepted even when the day does not change, so an arrow at the edge is not passed on to the
    // parent.
    e->accept();
    // Off the grid's edge the mark stays where it was.
    if (next >= 1 && next <= _count && next != _current) {
        _current = next;
        update();
    }
}

void AssetDayGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The sheet opens for this choice: the keys reach the days at once.
    setFocus(Qt::OtherFocusReason);
}

void AssetDayGrid::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void AssetDayGrid::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void AssetDayGrid::mouseReleaseEvent(QMouseEvent *e)
{
    for (int day = 1; day <= _count; ++day)
        if (dayRect(day).contains(e->position().toPoint())) {
            // The loop must end after this call, whose callback may close the sheet. A release
            // outside the days picks nothing.
            choose(day);
            return;
        }
}

ChooseDateSheet::ChooseDateSheet(
    const QString &title, int dayCount, int currentDay, std::function<void(int)> onChooseDay, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("choose_date_sheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, kDayPadding, 0, kDayPadding);
    auto *head = themedLabel(
        title, textStyleOf(TextRole::TitleMedium, std::nullopt, 700), textRoleColor(TextRole::TitleMedium));
    head->setAlignment(Qt::AlignCenter);
    col->addWidget(head);
    // The callback goes to the grid unwrapped, so this sheet does not close itself when a day is
    // picked.
    _grid = new AssetDayGrid(dayCount, currentDay, std::move(onChooseDay));
    col->addWidget(_grid);
}

SetCreditPayDateSheet::SetCreditPayDateSheet(
    std::optional<QString> value, std::function<void(const QString &)> onChoosePayDate, QWidget *parent)
    : QWidget(parent)
    , _onChoose(std::move(onChoosePayDate))
{
    setObjectName(QStringLiteral("set_credit_pay_date_sheet"));
    int number = 0;
    if (value && CreditInfo::isLaterPayDate(value)) {
        _mode = 1;
        // The last character is dropped and the rest read as the number. Text that is no number
        // gives 0, which marks no day.
        number = value->left(value->size() - 1).toInt();
    } else if (value && !value->isEmpty()) {
        number = value->toInt();
    }
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, kDayPadding, 0, kDayPadding);
    auto *head = themedLabel(S::account_pay_date_title(),
        textStyleOf(TextRole::TitleMedium, std::nullopt, 700), textRoleColor(TextRole::TitleMedium));
    head->setAlignment(Qt::AlignCenter);
    col->addWidget(head);
    auto *segments = new QHBoxLayout;
    segments->setContentsMargins(kDayPadding, 8, kDayPadding, 8);
    _fixed = DVBtnV2::primaryOutline(S::account_pay_date_fix(), [this] { setPayMode(0); });
    _fixed->setObjectName(QStringLiteral("pay_date_mode_fixed"));
    _later = DVBtnV2::primaryOutline(S::account_pay_date_xdays(), [this] { setPayMode(1); });
    _later->setObjectName(QStringLiteral("pay_date_mode_days"));
    segments->addWidget(_fixed, 1);
    segments->addWidget(_later, 1);
    col->addLayout(segments);
    _grid = new AssetDayGrid(31, number, [this](int n) {
        // The mode is read at the moment of the pick. Text and callback are taken into locals
        // first, since closing may destroy the sheet and _onChoose with it.
        const QString v = CreditInfo::buildPayDate(n, _mode == 0);
        auto onChoose = _onChoose;
        closeRouteOf(this);
        if (onChoose)
            onChoose(v);
    });
    col->addWidget(_grid);
    refreshSegments();
}

// A number means something else in the other mode, so a real change clears the mark; the caller
// hears nothing until a day is picked.
void SetCreditPayDateSheet::setPayMode(int mode)
{
    if (mode == _mode)
        return;
    _mode = mode;
    _grid->setMarked(-1);
    refreshSegments();
}

void SetCreditPayDateSheet::refreshSegments()
{
    // The chosen part reads as pressed.
    _fixed->setProperty("selected", _mode == 0);
    _later->setProperty("selected", _mode == 1);
    // The chosen part is disabled, so only the other one can be pressed.
    _fixed->setEnabled(_mode != 0);
    _later->setEnabled(_mode != 1);
}
