/*
 * Edits one repeat task, new or existing, and saves, suspends, continues or deletes it. The state
 * being edited is _form: the pickers and dialogs write their result there and call refresh(),
 * which redraws the rows from it. _task stays as the stored record and changes only in its status,
 * after a successful toggle. For an existing task the book, category and accounts are looked up a
 * moment after opening and fill just the fields that are still empty. The pickers are coroutines,
 * so the page is checked for being alive after a wait before its members are used.
 */
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"

#include "common/json/json_field.h"
#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/config/user_api_configs.h"
#include "core/cycle/repeattask/repeat_task_utils.h"
#include "core/cycle/repeattask/repeat_task_writes.h"
#include "core/functions.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/ui_base.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/common/discard_guard.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/common/cycle_category_picker.h"
#include "ui/cycle/common/cycle_surfaces.h"
#include "ui/cycle/cycle_option_sheet.h"
#include "ui/cycle/repeattask/submit/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/widget/repeat_task_repeat_picker.h"
#include "ui/navigator/route.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/datepicker/compat_pickers.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/image/image_panel_widget.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace repeat_task_submit_detail {
// The rows of the type sheet: text, bill type, category type (-1 none).
struct TypeRow {
    QString text;
    int type;
    int categoryType;
};
// The type sheet answers with an index into this list, so its order is the order on screen. Type 5
// chooses from the same category type as type 0; types 2 and 3 carry -1, which makes
// _showTypePicker clear the category instead of asking for one.
QList<TypeRow> typeRows()
{
    return { { S::spend(), 0, 0 }, { S::income(), 1, 1 }, { S::baoxiao(), 5, 0 }, { S::transfer(), 2, -1 },
        { S::credit_huankuan(), 3, -1 } };
}

// An empty text counts as missing, so the row shows the fallback rather than a blank.
QString asText(const std::optional<QString> &t, const QString &fallback)
{
    return t && !t->isEmpty() ? *t : fallback;
}

QDateTime yearsAhead(int years)
{
    // Lands on 1 January, not on today's date some years on: 100 years ahead at any time in 2030
    // is 1 January 2130.
    return QDateTime(QDate(QDate::currentDate().year() + years, 1, 1), QTime(0, 0));
}
} // namespace repeat_task_submit_detail

RepeatTaskSubmitPage::RepeatTaskSubmitPage(std::optional<RepeatTask> task, QWidget *parent)
    : QWidget(parent)
    , _task(std::move(task))
    , _remarkText(new TextEditingController(QString(), this))
{
    namespace d = repeat_task_submit_detail;
    setObjectName(QStringLiteral("repeat_task_submit_page"));
    setAccessibleName(S::repeattask_list_title());
    setFocusPolicy(Qt::StrongFocus);
    // Read once, so refresh() and the rows built below agree even if the setting changes while the
    // page is open.
    _timeRowShown = UserApiConfigs::isBillTimeOpen();
    // A new task keeps the form's default values.
    if (_task)
        _form = RepeatTaskFormRules::fromTask(*_task, UserApiConfigs::getBaseCurrency());
    // Set before the signal is connected, so filling in the stored remark doesn't run the handler
    // that writes it back.
    _remarkText->setText(_form.remark);
    connect(
        _remarkText, &TextEditingController::changed, this, [this](const QString &t) { _form.remark = t; });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::repeattask_list_title();
    if (isEdit()) {
        SimpleBarActionOptions del;
        del.title = S::common_delete();
        del.semanticsIdentifier = QStringLiteral("repeat_task_delete");
        bar.actions = { DVAppBar::buildSimpleBarAction(
            [this] { fireAndForget(_startDelete(), "RepeatTaskSubmitPage.delete"); }, del) };
    }
    column->addWidget(DVAppBar::build(bar, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new CyclePageBody();
    _cards = new QVBoxLayout(body);
    _cards->setContentsMargins(12, 12, 12, 24);
    _cards->setSpacing(0);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The id does double duty: refresh() finds a row's value label by this id with "_value" added.
    // Renaming one here without its setValue call there would leave the row blank.
    const auto row = [](const QString &title, const QString &sub, const char *id, std::function<void()> tap) {
        return makeAssetValueRow(title, sub, QString::fromLatin1(id), std::move(tap)).row;
    };
    // Turns a member coroutine into a tap handler. The member pointer and the name for
    // fireAndForget are copied into the handler, which outlives this constructor.
    const auto later = [this](QCoro::Task<> (RepeatTaskSubmitPage::*f)(), const char *what) {
        return [this, f, what] { fireAndForget((this->*f)(), what); };
    };
    // Card 1: the schedule.
    auto *start = row(S::repeattask_start_date(), S::repeattask_start_date_hint(), "repeat_start_row",
        later(&RepeatTaskSubmitPage::_showDatePicker, "RepeatTaskSubmitPage.start"));
    auto *rule = row(S::repeattask_repeat(), QString(), "repeat_rule_row",
        later(&RepeatTaskSubmitPage::_showRepeatPicker, "RepeatTaskSubmitPage.rule"));
    _endRow = row(S::repeattask_end(), S::repeattaks_end_by_date_include(), "repeat_end_row",
        later(&RepeatTaskSubmitPage::_showRepeatEnd, "RepeatTaskSubmitPage.end"));
    addCard({ start, rule, _endRow });
    // Card 2: where the bill goes.
    auto *book = row(S::repeattask_book(), QString(), "repeat_book_row",
        later(&RepeatTaskSubmitPage::_showBookPicker, "RepeatTaskSubmitPage.book"));
    auto *type = row(S::repeattask_type_and_category(), QString(), "repeat_type_row",
        later(&RepeatTaskSubmitPage::_showTypePicker, "RepeatTaskSubmitPage.type"));
    addCard({ book, type });
    // Card 3: the money.
    _mainRow = row(RepeatTaskFormRules::mainAccountTitle(_form.type), QString(), "repeat_account_row",
        [this] { fireAndForget(showAssetPicker(true), "RepeatTaskSubmitPage.account"); });
    // Built for all types and hidden by refresh() where the type is not a transfer, so a change of
    // type needs no new rows.
    _targetRow = row(S::repeattask_in_account(), QString(), "repeat_target_row",
        [this] { fireAndForget(showAssetPicker(false), "RepeatTaskSubmitPage.target"); });
    auto *money = row(S::repeattask_money(), QString(), "repeat_money_row", [this] { _showMoneyDialog(); });
    addCard({ _mainRow, _targetRow, money });
    _moneyHint = new QLabel(body);
    _moneyHint->setObjectName(QStringLiteral("repeat_money_hint"));
    _moneyHint->setAlignment(Qt::AlignRight);
    _moneyHint->setWordWrap(true);
    _moneyHint->setFont(currentTheme().font(TextRole::BodySmall));
    bindThemePalette(_moneyHint, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
    _moneyHint->setContentsMargins(4, 6, 4, 0);
    _cards->addWidget(_moneyHint);
    // Card 4: the bill's details.
    QList<QWidget *> details;
    if (_timeRowShown)
        details << row(S::bill_time(), QString(), "repeat_time_row",
            later(&RepeatTaskSubmitPage::_showTimePicker, "RepeatTaskSubmitPage.time"));
    OptionEditItemOptions remark;
    remark.hint = S::common_click_to_input();
    remark.maxLength = 100;
    remark.semanticsIdentifier = QStringLiteral("repeat_remark_row");
    details << makeAssetEditRow(S::bill_remark_title(), _remarkText, QStringLiteral("repeat_remark"), remark);
    // The rows for tags, flags and images exist only if their setting is on; otherwise their
    // pointers stay null, which refresh() checks for the flag and image rows.
    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options tags;
        tags.showArrow = true;
        tags.onTap = [this] { hideKeyboard(); };
        tags.onChanged = [this](QList<Tag> chosen) {
            // Removing the last tag stores no list at all, the same state as a task that never had
            // tags.
            _form.tags = chosen.isEmpty() ? std::nullopt : std::optional<QList<Tag>>(std::move(chosen));
        };
        _tagsRow = new SelectTagsListTile(_form.tags.value_or(QList<Tag>()), std::move(tags), body);
        _tagsRow->setObjectName(QStringLiteral("repeat_tags_row"));
        details << _tagsRow;
    }
    if (UserApiConfigs::isBillFlagOpen()) {
        _flagRow = new BillFlagSettingWidget(_form.billflag, _form.type, [this](bool, int flag) {
            _form.billflag = flag;
            refresh();
        });
        details << _flagRow;
    }
    if (UserApiConfigs::isBillImageOpen()) {
        _imagesRow
            = row(S::bill_image_title(), QString(), "repeat_images_row", [this] { _toggleImagePanel(); });
        details << _imagesRow;
    }
    addCard(details);
    // The panel exists from the start and keeps its images and uploads while hidden.
    ImagePanelWidget::Options panel;
    // Images the task already has enter the panel as uploaded items under their stored keys, so
    // they don't count as new files waiting for upload.
    if (_task && _task->data && _task->data->images) {
        QList<FileItemPtr> items;
        for (const QString &key : *_task->data->images) {
            FileItem::Params p;
            p.fileKey = key;
            p.finalUrl = Bill::parseLargeImage(key);
            auto item = makeFileItem(std::move(p));
            item->status = FileItem::STATUS_UPLOADED;
            items << item;
        }
        panel.images = items;
    }
    _panel = new ImagePanelWidget(panel, body);
    _panel->setObjectName(QStringLiteral("repeat_image_panel"));
    _panel->setFixedHeight(220);
    _panel->hide();
    // A finished or removed image changes the text of the image row, so the page is drawn again.
    connect(_panel, &ImagePanelWidget::changed, this, [this] { refresh(); });
    _cards->addWidget(_panel);
    _cards->addStretch(1);

    // The bottom bar.
    auto *bottom = new QWidget(this);
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(16, 8, 16, 16);
    buttons->setSpacing(12);
    // Stored before rebuildToggle can run below, since that inserts its button into this layout.
    _buttons = buttons;
    // -99 stands for no task or no status. It matches neither 0 nor 1, so no suspend or continue
    // button appears.
    const int status = _task ? _task->status.value_or(-99) : -99;
    if (isEdit() && (status == 1 || status == 0))
        rebuildToggle();
    DVBtnV2::PrimaryOptions saveOptions;
    saveOptions.semanticsIdentifier = QStringLiteral("repeat_task_save");
    _save = DVBtnV2::primary(
        S::common_save(), [this] { _onSave(); }, saveOptions);
    buttons->addWidget(_save, 1);
    column->addWidget(bottom);

    // refresh() writes theme colours straight into the labels' palettes, so they have to be
    // computed again when the theme changes.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { refresh(); });
    // Comes after all rows are built: refresh() uses _mainRow, _targetRow, _moneyHint and _panel
    // without null checks.
    refresh();
    if (_task) {
        QPointer self = this;
        // The lookups start a little after the page is built, and the form can be edited in the
        // meantime. With the page as the timer's context, Qt drops the call if the page is
        // destroyed first.
        QTimer::singleShot(kInitLoadDelayMs, this, [self] {
            if (self)
                fireAndForget(self->_loadInitData(), "RepeatTaskSubmitPage.init");
        });
    } else {
        // A new task has no stored ids to look up, so it counts as loaded at once.
        _initLoaded = true;
    }
}

RepeatTaskSubmitPage::~RepeatTaskSubmitPage() = default;

// Adds the rows one below the other and puts a gap of 12 before the group, except at the top of
// the page. An empty list adds nothing, not even the gap.
void RepeatTaskSubmitPage::addCard(const QList<QWidget *> &rows)
{
    if (rows.isEmpty())
        return;
    if (_cards->count() > 0)
        _cards->addSpacing(12);
    for (QWidget *r : rows)
        _cards->addWidget(r);
}

QLabel *RepeatTaskSubmitPage::valueOf(const QString &row) const
{
    // Gives null for a row that was not built; setValue in refresh() then skips it.
    return findChild<QLabel *>(row + QStringLiteral("_value"));
}

void RepeatTaskSubmitPage::hideKeyboard()
{
    // Moving the focus to the page takes it from the remark field, which ends text input before a
    // sheet opens.
    setFocus(Qt::OtherFocusReason);
}

QString RepeatTaskSubmitPage::showMoney(double amount) const
{
    // The form's own currency comes first, then the account's, where an account without one counts
    // as the base currency. With neither a currency nor an account the amount is shown without a
    // sign.
    std::optional<QString> code = _form.currency;
    if (!code && _form.account)
        code = _form.account->currency.value_or(UserApiConfigs::getBaseCurrency());
    const QString sign = code ? CurrencyHelper::getCurrencySign(code) : QString();
    return formatMoney(amount, -1, sign);
}

// Draws the whole page from _form and the busy flags and changes neither, so it can be called
// after any change and as often as needed. Code that writes to _form has to call it, or the rows
// show old values; the remark is the exception, as its field already shows the text.
void RepeatTaskSubmitPage::refresh()
{
    namespace d = repeat_task_submit_detail;
    const QString choose = S::common_to_select();
    const auto setValue = [this](const char *row, const QString &text, bool placeholder) {
        if (QLabel *l = valueOf(QString::fromLatin1(row))) {
            l->setText(text);
            // Coloured again on every refresh, theme changes included.
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText,
                placeholder ? currentTheme().color(ColorRole::Hint)
                            : currentTheme().text(TextRole::BodyMedium).color);
            l->setPalette(p);
        }
    };
    setValue("repeat_start_row", d::asText(_form.start, choose), !_form.start);
    setValue("repeat_rule_row", _form.repeat ? getRepeatDescription(*_form.repeat) : choose, !_form.repeat);
    setValue("repeat_end_row", getRepeatEnd(_form.end), false);
    // The hint under the end row belongs to an end by date and is hidden for no end or an end by
    // count.
    if (_endRow && _endRow->subTitleLabel())
        _endRow->subTitleLabel()->setVisible(_form.end && _form.end->byDate());
    setValue("repeat_book_row", _form.book ? _form.book->name.value_or(QString()) : choose, !_form.book);
    setValue("repeat_type_row", RepeatTaskFormRules::typeAndCategory(_form.type, _form.category), false);

    const bool transfer = RepeatTaskFormRules::isTransferType(_form.type);
    _mainRow->titleLabel()->setText(RepeatTaskFormRules::mainAccountTitle(_form.type));
    _targetRow->setVisible(transfer);
    // The rules split the total and the fee into what the main account and the target account are
    // shown with; an amount of 0 shows the account's name alone.
    const auto amounts = RepeatTaskFormRules::moneyForAsset(_form.type, _form.total, _form.fee);
    const auto accountText = [this](const std::optional<Asset> &a, double amount, const QString &sign) {
        if (!a)
            return S::common_to_select();
        if (amount == 0)
            return a->name.toHtmlEscaped();
        const QColor c = getBillColor(sign == QLatin1String("+") ? 1 : 0, currentTheme().isDark());
        // The name and the amount are joined with a span tag, so both are escaped; otherwise a
        // name with "<" in it would be read as markup.
        return a->name.toHtmlEscaped()
            + QStringLiteral("<span style=\"color:%1\">(%2%3)</span>")
                  .arg(c.name(), sign, showMoney(amount).toHtmlEscaped());
    };
    // Type 1 adds to the main account and the other types take from it, which sets both the sign
    // and the colour. The target account below has a plus in all cases.
    setValue("repeat_account_row",
        accountText(_form.account, amounts.main, _form.type == 1 ? QStringLiteral("+") : QStringLiteral("-")),
        !_form.account);
    setValue("repeat_target_row", accountText(_form.targetAccount, amounts.target, QStringLiteral("+")),
        !_form.targetAccount);
    setValue("repeat_money_row", showMoney(_form.total), false);
    const QString hint = RepeatTaskFormRules::moneyHintText(
        _form.type, _form.total, _form.fee, [this](double v) { return showMoney(v); });
    QString hintText = hint;
    // The note on differing currencies is added to a money hint and doesn't appear on its own. A
    // target account counts only for a transfer.
    if (!hint.isEmpty()) {
        if (const auto currency = RepeatTaskFormRules::multipleCurrencyHint(_form.account,
                transfer ? _form.targetAccount : std::nullopt, UserApiConfigs::getBaseCurrency()))
            hintText += QLatin1Char('\n') + *currency;
    }
    _moneyHint->setText(hintText);
    _moneyHint->setVisible(!hintText.isEmpty());
    if (_timeRowShown)
        setValue("repeat_time_row", d::asText(_form.time, choose), !_form.time);
    if (_flagRow)
        _flagRow->setBillType(_form.type);
    // With the panel open the images are in view, so the row's text is left empty; closed, it sums
    // them up.
    if (_imagesRow)
        setValue("repeat_images_row", _panelOpen ? QString() : ImagePanelWidget::imageIndicatorText(_panel),
            false);
    // Needs the row as well as the flag, so with images turned off the panel stays hidden although
    // it exists.
    _panel->setVisible(_panelOpen && _imagesRow);
    if (_save)
        _save->setLoading(_saving);
    if (_toggleButton) {
        _toggleButton->setLoading(_toggling);
    }
}

// Looks up the records behind the stored ids one after the other. A lookup that fails or finds
// nothing leaves its field empty and the rest goes on.
QCoro::Task<> RepeatTaskSubmitPage::_loadInitData()
{
    QPointer self = this;
    // A copy, so the ids stay the same through the waits below whatever happens to _task.
    const RepeatTaskData data = _task && _task->data ? *_task->data : RepeatTaskData();
    if (data.bookid) {
        auto read = LocalRecords::book(*data.bookid);
        const auto book = co_await std::move(read);
        if (!self)
            co_return;
        // Three tests: the read succeeded, it found a book, and the field is still empty. The last
        // one is made after the wait, because the user may have chosen a book in the meantime.
        if (book && book.value() && !_form.book)
            _form.book = book.value();
    }
    // Skipped when the stored task carries its category itself, or when the id is missing or 0.
    if (!data.category && data.cateid.value_or(0) > 0) {
        auto read = LocalRecords::category(*data.cateid);
        const auto category = co_await std::move(read);
        if (!self)
            co_return;
        if (category && category.value() && !_form.category)
            _form.category = category.value();
    }
    // The user's own choice wins over what the task stored.
    if (data.fromid.value_or(0) > 0) {
        auto read = LocalRecords::account(*data.fromid);
        const auto account = co_await std::move(read);
        if (!self)
            co_return;
        if (account && account.value() && !_form.account)
            _form.account = account.value();
    }
    // Asks the form and not the stored task for the type: if the user has moved away from a
    // transfer by now, a target account must not come back.
    if (RepeatTaskFormRules::isTransferType(_form.type) && data.targetid.value_or(0) > 0) {
        auto read = LocalRecords::account(*data.targetid);
        const auto account = co_await std::move(read);
        if (!self)
            co_return;
        if (account && account.value() && !_form.targetAccount)
            _form.targetAccount = account.value();
    }
    _initLoaded = true;
    refresh();
    // The task as loaded is the editor's unchanged state.
    if (DiscardGuard *guard = DiscardGuard::of(this))
        guard->markClean();
}

QCoro::Task<> RepeatTaskSubmitPage::_showDatePicker()
{
    hideKeyboard();
    QPointer self = this;
    DatePickerSheetV2::Options o;
    // A missing or unreadable start date gives an invalid QDate, and the picker then opens on
    // today.
    const QDate start = _form.start ? QDate::fromString(*_form.start, QStringLiteral("yyyy-MM-dd")) : QDate();
    o.initialDate = QDateTime(start.isValid() ? start : QDate::currentDate(), QTime(0, 0));
    o.showTime = false;
    o.showQuickItems = true;
    o.minDate = QDateTime::currentDateTime();
    o.maxDate = repeat_task_submit_detail::yearsAhead(100);
    o.onConfirm = [self](const QDateTime &picked) {
        if (!self)
            return;
        self->_form.start = format2Date(picked);
        self->refresh();
    };
    auto shown = showDatePickerSheetV2(this, std::move(o));
    co_await std::move(shown);
}

// Replaces the whole rule. A type that comes without values gets an empty list, so nothing of the
// former rule remains.
void RepeatTaskSubmitPage::setRule(const QString &type, const std::optional<QStringList> &values)
{
    RepeatConfig c;
    c.type = type;
    c.value = values.value_or(QStringList());
    _form.repeat = c;
    refresh();
}

QCoro::Task<> RepeatTaskSubmitPage::_showRepeatPicker()
{
    hideKeyboard();
    QPointer self = this;
    auto shown = RepeatTaskRepeatPicker::show(
        this, _form.repeat, [self](QString type, std::optional<QStringList> values) {
            if (self)
                self->setRule(type, values);
        });
    co_await std::move(shown);
}

QCoro::Task<> RepeatTaskSubmitPage::_showRepeatEnd()
{
    hideKeyboard();
    QPointer self = this;
    // The order matters: the index picked is compared with 0 for never and 1 for a date below, and
    // what remains is the count.
    const QList<CycleOption> rows {
        { S::repeattask_end_never(), ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_less.svg")),
            {}, false },
        { S::repeattask_end_by_date(), ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_date.svg")),
            {}, false },
        { S::repeattask_end_by_count(),
            ServerHostConfig::getResUrl(QStringLiteral("repeattask_end_count2.svg")), {}, false },
    };
    CycleOptionSheetOptions o;
    o.title = S::repeattask_end();
    o.routeName = QStringLiteral("repeat_end_sheet");
    auto shown = showCycleOptions(this, rows, o);
    const std::optional<int> picked = co_await std::move(shown);
    if (!self || !picked)
        co_return;
    if (*picked == 0) {
        // No end at all is how the form says that the task runs on.
        _form.end = std::nullopt;
        refresh();
    } else if (*picked == 1) {
        co_await _showRepeatEndDatePicker();
    } else {
        co_await _showRepeatEndCountDialog();
    }
}

QCoro::Task<> RepeatTaskSubmitPage::_showRepeatEndDatePicker()
{
    QPointer self = this;
    DatePickerSheetV2::Options o;
    // Only an end by date offers its date again; after an end by count or none the picker opens on
    // today.
    const QDate end = _form.end && _form.end->byDate()
        ? QDate::fromString(*_form.end->date, QStringLiteral("yyyy-MM-dd"))
        : QDate();
    o.initialDate = QDateTime(end.isValid() ? end : QDate::currentDate(), QTime(0, 0));
    o.showQuickItems = false;
    o.minDate = QDateTime::currentDateTime();
    o.maxDate = repeat_task_submit_detail::yearsAhead(100);
    o.onConfirm = [self](const QDateTime &picked) {
        if (!self)
            return;
        // Starts from a fresh RepeatEnd, so an earlier end by count is replaced and not mixed with
        // the date.
        RepeatEnd e;
        e.date = format2Date(picked);
        e.count = -1;
        self->_form.end = e;
        self->refresh();
    };
    auto shown = showDatePickerSheetV2(this, std::move(o));
    co_await std::move(shown);
}

void RepeatTaskSubmitPage::applyEndCount(const QString &text)
{
    // "12" and " 12 " both give 12. A text that yields no number falls back to 0 and is refused
    // below together with 0 and negative counts, leaving the former end in place.
    const qint64 count = parseAsInt(Json(text.trimmed().toStdString()), 0);
    if (count <= 0) {
        toast(S::repeattask_no_end_count());
        return;
    }
    RepeatEnd e;
    e.count = int(count);
    _form.end = e;
    refresh();
}

QCoro::Task<> RepeatTaskSubmitPage::_showRepeatEndCountDialog()
{
    QPointer self = this;
    TextFieldDialogV2Options o;
    o.keyboardType = KeyboardType::number;
    std::function<void(const QString &)> onText = [self](const QString &t) {
        if (self)
            self->applyEndCount(t);
    };
    auto shown = showTextFieldDialogV2(
        this, S::repeattask_end_by_count(), std::nullopt, QString(), std::move(onText), std::move(o));
    co_await std::move(shown);
}

QCoro::Task<> RepeatTaskSubmitPage::_showBookPicker()
{
    hideKeyboard();
    QPointer self = this;
    // Hidden books too: a task may book into any of the user's books.
    auto pick = ChooseBookSheetV2::pickOne(this, _form.book ? _form.book->bookId : -2, BookVisibility::kAll);
    const std::optional<Book> book = co_await std::move(pick);
    // Closing the sheet without a choice keeps the current book.
    if (!self || !book)
        co_return;
    // The category stays, even of another book: the save refuses it then.
    _form.book = book;
    refresh();
}

void RepeatTaskSubmitPage::setType(int type)
{
    _form.type = type;
    if (!RepeatTaskFormRules::isTransferType(type)) {
        // Only a transfer has a second account and a fee, so both go when the type leaves it. The
        // fee field is signed: a fee of 2 becomes 0, while a coupon, held as -5 for example,
        // stays.
        _form.targetAccount = std::nullopt;
        if (_form.fee > 0)
            _form.fee = 0;
    }
    refresh();
}

QCoro::Task<> RepeatTaskSubmitPage::_showTypePicker()
{
    namespace d = repeat_task_submit_detail;
    // The categories offered later depend on the book, so the book has to be chosen first.
    if (!_form.book) {
        toast(S::repeattask_book_first());
        co_return;
    }
    QPointer self = this;
    // One list serves for the rows shown and for reading the answer, so the picked index fits even
    // if the form changes while the sheet is open.
    const QList<d::TypeRow> types = d::typeRows();
    QList<CycleOption> rows;
    for (const d::TypeRow &t : types)
        rows << CycleOption { t.text, QString(), QString(), t.type == _form.type };
    CycleOptionSheetOptions o;
    o.title = S::str_type();
    o.routeName = QStringLiteral("repeat_type_sheet");
    auto shown = showCycleOptions(this, rows, o);
    const std::optional<int> picked = co_await std::move(shown);
    if (!self || !picked)
        co_return;
    const d::TypeRow chosen = types.at(*picked);
    setType(chosen.type);
    if (chosen.categoryType >= 0) {
        co_await _showCategoryPicker(chosen.categoryType);
    } else {
        // The types without a category type drop the category chosen for an earlier type.
        _form.category = std::nullopt;
        refresh();
    }
}

QCoro::Task<> RepeatTaskSubmitPage::_showCategoryPicker(int categoryType)
{
    QPointer self = this;
    const qint64 bookId = _form.book ? _form.book->bookId : -1;
    auto pick = pickCycleCategory(this, bookId, categoryType, QStringLiteral("repeat_choose_category"));
    std::optional<Category> picked = co_await std::move(pick);
    if (!self || !picked)
        co_return;
    _form.category = *picked;
    refresh();
}

// Sets one side of the pair and refuses the account that the other side already holds, so a
// transfer can't go from an account to itself.
void RepeatTaskSubmitPage::setAccount(bool main, std::optional<Asset> account)
{
    const std::optional<Asset> &other = main ? _form.targetAccount : _form.account;
    const qint64 chosenId = account ? account->assetId : -2;
    const qint64 otherId = other ? other->assetId : -1;
    if (chosenId == otherId) {
        toast(S::repeattask_account_error_same());
        return;
    }
    (main ? _form.account : _form.targetAccount) = std::move(account);
    refresh();
}

QCoro::Task<> RepeatTaskSubmitPage::showAssetPicker(bool main)
{
    hideKeyboard();
    QPointer self = this;
    const bool transfer = RepeatTaskFormRules::isTransferType(_form.type);
    // Outside a transfer there is a single account, so it gets the general title; a transfer names
    // the side being chosen.
    QString title = S::repeattask_from_account();
    if (transfer)
        title = main ? S::repeattask_out_account() : S::repeattask_in_account();
    const std::optional<Asset> &current = main ? _form.account : _form.targetAccount;
    auto pick = chooseAssetInSheet(this, title, !transfer, current ? current->assetId : -1);
    const auto picked = co_await std::move(pick);
    if (!self || !picked)
        co_return;
    setAccount(main, *picked);
}

QCoro::Task<> RepeatTaskSubmitPage::_showTimePicker()
{
    hideKeyboard();
    QPointer self = this;
    QDateTime initial = QDateTime::currentDateTime();
    if (_form.time) {
        // "08:30" splits into hour 8 and minute 30. A text without exactly two parts leaves the
        // current time as the start.
        const QStringList parts = _form.time->split(QLatin1Char(':'));
        if (parts.size() == 2)
            initial = QDateTime(QDate::currentDate(),
                QTime(int(parseAsInt(Json(parts.at(0).toStdString()), 0)),
                    int(parseAsInt(Json(parts.at(1).toStdString()), 0))));
    }
    // Shared by the picker, which writes into it as the time changes, and the confirm handler,
    // which reads it. It begins with the initial time, so confirming without moving the picker
    // takes that time.
    auto chosen = std::make_shared<QDateTime>(initial);
    std::function<QWidget *()> body = [initial, chosen]() -> QWidget * {
        return new CompatTimePicker(initial, [chosen](const QDateTime &t) { *chosen = t; });
    };
    std::function<void(QWidget *)> confirm = [self, chosen](QWidget *sheet) {
        if (self) {
            self->_form.time
                = RepeatTaskFormRules::formatTime(chosen->time().hour(), chosen->time().minute());
            self->refresh();
        }
        // Outside the check on the page, so the sheet closes even when the page has gone.
        closeRouteOf(sheet);
    };
    auto shown = showConfirmSheet(
        this, S::bill_time(), std::move(body), std::move(confirm), QStringLiteral("repeat_time_sheet"));
    co_await std::move(shown);
}

// The two values are set together, as the hint and the account amounts in refresh() are worked out
// from the pair. The fee is signed: above 0 a fee, below 0 a coupon.
void RepeatTaskSubmitPage::setAmount(double total, double fee)
{
    _form.total = total;
    _form.fee = fee;
    refresh();
}

void RepeatTaskSubmitPage::_showMoneyDialog()
{
    hideKeyboard();
    QPointer self = this;
    BillMoneyInputDialog::Options o;
    o.billType = _form.type;
    o.money = { _form.total, _form.fee };
    o.currency = _form.currency;
    // The dialog offers the currency only if several currencies are in use and the rules allow it
    // for this type and account.
    o.showCurrency = UserApiConfigs::isMultiCurrencyOpen()
        && RepeatTaskFormRules::showCurrencySelector(_form.type, _form.account);
    o.onMoneyConfirmed = [self](BillMoneyInputDialog::Money m) {
        if (self)
            self->setAmount(m.first, m.second);
    };
    // May come in the same Confirm just before the money, or alone when the dialog refuses the
    // amounts, so it stores and redraws by itself.
    o.onCurrencyConfirmed = [self](QString code) {
        if (!self)
            return;
        self->_form.currency = code;
        self->refresh();
    };
    BillMoneyInputDialog::show(this, std::move(o));
}

void RepeatTaskSubmitPage::_toggleImagePanel()
{
    hideKeyboard();
    _panelOpen = !_panelOpen;
    refresh();
}

void RepeatTaskSubmitPage::_onSave()
{
    // _doSave sets this flag before its first wait, so a second press while the save is running
    // starts nothing.
    if (_saving)
        return;
    // The checks run from the form to the images, and the first refusal ends the save with a
    // message and the page still open.
    if (const auto refusal = RepeatTaskFormRules::checkForm(_form)) {
        toast(*refusal);
        return;
    }
    // The image keys are taken once, when the record is built below, so a running upload stops the
    // save here.
    if (_panel->isImageUploading()) {
        toast(S::bill_image_is_uploading());
        return;
    }
    // Failed images don't stop the save: they are taken out, the user is told, and the keys are
    // read afterwards.
    if (_panel->removeFailedImages() > 0)
        toast(S::bill_image_upload_failed_removed());
    const QDateTime now = QDateTime::currentDateTime();
    // The edited task is copied: it changes only once the server accepted.
    RepeatTask record = RepeatTaskFormRules::buildRecord(_form, _task, _panel->getImageKeys(), now,
        SessionContext::instance().loginUserId(), UserApiConfigs::getBaseCurrency());
    // With no time chosen, the one in the built record goes back into the form. The row then shows
    // it, and another attempt after a failed save keeps the same time.
    if (!_form.time || _form.time->isEmpty())
        _form.time = record.data->time;
    fireAndForget(_doSave(std::move(record)), "RepeatTaskSubmitPage.save");
}

// The record is taken by value, since the coroutine goes on after _onSave has returned.
QCoro::Task<> RepeatTaskSubmitPage::_doSave(RepeatTask record)
{
    QPointer self = this;
    _saving = true;
    refresh();
    auto write = RepeatTaskWrites::save(std::move(record));
    const auto saved = co_await std::move(write);
    if (!self)
        co_return;
    _saving = false;
    refresh();
    // After a failure the page stays open with the form as it was, and with _saving cleared the
    // user can try again.
    if (saved)
        finishClose();
}

QCoro::Task<> RepeatTaskSubmitPage::_startToggle()
{
    if (_toggling || !_task)
        co_return;
    // Only suspending asks first; a suspended task continues at once. A missing status counts as
    // running here, so it takes the path with the question.
    if (_task->status.value_or(1) != 1) {
        co_await _toggle();
        co_return;
    }
    hideKeyboard();
    QPointer self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.onConfirm = [self] {
        if (self)
            fireAndForget(self->_toggle(), "RepeatTaskSubmitPage.toggle");
    };
    auto *dialog = DVDialogV2::text(S::repeattask_suspend_confirm(), S::common_tips(), o);
    dialog->setObjectName(QStringLiteral("repeat_suspend_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("repeat_suspend_dialog"));
    co_await std::move(shown);
}

QCoro::Task<> RepeatTaskSubmitPage::_toggle()
{
    // Checked again, because the confirm callback arrives later than the check in _startToggle.
    if (_toggling || !_task)
        co_return;
    QPointer self = this;
    _toggling = true;
    refresh();
    auto write = RepeatTaskWrites::toggle(*_task);
    const auto toggled = co_await std::move(write);
    if (!self)
        co_return;
    _toggling = false;
    // An answer with a task id brings the new status with it; otherwise it is derived from the old
    // one. After a failure the status and the button stay as they were.
    if (toggled) {
        // The status as the server now has it; unsaved edits stay in the form only.
        _task->status = toggled.value().task.taskId
            ? toggled.value().task.status
            : std::optional<int>(RepeatTaskWrites::toggledStatus(_task->status));
        // The button's label depends on the status just stored, so this has to come after it.
        rebuildToggle();
    }
    refresh();
}

QCoro::Task<> RepeatTaskSubmitPage::_startDelete()
{
    if (!_task)
        co_return;
    hideKeyboard();
    QPointer self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    // The deletion runs as its own task from the dialog's callback, and not at all if the page has
    // gone by then.
    o.onConfirm = [self] {
        if (self)
            fireAndForget(self->_doDelete(), "RepeatTaskSubmitPage.delete");
    };
    auto *dialog = DVDialogV2::text(S::repeattask_delete_confirm(), S::common_tips(), o);
    dialog->setObjectName(QStringLiteral("repeat_delete_dialog"));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("repeat_delete_dialog"));
    co_await std::move(shown);
}

QCoro::Task<> RepeatTaskSubmitPage::_doDelete()
{
    QPointer self = this;
    // Shared with the loading dialog's callback, so both see one flag whichever of them lives
    // longer.
    auto dismissed = std::make_shared<bool>(false);
    QPointer<Route> loading = showLoadingDialog(
        this, [dismissed] { *dismissed = true; }, false);
    auto write = RepeatTaskWrites::remove(_task->taskId.value_or(-1));
    const Done removed = co_await std::move(write);
    // Comes before the check on the page, so the loading dialog doesn't stay on screen when the
    // page was closed during the wait. If it was already dismissed it must not be closed a second
    // time.
    if (loading && !*dismissed)
        closeRouteOf(loading->content());
    if (!self)
        co_return;
    // A failed deletion leaves the page open.
    if (removed)
        finishClose();
}

void RepeatTaskSubmitPage::rebuildToggle()
{
    // Suspend on a running task, Continue on a suspended one.
    const bool running = _task && _task->status.value_or(0) == 1;
    DVBtnV2::OutlineOptions o;
    o.semanticsIdentifier = QStringLiteral("repeat_task_toggle");
    // The label is given when the button is made, so a change of status means a new button.
    auto *button = DVBtnV2::primaryOutline(
        running ? S::repeattask_suspend() : S::repeattask_continue(),
        [this] { fireAndForget(_startToggle(), "RepeatTaskSubmitPage.toggle"); }, o);
    if (_toggleButton) {
        delete _buttons->replaceWidget(_toggleButton, button); // the old item is ours to free
        // Out of the layout, the old button is still a child of the bar and would stay visible
        // until the event loop deletes it. Deletion is put off because this can run as a result of
        // that button's own tap.
        _toggleButton->hide();
        _toggleButton->deleteLater();
    } else {
        // Position 0 puts the button before Save whether or not Save has been added yet, and a
        // stretch of 1 gives both the same share of the width.
        _buttons->insertWidget(0, button, 1);
    }
    _toggleButton = button;
}

void RepeatTaskSubmitPage::finishClose()
{
    closeRouteOf(this);
}
