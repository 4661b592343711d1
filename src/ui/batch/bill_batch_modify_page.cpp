/*
 * Lets the user pick new values for a batch of bills and saves them together after a typed
 * confirmation code. Each picker writes its result into _choice, where an unset field means that
 * the bills keep what they have, and refresh() then copies _choice into the rows. Holding a row
 * clears its field through clearRow(). onSave() validates the choice and opens the code dialog,
 * whose callback starts executeSave() on _allBills. The coroutines hold a QPointer to the page, as
 * it may be destroyed while a sheet, a dialog or the save is open.
 */
#include "ui/batch/bill_batch_modify_page.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/billpreview/bill_flag_dialog.h"
#include "ui/category/choose/choose_category_sheet_v2.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/navigator/navigator.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/datepicker/date_picker_sheet_v2.h"
#include "ui/widget/dovane_dialog.h"
#include "utils/date_utils.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace batch_modify_page {
// A form row whose press held for 500 ms clears its value instead of tapping.
class FormRow : public DVTappable {
public:
    // The timer runs from press to release. If it fires first, the press counts as long, and the
    // release no longer reaches DVTappable.
    explicit FormRow(QWidget *parent)
        : DVTappable(parent)
    {
        _timer.setSingleShot(true);
        _timer.setInterval(500);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] {
            // Set before the callback runs, so that the release is recognised as the end of a long
            // press whatever the callback does.
            _long = true;
            if (onLongPress)
                onLongPress();
        });
        setMinimumHeight(52);
    }
    std::function<void()> onLongPress;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        _long = false;
        _timer.start();
        // The base class gets the press at once, since it isn't known yet whether it will be a tap
        // or a long press.
        DVTappable::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        _timer.stop();
        if (_long) {
            // The base class saw the press but won't see this release, so its pressed state is
            // undone by hand. Forwarding the release could set off the tap right after the value
            // was cleared.
            setDown(false);
            e->accept();
            return;
        }
        DVTappable::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColor(ColorRole::CardBgV2));
        p.setPen(QPen(themeColor(ColorRole::DividerV2), 0.5));
        // The half-unit offset keeps the thin line inside the bottom edge: a row 52 high gets it
        // at 51.5. It starts at 16, in line with the title's left margin.
        p.drawLine(QPointF(16, height() - 0.5), QPointF(width(), height() - 0.5));
    }

private:
    QTimer _timer;
    bool _long = false;
};

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(currentTheme().font(TextRole::BodySmall));
    l->setContentsMargins(16, 12, 16, 4);
    return l;
}
} // namespace batch_modify_page

// selectedCount is used for the heading text only. The checks and the save work on _allBills,
// which BillBatchModifyOperation derives from the bills passed in.
BillBatchModifyPage::BillBatchModifyPage(int selectedCount, QList<Bill> bills, QWidget *parent)
    : QWidget(parent)
    , _selectedCount(selectedCount)
    , _allBills(BillBatchModifyOperation::allBills(bills))
{
    setObjectName(QStringLiteral("bill_batch_modify_page"));
    // Worked out once, as _allBills isn't changed afterwards. When true, the book and category
    // rows show a tip instead of opening their choosers.
    _mixed = BillBatchModifyOperation::containsMultipleTypeCategory(_allBills);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::batch_modify_title();
    bar.withDivider = true;
    SimpleBarActionOptions saveLook;
    saveLook.highLight = true;
    saveLook.title = S::common_save();
    saveLook.semanticsIdentifier = QStringLiteral("batch_modify_save");
    auto *save = DVAppBar::buildSimpleBarAction([this] { onSave(); }, saveLook, this);
    bar.actions = { save };
    column->addWidget(DVAppBar::build(bar, this));

    auto *head = new QLabel(
        S::batch_modify_count(QString::number(_selectedCount)) + QStringLiteral("  ") + S::batch_form_tip(),
        this);
    head->setObjectName(QStringLiteral("batch_modify_head"));
    head->setWordWrap(true);
    head->setContentsMargins(16, 10, 16, 10);
    head->setFont(currentTheme().font(TextRole::BodySmall));
    column->addWidget(head);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget();
    body->setAutoFillBackground(false);
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(12, 8, 12, 24);
    b->setSpacing(0);
    // The id ties a row together: it is passed to setSemantics(), is the key in _values, is the
    // name clearRow() compares, and with "_value" added names the value label. An id changed here
    // has to change in refresh() and clearRow() too.
    auto addRow = [&](const char *id, const QString &title, std::function<void()> tap) {
        auto *row = new batch_modify_page::FormRow(body);
        row->setSemantics(QString::fromLatin1(id), title);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(16, 8, 16, 8);
        auto *t = new QLabel(title, row);
        t->setFont(currentTheme().font(TextRole::BodyMedium));
        h->addWidget(t);
        h->addStretch(1);
        // The remark is typed in place, so this row has an input instead of a value label and no
        // entry in _values. refresh() updates it through _remark.
        if (QLatin1String(id) == QLatin1String("batch_form_remark")) {
            _remark = new QLineEdit(row);
            _remark->setObjectName(QStringLiteral("batch_modify_remark_input"));
            _remark->setPlaceholderText(S::batch_form_unchanged());
            _remark->setAlignment(Qt::AlignRight);
            _remark->setFixedWidth(200);
            _remark->setFrame(false);
            // textEdited fires for the user's typing but not for setText(), so refresh() can write
            // to the field without coming back here. An emptied field means "unchanged", not "set
            // an empty remark".
            connect(_remark, &QLineEdit::textEdited, this, [this](const QString &text) {
                _choice.remark = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
            });
            connect(_remark, &QLineEdit::returnPressed, _remark, &QLineEdit::clearFocus);
            h->addWidget(_remark);
        } else {
            auto *v = new QLabel(row);
            v->setObjectName(QString::fromLatin1(id) + QStringLiteral("_value"));
            v->setFont(currentTheme().font(TextRole::BodySmall));
            h->addWidget(v);
            _values.insert(QString::fromLatin1(id), v);
        }
        const QString key = QString::fromLatin1(id);
        // Holds its own QString copy of the id, because the callback runs long after addRow() has
        // returned.
        row->onLongPress = [this, key] { clearRow(key); };
        if (tap)
            row->setOnTap(std::move(tap));
        b->addWidget(row);
        _rows << row;
    };
    addRow("batch_form_book", S::batch_form_book(),
        [this] { fireAndForget(_onChooseBook(), "BillBatchModifyPage.book"); });
    addRow("batch_form_category", S::batch_form_category(),
        [this] { fireAndForget(_onChooseCategory(), "BillBatchModifyPage.category"); });
    b->addWidget(batch_modify_page::sectionTitle(S::batch_form_basic_info(), body));
    addRow("batch_form_remark", S::batch_form_remark(), {});
    // With tags disabled the row is never created. refresh() copes with that, since its lookup in
    // _values then finds no label.
    if (UserApiConfigs::isTagEnabled())
        addRow("batch_form_tags", S::batch_form_tags(),
            [this] { fireAndForget(_onChooseTags(), "BillBatchModifyPage.tags"); });
    addRow("batch_form_time", S::batch_form_time(),
        [this] { fireAndForget(_onChooseTime(), "BillBatchModifyPage.time"); });
    b->addWidget(batch_modify_page::sectionTitle(S::batch_form_other_info(), body));
    addRow("batch_form_flag", S::batch_form_flag(),
        [this] { fireAndForget(_onChooseFlag(), "BillBatchModifyPage.flag"); });
    b->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // Gives the value labels their first text; until now they are empty.
    refresh();
}

// Returns nullptr when no row has this name, as for the tags row while tags are disabled, so
// callers have to check.
DVTappable *BillBatchModifyPage::row(const QString &identifier) const
{
    for (DVTappable *r : _rows)
        if (r->objectName() == identifier)
            return r;
    return nullptr;
}

// Gives an empty string for an id without a value label, which includes the remark row.
QString BillBatchModifyPage::valueText(const QString &identifier) const
{
    const QLabel *l = _values.value(identifier);
    return l ? l->text() : QString();
}

QString BillBatchModifyPage::formatDateTime(qint64 seconds)
{
    return time2DateTimeNoSecond(seconds);
}

// Tests two independent bits: 1 for not counted and 2 for not in the budget. So 3 gives the text
// for both, 1 or 2 the single one, and 0 the text for none.
QString BillBatchModifyPage::flagText(int flag)
{
    const bool notCount = (flag & 1) != 0;
    const bool notBudget = (flag & 2) != 0;
    if (notCount && notBudget)
        return S::bill_flag_both();
    if (notCount)
        return S::bill_flag_not_count();
    if (notBudget)
        return S::bill_flag_not_budget();
    return S::bill_flag_none();
}

// Copies _choice into the widgets and never the other way, so it can be called after any change. A
// missing text shows the "unchanged" wording in the tertiary colour, a present one the accent
// colour.
void BillBatchModifyPage::refresh()
{
    auto show = [this](const char *id, std::optional<QString> text) {
        QLabel *l = _values.value(QString::fromLatin1(id));
        if (!l)
            return;
        l->setText(text.value_or(S::batch_form_unchanged()));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText,
            text ? themeColor(ColorRole::AccentV2) : themeColor(ColorRole::TertiaryTextV2));
        l->setPalette(pal);
    };
    show("batch_form_book", _choice.book ? _choice.book->name : std::nullopt);
    // A chosen category without a name becomes an empty text rather than a missing one, so the row
    // isn't shown as unchanged.
    show("batch_form_category",
        _choice.category ? std::optional<QString>(_choice.category->name.value_or(QString())) : std::nullopt);
    // Three cases are kept apart: no list leaves the bills' tags unchanged, an empty list shows
    // the "no tags" text, and a filled one shows its names with spaces between them.
    std::optional<QString> tags;
    if (_choice.tags) {
        QStringList names;
        for (const Tag &t : *_choice.tags)
            names << t.name;
        tags = names.isEmpty() ? S::batch_no_tags() : names.join(QStringLiteral(" "));
    }
    show("batch_form_tags", tags);
    show("batch_form_time",
        _choice.time ? std::optional<QString>(formatDateTime(*_choice.time)) : std::nullopt);
    show("batch_form_flag", _choice.flag ? std::optional<QString>(flagText(*_choice.flag)) : std::nullopt);
    // Writes only when the text differs. setText() moves the cursor to the end, which would
    // disturb someone typing in the middle of the remark.
    if (_remark && _remark->text() != _choice.remark.value_or(QString()))
        _remark->setText(_choice.remark.value_or(QString()));
}

// Each branch also requires that the field is set, so holding an untouched row ends in the last
// branch, with no message and no refresh.
void BillBatchModifyPage::clearRow(const QString &id)
{
    if (id == QLatin1String("batch_form_book") && _choice.book) {
        _choice.book.reset();
        toast(S::batch_book_cleared());
    } else if (id == QLatin1String("batch_form_category") && _choice.category) {
        _choice.category.reset();
        toast(S::batch_category_cleared());
    } else if (id == QLatin1String("batch_form_remark") && _choice.remark) {
        _choice.remark.reset();
        toast(S::batch_remark_cleared());
    } else if (id == QLatin1String("batch_form_tags") && _choice.tags) {
        _choice.tags.reset();
        toast(S::batch_tag_cleared());
    } else if (id == QLatin1String("batch_form_time") && _choice.time) {
        _choice.time.reset();
        toast(S::batch_time_cleared());
    } else if (id == QLatin1String("batch_form_flag") && _choice.flag) {
        _choice.flag.reset();
        toast(S::batch_flag_cleared());
    } else {
        return;
    }
    refresh();
}

void BillBatchModifyPage::tips(const QString &message)
{
    // The page and the message are passed as parameters, not captured. Parameters are copied into
    // the coroutine's frame, while captures live in the lambda object, which is gone once this
    // statement ends, possibly with the dialog still open.
    fireAndForget(
        [](QPointer<QWidget> ctx, QString m) -> QCoro::Task<> {
            co_await DVDialogV2::show(ctx, DVDialogV2::text(m, S::common_tips()));
        }(this, message),
        "BillBatchModifyPage.tips");
}

QCoro::Task<> BillBatchModifyPage::_onChooseBook()
{
    if (_mixed) {
        tips(S::batch_multiple_types_no_book_change());
        co_return;
    }
    QPointer<BillBatchModifyPage> self = this;
    const qint64 current = _choice.book ? _choice.book->bookId : -2;
    const std::optional<Book> picked = co_await ChooseBookSheetV2::pickOne(this, current);
    // No picked book means the sheet was left without a choice, and the earlier one stays.
    if (!self || !picked)
        co_return;
    // The category is chosen from the list of one book, so it is dropped when the book changes.
    // With book 5 set, picking 5 again keeps the category, while picking 7 clears it.
    if (!_choice.book || _choice.book->bookId != picked->bookId) {
        _choice.book = picked;
        _choice.category.reset();
    }
    refresh();
}

QCoro::Task<> BillBatchModifyPage::_onChooseCategory()
{
    if (_mixed) {
        tips(S::batch_multiple_types_no_category());
        co_return;
    }
    QPointer<BillBatchModifyPage> self = this;
    // The sheet takes the kind as a number: 1 for income, 0 for anything else.
    const int kind
        = BillBatchModifyOperation::chooserKind(_allBills) == BillBatchModifyOperation::CategoryKind::Income
        ? 1
        : 0;
    const qint64 bookId = BillBatchModifyOperation::categoryBookOf(
        _choice, _allBills, BookManager::instance().getCurrentBookId());
    // Carries the result out of the sheet. It stays empty if the sheet is closed without a pick,
    // and the earlier category is then kept.
    auto picked = std::make_shared<std::optional<Category>>();
    // Builder, options and task are locals: GCC 12 destroys temporaries of a
    // co_await expression twice, and the shared state with them.
    std::function<QWidget *()> builder = [bookId, kind, picked]() -> QWidget * {
        // The callback has to close the sheet's route, but it is created before the widget it
        // belongs to exists. It captures this empty holder, which is filled once the constructor
        // has returned.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto *w = new ChooseCategorySheetV2(
            S::choose_category(), bookId, 2, kind, [picked, holder](const Category &c) {
                *picked = c;
                if (*holder)
                    closeRouteOf(*holder, true);
            });
        *holder = w;
        return w;
    };
    SheetV2Options options;
    options.isOverHalf = true;
    options.routeName = QStringLiteral("batch_choose_category");
    auto shown = showSheetV2(this, std::move(builder), std::move(options));
    co_await std::move(shown);
    if (!self || !*picked)
        co_return;
    _choice.category = *picked;
    refresh();
}

QCoro::Task<> BillBatchModifyPage::_onChooseTags()
{
    QPointer<BillBatchModifyPage> self = this;
    // Two separate facts come back from the sheet: the last list it reported, if any, and whether
    // the user pressed save. Both are needed to tell "saved without a change" from "closed".
    auto latest = std::make_shared<std::optional<QList<Tag>>>();
    auto saved = std::make_shared<bool>(false);
    const QList<Tag> initial = _choice.tags.value_or(QList<Tag>());
    // Locals, not temporaries of the co_await (see _onChooseCategory).
    std::function<QWidget *()> builder = [initial, latest, saved]() -> QWidget * {
        BillTagsSelectOptions o;
        o.isFromSearch = true;
        o.onChanged = [latest](QList<Tag> tags) { *latest = std::move(tags); };
        o.onSave = [saved] { *saved = true; };
        return new BillTagsSelectWidget(initial, o);
    };
    SheetV2Options options;
    options.isOverHalf = true;
    options.routeName = QStringLiteral("batch_choose_tags");
    auto shown = showSheetV2(this, std::move(builder), std::move(options));
    co_await std::move(shown);
    if (!self)
        co_return;
    // A reported list is taken over even if save wasn't pressed, and it may be empty. Saving
    // without a change, with no tags chosen before, sets an empty list, so the row turns from
    // "unchanged" to "no tags". In the remaining cases the earlier choice stays.
    if (*latest)
        _choice.tags = *latest;
    else if (*saved && !_choice.tags)
        _choice.tags = QList<Tag>();
    refresh();
}

QCoro::Task<> BillBatchModifyPage::_onChooseTime()
{
    QPointer<BillBatchModifyPage> self = this;
    DatePickerSheetV2::Options o;
    // Opens at the time chosen before, or at the present when there is none. The choice is kept in
    // whole seconds since the epoch.
    o.initialDate = QDateTime::fromSecsSinceEpoch(_choice.time.value_or(nowSeconds()));
    o.showTime = true;
    // The choice is written in the callback, so closing the picker without confirming leaves it as
    // it was.
    o.onConfirm = [self](const QDateTime &d) {
        if (!self)
            return;
        self->_choice.time = d.toSecsSinceEpoch();
        self->refresh();
    };
    co_await showDatePickerSheetV2(this, std::move(o));
}

QCoro::Task<> BillBatchModifyPage::_onChooseFlag()
{
    QPointer<BillBatchModifyPage> self = this;
    // Callback and task are locals, not temporaries of the co_await: GCC 12
    // destroys those twice, and the QPointer's shared block with them.
    BillFlagDialog::OnConfirm onConfirm = [self](bool, int flag) {
        if (!self)
            return;
        // A confirmed 0 is a choice too: the optional then holds 0 and the row shows the text for
        // no flag, not "unchanged".
        self->_choice.flag = flag;
        self->refresh();
    };
    // With no earlier choice the dialog starts from 0, but _choice.flag stays unset until the user
    // confirms.
    auto shown = BillFlagDialog::show(this, _choice.flag.value_or(0), std::nullopt, std::move(onConfirm));
    co_await std::move(shown);
}

void BillBatchModifyPage::onSave()
{
    if (_saving)
        return;
    // The cheap checks come before the dialog, so the user isn't asked for a code when there is
    // nothing to save or a category is still required for the new book.
    if (_choice.isEmpty()) {
        toast(S::batch_no_changes());
        return;
    }
    if (BillBatchModifyOperation::needsCategoryForBook(_choice, _allBills)) {
        tips(S::batch_book_category_required());
        return;
    }
    QPointer<BillBatchModifyPage> self = this;
    ConfirmCodeDialogV2Options o;
    o.title = S::batch_modify_confirm_title();
    o.msgPrefix = S::batch_modify_irreversible();
    showConfirmCodeDialogV2(
        this,
        [self] {
            if (self)
                fireAndForget(self->executeSave(), "BillBatchModifyPage.save");
        },
        o);
}

QCoro::Task<> BillBatchModifyPage::executeSave()
{
    // Checked again because onSave() tested the flag before the dialog opened. It is set before
    // the first co_await, so a second call during the save returns here.
    if (_saving)
        co_return;
    _saving = true;
    QPointer<BillBatchModifyPage> self = this;
    QPointer<Navigator> nav = Navigator::of(this);
    // Turns false when the loading dialog reports that it was closed. The shared pointer keeps the
    // flag valid for that callback even after this coroutine has ended.
    auto open = std::make_shared<bool>(true);
    QPointer<Route> loading = showLoadingDialog(
        this, [open] { *open = false; }, false);
    const auto result = co_await BillBatchModifyOperation::perform(_allBills, _choice);
    // Done before the check of self, so the loading dialog goes away even if the page was
    // destroyed during the save.
    if (*open && loading && nav)
        nav->removeRoute(loading);
    if (!self)
        co_return;
    _saving = false;
    using O = BillBatchModifyOperation::Outcome;
    // The first two outcomes end the shared selection and close the page. The others leave page,
    // selection and choices as they are, and as _saving is already cleared the user can save
    // again.
    switch (result.outcome) {
    case O::Modified:
        billBatchProvider().exitSelectionMode();
        toast(S::batch_modify_success());
        closeRouteOf(this);
        break;
    case O::LocalFailed:
        // The server has the change; the write service said so and its
        // forced sync brings it here.
        billBatchProvider().exitSelectionMode();
        closeRouteOf(this);
        break;
    case O::Refused:
        break; // the request layer showed the server's message
    case O::NotSignedIn:
    case O::NotOwner:
        toast(result.message);
        break;
    case O::Failed:
        // Puts the message of the result after the general failure text.
        toast(S::batch_modify_failed() + QStringLiteral("：") + result.message);
        break;
    }
}

void BillBatchModifyPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::PageBgV2));
}
