/*
 * Builds the form for a new or existing book, keeps the choices in members, and submits them
 * together. The sheets for mode, start day and type end in setConfig, which redraws the rows,
 * while a chosen or uploaded cover ends in setCover, which updates the preview. Nothing is sent
 * until _onSave checks the name and fills a submission from these members. The steps are
 * coroutines that can outlive the page, so they hold a QPointer to it and test it after waiting
 * before they touch members.
 */
#include "ui/book/submit/book_submit_page.h"

#include "bean/billlist/home_page_data_list.h"
#include "core/async/fire_and_forget.h"
#include "core/book/book_page_rules.h"
#include "core/book/book_writes.h"
#include "core/functions.h"
#include "core/image/permission_helper.h"
#include "core/login/random_avatar_generator.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/credit_day_sheets.h"
#include "ui/book/book_sheets.h"
#include "ui/book/type/book_cover_type_sheets.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/image/image_file_dialogs.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {
// A sample period with pure spending 2000 and pure income 3000.
std::shared_ptr<const HomePageDataList> samplePeriod()
{
    QList<Bill> bills;
    Bill spend;
    spend.id = 1;
    spend.type = Bill::Spend;
    spend.money = 2000;
    Bill income;
    income.id = 2;
    income.type = Bill::Income;
    income.money = 3000;
    // Both bills are dated to the first day of the period the list is built for, so they fall
    // inside it.
    const DateFilter period = DateFilter::newMonthFilter();
    spend.time = income.time = period.getStartDayInSec();
    bills << spend << income;
    return std::make_shared<const HomePageDataList>(period, bills);
}

constexpr double kCropRatio = 1080.0 / 435.0;
} // namespace

BookSubmitPage::BookSubmitPage(std::optional<Book> editBook, QWidget *parent)
    : AssetFormFrame(
        editBook ? S::title_book_edit() : S::title_book_new(), QStringLiteral("book_submit_page"), parent)
    , _edit(std::move(editBook))
{
    QPointer<BookSubmitPage> self = this;
    // Turns a member coroutine into a plain callback for a row or button. The callback tests the
    // page at the time of the click and starts the step without waiting for it; `what` is the
    // label passed along with the task.
    auto run = [self](QCoro::Task<> (BookSubmitPage::*step)(), const char *what) {
        return [self, step, what] {
            if (self)
                fireAndForget((self.data()->*step)(), what);
        };
    };
    _name = new TextEditingController(_edit ? _edit->name.value_or(QString()) : QString(), this);
    if (_edit) {
        // An edit starts from the stored values. The start day comes from the stored range when
        // there is a configuration, otherwise it is 1.
        _cover = _edit->cover;
        if (_edit->config)
            _config = BookConfig(_edit->config->range);
        _startDay = _config ? _config->startDay : 1;
    }
    _header = new MainHeaderWidget(samplePeriod(), _edit ? _edit->getCover() : Book::DEFAULT_COVER(), true);
    _header->setObjectName(QStringLiteral("book_submit_preview"));
    _header->setCursor(Qt::PointingHandCursor);
    // The preview has no click callback here; its mouse releases reach eventFilter, which opens
    // the cover chooser.
    _header->installEventFilter(this);
    addRow(_header);
    addGap();
    AssetValueRow coverRow = makeAssetValueRow(S::book_item_cover(), S::book_item_cover_hint(),
        QStringLiteral("book_submit_cover"), run(&BookSubmitPage::_startChooseCover, "book cover"));
    // The hint wraps instead of widening the form past the window.
    if (coverRow.row->subTitleLabel())
        coverRow.row->subTitleLabel()->setWordWrap(true);
    addRow(coverRow.row);
    // The type can be chosen for a new book only. For an edit _typeRow.row stays unset, which
    // refreshRows checks before using it.
    if (!_edit) {
        _typeRow = makeAssetValueRow(S::str_type(), QString(), QStringLiteral("book_submit_type"),
            run(&BookSubmitPage::_chooseType, "book type"));
        addRow(_typeRow.row);
    }
    OptionEditItemOptions name;
    name.hint = S::common_click_to_input();
    name.maxLength = 24;
    // Submitting the name moves the focus from the field to the page.
    name.onSubmitted = [self](const QString &) {
        if (self)
            self->setFocus();
    };
    _nameRow = makeAssetEditRow(S::common_name(), _name, QStringLiteral("book_submit_name"), name);
    addRow(_nameRow);
    _modeRow = makeAssetValueRow(S::book_display_mode(), QString(), QStringLiteral("book_submit_mode"),
        run(&BookSubmitPage::_changeMode, "book display mode"));
    addRow(_modeRow.row);
    auto *help = DVBtnV2::secondaryWhite(QStringLiteral("?"), [self] {
        if (!self)
            return;
        DVDialogV2::TextOptions o;
        o.confirmText = S::common_close();
        // The coroutine lambda captures nothing and takes the page and options as parameters.
        // Parameters are copied into the coroutine's frame, whereas captures would belong to the
        // temporary lambda and be gone once the coroutine resumes after a wait.
        fireAndForget(
            [](QPointer<BookSubmitPage> page, DVDialogV2::TextOptions options) -> QCoro::Task<> {
                if (!page)
                    co_return;
                DVDialogV2 *dialog = DVDialogV2::text(S::book_range_hint(), S::book_range_title(), options);
                auto shown = DVDialogV2::show(page, dialog, QStringLiteral("book_range_help"));
                co_await std::move(shown);
            }(self, o),
            "book range help");
    });
    help->setObjectName(QStringLiteral("book_submit_day_help"));
    _dayRow = makeAssetValueRow(S::book_range_title(), QString(), QStringLiteral("book_submit_day"),
        run(&BookSubmitPage::_chooseStartDate, "book month start"), help);
    addRow(_dayRow.row);
    // A save no server answered says so here, naming the address.
    _unreachable = new ServerUnreachableNotice(nullptr, ServerUnreachableNotice::Kind::Write);
    addRow(_unreachable);
    _save = addSaveButton(
        S::common_save(), run(&BookSubmitPage::_onSave, "book save"), QStringLiteral("book_submit_save"));
    // Comes last because it writes to the rows created above and reads _config and _startDay.
    refreshRows();
}

// Watches the preview without consuming the event, so the base class and the header still handle
// the release.
bool BookSubmitPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _header && event->type() == QEvent::MouseButtonRelease)
        fireAndForget(_startChooseCover(), "book cover");
    return AssetFormFrame::eventFilter(watched, event);
}

// Empty both without a configuration and with one that has no range. _onSave submits this value as
// the book's range.
std::optional<QString> BookSubmitPage::range() const
{
    return _config ? _config->range : std::nullopt;
}

// The way to change the display mode once the form is built: it stores the configuration and
// redraws the rows, so the mode text and the day row's visibility follow. The day number is read
// from _startDay, which a caller must set beforehand.
void BookSubmitPage::setConfig(std::optional<BookConfig> config)
{
    _config = std::move(config);
    refreshRows();
}

void BookSubmitPage::setCover(std::optional<QString> cover)
{
    _cover = std::move(cover);
    // A temporary book carries the cover so that getCover resolves it for the preview as it does
    // for the stored book in the constructor.
    Book shown;
    shown.cover = _cover;
    _header->setCover(shown.getCover());
}

void BookSubmitPage::refreshRows()
{
    if (_typeRow.row) {
        if (_type)
            _typeRow.set(_type->name.value_or(QString()));
        else
            _typeRow.set(S::common_to_select(), true);
    }
    _modeRow.set(BookPageRules::displayModeText(_config));
    _dayRow.row->setVisible(BookPageRules::isMonthly(_config));
    // The day is padded to two digits before the suffix: 5 is shown as 05, 12 stays 12.
    _dayRow.set(QStringLiteral("%1").arg(_startDay, 2, 10, QLatin1Char('0')) + S::date_prefix());
}

// The result is an index into the options, so titles, subtitles and icons must keep the same
// order: 0 is monthly and clears the configuration, 1 is annual with "y", 2 is everything with
// "all". A negative index means no choice and keeps the current mode.
QCoro::Task<> BookSubmitPage::_changeMode()
{
    QPointer<BookSubmitPage> self = this;
    BookOptionSheet sheet;
    sheet.title = S::book_display_mode();
    sheet.identifier = QStringLiteral("book_mode_sheet");
    sheet.options
        = { S::book_display_mode_monthly(), S::book_display_mode_annual(), S::book_display_mode_all() };
    sheet.subTitles = { S::book_display_mode_monthly_tips(), S::book_display_mode_annual_tips(),
        S::book_display_mode_all_tips() };
    sheet.icons = { QStringLiteral("assets/nav/picker_month.svg"),
        QStringLiteral("assets/nav/picker_year.svg"), QStringLiteral("assets/nav/picker_all.svg") };
    const int picked = co_await pickBookOption(this, sheet);
    if (!self || picked < 0)
        co_return;
    if (picked == 0)
        setConfig(std::nullopt);
    else
        setConfig(BookConfig(picked == 1 ? QStringLiteral("y") : QStringLiteral("all")));
}

QCoro::Task<> BookSubmitPage::_chooseStartDate()
{
    QPointer<BookSubmitPage> self = this;
    // The callback has to close the sheet, but the sheet does not exist until its constructor
    // returns. The shared holder is filled afterwards, and its QPointer becomes null if the sheet
    // is deleted first.
    auto held = std::make_shared<QPointer<QWidget>>();
    auto *sheet = new ChooseDateSheet(S::book_range_title(), 28, _startDay, [self, held](int day) {
        if (*held)
            closeRouteOf(*held);
        if (!self)
            return;
        // Set before setConfig, which redraws the day row from it. When buildRangeValue returns
        // nothing for the day, the configuration is cleared.
        self->_startDay = day;
        const std::optional<QString> value = BookConfig::buildRangeValue(day);
        self->setConfig(value ? std::optional<BookConfig>(BookConfig(value)) : std::nullopt);
    });
    *held = sheet;
    OverlayOptions o;
    o.routeName = QStringLiteral("ChooseDateSheet");
    co_await showOverlay(this, OverlayKind::Sheet, sheet, o);
}

QCoro::Task<> BookSubmitPage::_chooseType()
{
    QPointer<BookSubmitPage> self = this;
    // Takes the focus out of the name field before the sheet opens.
    setFocus();
    auto held = std::make_shared<QPointer<QWidget>>();
    auto *sheet = new ChooseBookTypeSheet(S::title_book_select_type(), [self, held](const BookType &t) {
        if (*held)
            closeRouteOf(*held);
        if (!self)
            return;
        // The type also decides the mode: one without a range, or with an empty one, clears a mode
        // picked earlier, so choosing a type after "y" can end in no configuration.
        self->_type = t;
        // A type may preset the display mode.
        self->setConfig(
            t.range && !t.range->isEmpty() ? std::optional<BookConfig>(BookConfig(t.range)) : std::nullopt);
    });
    *held = sheet;
    OverlayOptions overlay = sheet->overlayOptions(window()->size(), QStringLiteral("ChooseBookTypeSheet"));
    co_await showOverlay(this, OverlayKind::Sheet, sheet, std::move(overlay));
}

// Opens the cover chooser with two ways out. A picked cover closes the sheet here; for an own
// picture the sheet closes itself before it calls back, so that callback just starts the image
// step.
QCoro::Task<> BookSubmitPage::_startChooseCover()
{
    QPointer<BookSubmitPage> self = this;
    auto held = std::make_shared<QPointer<QWidget>>();
    auto *sheet = new ChooseBookCoverSheet(
        [self, held](const QString &cover) {
            if (*held)
                closeRouteOf(*held);
            if (self)
                self->setCover(cover);
        },
        [self] {
            if (self)
                fireAndForget(self->_startChooseImage(), "book own cover");
        });
    *held = sheet;
    DVBottomSheetV2::Options frame;
    frame.title = S::book_item_cover();
    frame.child = sheet;
    frame.heightFactor = 0.8;
    OverlayOptions o;
    o.routeName = QStringLiteral("ChooseBookCoverSheet");
    o.contentPaintsPanel = true;
    co_await showOverlay(this, OverlayKind::Sheet, new DVBottomSheetV2(frame), o);
}

// Runs an own picture through picking, cropping and uploading, and sets the cover only when the
// upload returns an address. Only the first picked file is used.
QCoro::Task<> BookSubmitPage::_startChooseImage()
{
    QPointer<BookSubmitPage> self = this;
    QStringList picked;
    try {
        picked = co_await ImageFileDialogs::openImages(this);
    } catch (const std::exception &e) {
        onNoImagePermission(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || picked.isEmpty())
        co_return;
    BookLoading loading(this, true);
    // Declared outside the try block so that the cleanup below still knows the cropped file when
    // the upload throws.
    QString cropped;
    try {
        const QVariantMap args { { QStringLiteral("path"), picked.first() },
            { QStringLiteral("aspectRatio"), kCropRatio }, { QStringLiteral("minWidth"), 1080 },
            { QStringLiteral("minHeight"), 720 } };
        auto crop = NamedRoutes::pushForResult(Routes::kImageCrop, args, this);
        const QVariant result = co_await std::move(crop);
        cropped = result.toString();
        // An empty path means the crop gave no result; the upload is skipped and the cover stays
        // as it was.
        if (self && !cropped.isEmpty()) {
            auto upload = RandomAvatarGenerator::uploadAvatar(cropped, true);
            const std::optional<QString> address = co_await std::move(upload);
            if (self && address)
                setCover(*address);
        }
    } catch (const std::exception &e) {
        qWarning("book cover: %s", e.what());
    }
    // Reached after a success, an empty crop or a caught exception alike, so the cropped file does
    // not stay on disk and the loading indicator is closed.
    if (!cropped.isEmpty() && QFile::exists(cropped))
        QFile::remove(cropped);
    loading.close();
}

// Validates, submits and closes the page. _busy is set before the wait, so a second call during a
// running save returns at once.
QCoro::Task<> BookSubmitPage::_onSave()
{
    if (_busy)
        co_return;
    QPointer<BookSubmitPage> self = this;
    const QString name = _name->text().trimmed();
    // nameError returns a message for a name that cannot be used. The name field gets the focus,
    // the message is shown, and nothing has been marked busy yet.
    if (const auto error = BookPageRules::nameError(name)) {
        if (auto *field = _nameRow->findChild<QLineEdit *>())
            field->setFocus();
        toast(*error);
        co_return;
    }
    _busy = true;
    _save->setProcessing(true);
    BookWrites::Submission s;
    s.name = name;
    // Without a chosen cover the default one is sent, so the submission has a cover in both cases.
    s.cover = _cover ? _cover : std::optional<QString>(Book::DEFAULT_COVER());
    if (_type)
        s.type = _type->type;
    // For an edit the id goes along with the name and range as they were when the page opened,
    // next to the new values.
    if (_edit) {
        s.bookId = _edit->bookId;
        s.oldName = _edit->name;
        s.oldRange = _edit->config ? _edit->config->range : std::nullopt;
    }
    s.range = range();
    // The lambda refers to `s` by reference. This works because `s` lives in this coroutine's
    // frame, and the frame waits here until the submission is finished.
    auto submit = ServerUnreachableNotice::post([&] { return BookWrites::submit(s); });
    const Result<Book> saved = co_await std::move(submit);
    if (!self)
        co_return;
    _unreachable->showAfter(saved);
    _busy = false;
    _save->setProcessing(false);
    // After a failure the page stays open with the input intact and the button enabled again.
    if (saved)
        closeRouteOf(this);
}
