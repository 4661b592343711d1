/*
 * Puts a DatePickerWidget into a bottom sheet, keeps the value it last reported in _current and
 * hands that to the caller on confirmation. The header button, an Enter no control took and the
 * picker's own confirm all end in confirm(), which can refuse; cancel() closes without a value.
 * frame() builds the content before the sheet's own members exist, and the constructor then finds
 * the picker in it and reads its start value.
 */
#include "ui/widget/datepicker/date_picker_sheet_v2.h"

#include "generated/l10n/s.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/datepicker/date_picker_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

// Static because it runs during the initialisation of the base class, when _o, _current and
// _picker are not constructed yet; self may be stored here but not used.
DVBottomSheetV2::Options DatePickerSheetV2::frame(const Options &o, DatePickerSheetV2 *self)
{
    // The callbacks only run once the sheet is fully built.
    DVBtnV2::WhiteOptions cancelOptions;
    cancelOptions.isWidthBigger = true;
    cancelOptions.semanticsIdentifier = QStringLiteral("date_picker_sheet_cancel");
    DVBtnV2::WhiteOptions confirmOptions;
    confirmOptions.isPrime = true;
    confirmOptions.isWidthBigger = true;
    confirmOptions.semanticsIdentifier = QStringLiteral("date_picker_sheet_confirm");
    auto *cancel = DVBtnV2::secondaryWhite(
        S::common_cancel(), [self] { self->cancel(); }, cancelOptions);
    auto *confirm = DVBtnV2::secondaryWhite(
        S::common_confirm(), [self] { self->confirm(); }, confirmOptions);

    DatePickerWidget::Options p;
    p.initialDate = o.initialDate;
    p.showTime = o.showTime;
    p.showQuickItems = o.showQuickItems;
    p.confirmOnChoose = o.confirmOnChoose;
    p.minDate = o.minDate;
    p.maxDate = o.maxDate;
    p.onChanged = [self](const QDateTime &v) { self->_current = v; };
    p.onConfirm = [self](const QDateTime &v) {
        // Stored first, since confirm() reports _current.
        self->_current = v;
        self->confirm();
    };
    auto *body = new QWidget();
    auto *inset = new QVBoxLayout(body);
    inset->setContentsMargins(8, 0, 8, 0);
    inset->addWidget(new DatePickerWidget(std::move(p)));

    DVBottomSheetV2::Options f;
    f.title = o.title.value_or(o.showTime ? S::select_time() : S::select_date());
    f.headerActions = { cancel, confirm };
    f.child = body;
    f.heightFactor = 0.9;
    f.fixedHeight = false;
    return f;
}

// Bases are initialised before members, so frame() reads the options while they are still whole
// and the move into _o comes after.
DatePickerSheetV2::DatePickerSheetV2(Options options, QWidget *parent)
    : DVBottomSheetV2(frame(options, this), parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("date_picker_sheet"));
    _picker = findChild<DatePickerWidget *>();
    // The picker holds its start value inside the range; that is what an
    // untouched Confirm returns.
    _current = _picker->currentValue();
    QPointer<DatePickerSheetV2> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self && self->_picker)
            self->_picker->focusPicker();
    });
}

void DatePickerSheetV2::confirm()
{
    if (_confirmed)
        return;
    // An open year and month picker uses up this confirm: it closes, the sheet stays, and a second
    // confirm is needed.
    if (_picker && _picker->closeYearMonthPickerIfOpen())
        return;
    if (_picker && !_picker->validateSpecificDateSelection())
        return;
    // Set only after both checks, so a refused confirm can be tried again.
    _confirmed = true;
    // Value and callback are copied out, and no member is read after closeRouteOf(), so the report
    // still works if closing destroys the sheet.
    const QDateTime value = _current;
    const auto onConfirm = _o.onConfirm;
    closeRouteOf(this);
    if (onConfirm)
        onConfirm(value);
}

// Asks nothing of the picker, so an open year and month picker or an unfinished choice does not
// hold Cancel back.
void DatePickerSheetV2::cancel()
{
    const auto onCancel = _o.onCancel;
    closeRouteOf(this);
    if (onCancel)
        onCancel();
}

void DatePickerSheetV2::keyPressEvent(QKeyEvent *e)
{
    // Enter anywhere in the sheet that no control took confirms.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        confirm();
        e->accept();
        return;
    }
    // Keys typed before the picker took the focus (the sheet has just
    // opened, or its view has just changed) go to the view that shows, not
    // to whatever held the focus before.
    const QWidget *focused = QApplication::focusWidget();
    if (_picker && !_forwarding && !(focused && _picker->isAncestorOf(focused))
        && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up
            || e->key() == Qt::Key_Down || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown
            || (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9))) {
        _picker->focusPicker();
        QWidget *target = QApplication::focusWidget();
        if (target && _picker->isAncestorOf(target)) {
            QKeyEvent copy(QEvent::KeyPress, e->key(), e->modifiers(), e->text());
            // A key event its target ignores climbs to the parents and can arrive here again; the
            // flag then passes it to the base class instead of forwarding it once more.
            _forwarding = true;
            QCoreApplication::sendEvent(target, &copy);
            _forwarding = false;
        }
        e->accept();
        return;
    }
    DVBottomSheetV2::keyPressEvent(e);
}

QCoro::Task<> showDatePickerSheetV2(
    QWidget *context, DatePickerSheetV2::Options options, std::optional<double> minHeightFactor)
{
    SheetV2Options sheet;
    sheet.isOverHalf = true;
    sheet.minHeightFactor = minHeightFactor;
    sheet.routeName = QStringLiteral("date_picker");
    // The options are captured by copy, so the builder has its own set for the sheet it makes.
    std::function<QWidget *()> builder = [options]() -> QWidget * { return new DatePickerSheetV2(options); };
    co_await showSheetV2(context, builder, sheet);
}
