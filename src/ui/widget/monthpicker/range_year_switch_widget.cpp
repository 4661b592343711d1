/*
 * Lets the user move a window of years with two arrow buttons or the keyboard. Buttons and keys
 * both end in goLeft() or goRight(), which move _window, report its first and last year to the
 * owner and then update the title and the arrows. The limits are kept by YearWindow; this widget
 * asks it whether a move is possible.
 */
#include "ui/widget/monthpicker/range_year_switch_widget.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/monthpicker/month_switch_arrow_button.h"
#include "utils/datetime_exts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {
int currentYear()
{
    // The year is taken in local time, so it turns at the user's own midnight.
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date().year();
}

QString yearText(int year)
{
    return DateTimeExtension::formattedYear(localDateTime(year, 1, 1));
}
} // namespace

RangeYearSwitchWidget::RangeYearSwitchWidget(
    std::function<void(Pair<int, int>)> onChange, int minYear, int maxYear, QWidget *parent)
    : QWidget(parent)
    , _onChange(std::move(onChange))
    , _window(currentYear(), minYear, maxYear)
{
    setObjectName(QStringLiteral("range_year_switch"));
    setFocusPolicy(Qt::StrongFocus);
    _left = new MonthSwitchArrowButton(true, [this] { goLeft(); });
    _left->setObjectName(QStringLiteral("range_year_left"));
    _right = new MonthSwitchArrowButton(false, [this] { goRight(); });
    _right->setObjectName(QStringLiteral("range_year_right"));
    _title = new QLabel();
    _title->setObjectName(QStringLiteral("range_year_title"));
    _title->setFont(currentTheme().font(TextRole::TitleMedium));
    bindThemePalette(_title, { { QPalette::WindowText, textRoleColor(TextRole::TitleMedium) } });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(_left);
    row->addWidget(_title);
    row->addWidget(_right);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Sets the first title and arrow states without calling _onChange: the owner hears of moves,
    // not of the starting window.
    onCallback();
}

QString RangeYearSwitchWidget::title() const
{
    // A window of one year shows that year alone, not a range such as 2024-2024.
    if (_window.start() < _window.end())
        return yearText(_window.start()) + QStringLiteral("-") + yearText(_window.end());
    return yearText(_window.start());
}

void RangeYearSwitchWidget::goLeft()
{
    _window.goLeft();
    // The owner is told before the label and arrows change, though title() already gives the new
    // years. The callback must not delete this widget, since onCallback() still runs after it.
    if (_onChange)
        _onChange(Pair<int, int>(_window.start(), _window.end()));
    onCallback();
}

void RangeYearSwitchWidget::goRight()
{
    _window.goRight();
    if (_onChange)
        _onChange(Pair<int, int>(_window.start(), _window.end()));
    onCallback();
}

// Shows the window: its title and which arrows may move it.
void RangeYearSwitchWidget::onCallback()
{
    _title->setText(title());
    _left->setEnabled(_window.canGoLeft());
    _right->setEnabled(_window.canGoRight());
}

void RangeYearSwitchWidget::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // A disabled arrow stops taps but not keys, so the limit is checked here as well. At the limit
    // the key goes to the base class and can reach a parent.
    if ((key == Qt::Key_Left || key == Qt::Key_PageUp) && _window.canGoLeft()) {
        goLeft();
    } else if ((key == Qt::Key_Right || key == Qt::Key_PageDown) && _window.canGoRight()) {
        goRight();
    } else {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}
