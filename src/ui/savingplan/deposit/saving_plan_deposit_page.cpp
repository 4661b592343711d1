/*
 * Builds the deposit page and runs its save. The typed amount lives in a TextEditingController
 * shared by the page and the amount field, so typing and programmatic changes meet there, and its
 * changed signal also tells the bill panel to react. Saving reads the amount, lets the bill panel
 * check it, then gathers time, remark and bill information into one write; a flag held across the
 * whole run keeps a second one out. Both coroutines and callbacks hold the page through a
 * QPointer, since it can close while a dialog or the write is pending.
 */
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/savingplan/saving_plan_writes.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kAmountSize = 42;
// Added to the measured text width in sizeHint(), so the text does not fill the field edge to
// edge.
constexpr int kAmountExtra = 14;
constexpr int kAmountMin = 90;
// Taken off the window's width to get the widest the amount field may ask for.
constexpr int kAmountWindowMargin = 120;
constexpr int kRemarkMax = 500;
constexpr int kGap = 12;

// The returned function holds its own shared_ptr to the formatter, which therefore lives as long
// as the function is kept.
InputFormatter wrap(std::shared_ptr<TextInputFormatter> f)
{
    return [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); };
}

// Shared by the amount field and the currency sign beside it, which takes the same style at half
// the size.
TextStyle amountStyle()
{
    TextStyle s = textStyleOf(TextRole::DisplaySmall);
    s.size = kAmountSize;
    return s;
}

// A card of rows on the page's background.
class DepositCard : public QWidget {
public:
    DepositCard() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    // The colour is read from the theme at each paint, so a plain repaint is enough to follow a
    // theme change.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(QRectF(rect()), OptionRowStyles::kGroupCorner, OptionRowStyles::kGroupCorner);
    }
};
} // namespace

// Ties the line edit to the controller in both directions. User edits arrive through textEdited,
// which setText() does not emit, so text written back from the controller cannot loop into
// onUserEdit().
DepositAmountField::DepositAmountField(TextEditingController *text, QWidget *parent)
    : QLineEdit(parent)
    , _text(text)
{
    for (auto &f : DVMoneyFormatter::getInputFormatterForMoney())
        _formatters.push_back(wrap(std::move(f)));
    setObjectName(QStringLiteral("deposit_amount_input"));
    setAccessibleName(S::saving_plan_deposit_amount());
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFont(amountStyle().font());
    setPlaceholderText(DVMoneyFormatter::getEmptyMoneyHint());
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    bindThemePalette(this,
        { { QPalette::Base, fixedColor(Qt::transparent) },
            { QPalette::Text, roleColor(ColorRole::StrongTextV2) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    setText(_text->text());
    // The formatters judge each edit against this value, so it has to start out equal to the text
    // just set.
    _last = TextEditValue::withCaretAtEnd(text->text());
    connect(this, &QLineEdit::textEdited, this, &DepositAmountField::onUserEdit);
    connect(_text, &TextEditingController::changed, this, [this](const QString &t) {
        // setText() moves the caret to the end; skipping it for equal text leaves the caret alone
        // when the change began in this field.
        if (this->text() != t)
            setText(t);
        _last = TextEditValue::withCaretAtEnd(t);
        updateGeometry();
    });
}

// Runs the proposed text through the money formatters against the last accepted value, then
// publishes the result to the controller, whose listeners see the formatted text and not the raw
// input.
void DepositAmountField::onUserEdit(const QString &proposed)
{
    const TextEditValue result = applyFormattersToEdit(this, _formatters, _last, proposed);
    _last = result;
    if (_text)
        _text->setText(result.text);
    updateGeometry();
}

// The width follows the text, or the placeholder while the field is empty, within limits. In a
// window 400 wide the upper limit is 400 - 120 = 280: text measuring 100 gives 114, text measuring
// 20 gives 90, and very long text stops at 280.
QSize DepositAmountField::sizeHint() const
{
    const QString shown = text().isEmpty() ? placeholderText() : text();
    const int measured = QFontMetrics(font()).horizontalAdvance(shown) + kAmountExtra;
    const int windowWidth = window() ? window()->width() : 0;
    // Never below kAmountMin, because std::clamp needs its lower bound not to exceed the upper
    // one. A window 150 wide would otherwise give 30 against a minimum of 90.
    const int most = std::max(kAmountMin, windowWidth - kAmountWindowMargin);
    return { std::clamp(measured, kAmountMin, most), QLineEdit::sizeHint().height() };
}

SavingPlanDepositPage::SavingPlanDepositPage(
    SavingPlan plan, std::optional<SavingTransaction> from, QWidget *parent)
    : QWidget(parent)
    , _plan(std::move(plan))
    , _time(QDateTime::currentDateTime())
    , _amount(new TextEditingController(QString(), this))
    , _remark(new TextEditingController(QString(), this))
{
    setObjectName(QStringLiteral("saving_plan_deposit_page"));
    setAccessibleName(S::saving_plan_deposit());
    if (SessionContext::instance().signedIn())
        _showTime = UserApiConfigs::isBillTimeOpen();
    // A planned deposit with no record yet supplies its own time and amount; in other cases the
    // page starts at the current time with an empty amount.
    if (from && !from->hasRecord()) {
        _time = QDateTime::fromSecsSinceEpoch(from->time);
        // True for 500, false for 12.5; formatMoney gets it as a flag.
        const bool whole = from->amount == std::floor(from->amount);
        // Set before the amount field exists, which copies this text when it is built, and before
        // the changed handler below is connected, which uses _bill and _amountField.
        _amount->setText(formatMoney(from->amount, -1, QString(), 2, whole, false));
    }
    QPointer self = this;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    SimpleBarActionOptions saveLook;
    saveLook.title = S::common_save();
    TextStyle bold = textStyleOf(TextRole::BodyLarge);
    bold.weight = QFont::Bold;
    saveLook.titleTextStyle = bold;
    saveLook.semanticsIdentifier = QStringLiteral("deposit_save_button");
    _saveAction = new DVAppBarAction(
        [self] {
            if (self)
                self->save();
        },
        saveLook);
    // Shares the action row with the save button; refresh() shows exactly one of the two.
    _spinner = new ActivityIndicator();
    _spinner->hide();
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, kGap, 0);
    actionRow->addWidget(_saveAction);
    actionRow->addWidget(_spinner);
    DVAppBarOptions bar;
    bar.title = S::saving_plan_deposit();
    bar.actions = { actions };
    bar.scrollArea = scroll;
    outer->addWidget(DVAppBar::build(bar, this));
    outer->addWidget(scroll, 1);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kGap, kGap, kGap, kGap);
    column->setSpacing(kGap);

    auto *amountCard = new DepositCard;
    auto *amountColumn = new QVBoxLayout(amountCard);
    amountColumn->setContentsMargins(OptionRowStyles::kOptionItemPadding);
    amountColumn->addWidget(themedLabel(S::saving_plan_deposit_amount(), textStyleOf(TextRole::TitleSmall),
        textRoleColor(TextRole::TitleSmall)));
    auto *amountRow = new QHBoxLayout;
    // Equal stretches on both sides keep the sign and the field centred together as the field
    // grows with its text.
    amountRow->addStretch(1);
    const QString sign = CurrencyHelper::getCurrencySign(_plan.currency);
    TextStyle signStyle = amountStyle();
    signStyle.size = kAmountSize / 2;
    amountRow->addWidget(themedLabel(sign, signStyle, roleColor(ColorRole::StrongTextV2)));
    _amountField = new DepositAmountField(_amount);
    amountRow->addWidget(_amountField);
    amountRow->addStretch(1);
    amountColumn->addLayout(amountRow);
    column->addWidget(amountCard);

    // The value starts empty and is filled by the refresh() that ends the constructor.
    auto timeRow = makeAssetValueRow(
        S::saving_plan_deposit_time(), QString(), QStringLiteral("deposit_time_row"), [self] {
            if (self)
                fireAndForget(self->pickTime(), "deposit time");
        });
    _timeValue = timeRow.value;
    OptionEditItemOptions remark;
    remark.hint = S::input_bill_remark_hint();
    remark.maxLength = kRemarkMax;
    remark.maxLines = 12;
    auto *remarkRow
        = makeAssetEditRow(S::bill_remark_title(), _remark, QStringLiteral("deposit_remark_input"), remark);
    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    infoColumn->addWidget(timeRow.row);
    infoColumn->addWidget(remarkRow);
    column->addWidget(info);

    // The panel hands converted values back through this callback, and the page puts the target
    // value into the amount.
    _bill = new DepositBillInfoWidget(_plan, [self](const CurrencyValues &v) {
        if (self)
            self->onCurrencyValues(v);
    });
    column->addWidget(_bill);
    column->addStretch(1);
    scroll->setWidget(content);

    // Connected only after _bill and _amountField are created, since the handler uses both without
    // a check.
    connect(_amount, &TextEditingController::changed, this, [this] {
        _bill->onAmountChanged();
        _amountField->updateGeometry();
    });
    setTabOrder(_amountField, timeRow.row);
    // Focus given to the page (the navigator hands it back to the top route
    // whenever it strays, as when the previous deposit's page goes) lands
    // in the amount, so typing is never lost.
    setFocusProxy(_amountField);
    // Has to come last: it writes to the time label, the save action and the spinner, all created
    // above.
    refresh();
}

// Only the first show moves the focus to the amount; a later show leaves it where it was.
void SavingPlanDepositPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_focused)
        return;
    _focused = true;
    _amountField->setFocus(Qt::OtherFocusReason);
}

void SavingPlanDepositPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

// A press that reaches the page itself, outside the controls that take it, ends text editing.
void SavingPlanDepositPage::mousePressEvent(QMouseEvent *e)
{
    if (QWidget *f = focusWidget())
        f->clearFocus();
    QWidget::mousePressEvent(e);
}

void SavingPlanDepositPage::setDepositTime(const QDateTime &time)
{
    _time = time;
    refresh();
}

// Brings the time text and the save button or spinner in line with _time and _saving. Changing
// either field shows nothing until this runs.
void SavingPlanDepositPage::refresh()
{
    const qint64 secs = _time.toSecsSinceEpoch();
    _timeValue->setText(_showTime ? time2DateTimeNoSecond(secs) : time2Date(secs));
    _saveAction->setVisible(!_saving);
    _spinner->setVisible(_saving);
}

QCoro::Task<> SavingPlanDepositPage::pickTime()
{
    if (QWidget *f = focusWidget())
        f->clearFocus();
    QPointer self = this;
    DatePickerSheetV2::Options o;
    o.initialDate = _time;
    o.showTime = _showTime;
    // Runs later, when the user confirms, so it checks that the page still exists.
    o.onConfirm = [self](const QDateTime &d) {
        if (self)
            self->setDepositTime(d);
    };
    co_await showDatePickerSheetV2(this, std::move(o));
}

void SavingPlanDepositPage::onCurrencyValues(const CurrencyValues &values)
{
    // The chosen values stay with the panel: the amount changes without telling it.
    const QSignalBlocker block(_amount);
    _amount->setText(formatMoney(values.targetValue, -1, QString(), 2, false, false));
    // With the controller's signals blocked, the field is not told of the new text, so its text
    // and width are updated by hand.
    _amountField->setText(_amount->text());
    _amountField->updateGeometry();
}

// Starts the coroutine without waiting for it; presses during a running save are dropped.
void SavingPlanDepositPage::save()
{
    if (_saving)
        return;
    fireAndForget(runSave(), "saving deposit");
}

// Checks the amount, then the bill, then writes the deposit. After each wait the page may be gone,
// so self is tested before any member is touched.
QCoro::Task<> SavingPlanDepositPage::runSave()
{
    QPointer self = this;
    const double amount = DVMoneyFormatter::string2Double(_amount->text().trimmed());
    // Written as a negation so that NaN is refused together with zero and negative amounts.
    if (!(amount > 0)) {
        toast(S::saving_plan_deposit_money_empty());
        co_return;
    }
    // The flag goes up before the bill check, which may wait on a dialog:
    // a second press meanwhile must not start a second deposit.
    _saving = true;
    const bool ready = co_await _bill->checkBillInfo(amount);
    if (!self)
        co_return;
    // The flag must come down on this path too, or save() would refuse every later press. No
    // refresh is needed, as the spinner has not been shown yet.
    if (!ready) {
        _saving = false;
        co_return;
    }
    // The spinner replaces the save button only now, once the bill check has passed.
    refresh();
    SavingPlanWrites::Deposit d;
    d.planId = _plan.planid;
    d.amount = amount;
    d.time = _time.toSecsSinceEpoch();
    const QString remark = _remark->text().trimmed();
    // A remark of nothing but spaces trims to empty and is left unset.
    if (!remark.isEmpty())
        d.remark = remark;
    // When the panel returns no bill information, billInfo stays unset and the deposit goes
    // without a bill.
    if (const std::optional<SavingPlanDepositBillInfo> info = _bill->getBillInfo())
        d.billInfo = info->toExtra();
    auto write = SavingPlanWrites::deposit(SessionContext::instance().loginUserId(), std::move(d));
    const Result<SavingPlanDepositResult> done = co_await std::move(write);
    if (!self)
        co_return;
    _saving = false;
    if (done) {
        // Returns straight after closing, so nothing here touches the page once its route is
        // closing.
        closeRouteOf(this);
        co_return;
    }
    if (done.failure().kind == Failure::Kind::Server && done.failure().code == 200)
        toast(S::common_error_failed());
    // After a failure the save button comes back, with the entered values still in place for
    // another try.
    refresh();
}
