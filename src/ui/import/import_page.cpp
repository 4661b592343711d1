/*
 * Lets the user choose a file, its source and optionally a book and an account, then uploads it
 * and reacts to the outcome. The choices live in optional fields, and rebuild() turns them into
 * rows. Each chooser is a coroutine that awaits a dialog or sheet, stores the answer and calls
 * rebuild(). Choices depend on each other: a new file drops the source, and a new source drops the
 * account. The page can be destroyed during a wait, so the coroutines check a guarded pointer
 * before touching it again.
 */
#include "ui/import/import_page.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/imports/import_presenter.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/import/import_file_dialog.h"
#include "ui/import/import_styles.h"
#include "ui/import/import_widgets.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/dv_listtile_long_trailing.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/file_size_formatter.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kStartText = QStringLiteral("开始导入");
const QString kNoSourceToast = QStringLiteral("请选择导入来源");
const QString kChooseFailedToast = QStringLiteral("文件选择失败");
const QString kUploadedToast = QStringLiteral("上传成功，正在处理中...");
const QString kUploadErrorPrefix = QStringLiteral("Upload Error: ");

// One row as data. A trailing value is shown as text, even when empty, and a missing one gives an
// arrow; selected only picks the text colour.
struct RowSpec {
    QString id;
    QString title;
    QString subtitle;
    std::optional<QString> trailing;
    bool selected = false;
    std::function<void()> onTap;
};

ListTileWithLongTrailing *arrowRow(const RowSpec &s, bool divider, QWidget *parent)
{
    ListTileWithLongTrailingOptions o;
    o.subTitle = s.subtitle;
    o.semanticsIdentifier = s.id;
    o.onTap = s.onTap;
    o.withDivider = divider;
    o.color = ColorRole::Card;
    if (s.trailing) {
        o.trailingText = *s.trailing;
        TextStyle t = textStyleOf(TextRole::BodyMedium);
        t.color = currentTheme().color(s.selected ? ColorRole::Secondary : ColorRole::Hint);
        o.trailingStyle = t;
    } else {
        o.trailingWidgets
            = { new ArrowIndicatorRightWidget(std::nullopt, currentTheme().color(ColorRole::Disabled)) };
    }
    auto *row = new ListTileWithLongTrailing(s.title, o, parent);
    if (QWidget *text = row->trailingTextView())
        text->setMaximumWidth(int(parent->window()->width() * ImportStyles::kTrailingWidthShare));
    return row;
}

// Hands the card's layout out through rows, so that rebuild() can later refill the file card.
QWidget *card(QWidget *parent, QVBoxLayout **rows)
{
    auto *c = new ImportCard(parent);
    *rows = new QVBoxLayout(c);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->setSpacing(0);
    return c;
}
} // namespace

ImportPage::ImportPage(QWidget *parent)
    : QWidget(parent)
    , _presenter(new ImportPresenter(this))
{
    setObjectName(QStringLiteral("import_page"));
    // Read once, so a later change of this setting does not reach a page already open.
    _assetOpen = UserApiConfigs::isAssetOpen();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    DVAppBarOptions bar;
    bar.title = S::import_title();
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.scrollArea = scroll;
    column->addWidget(DVAppBar::build(bar, this));

    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(ImportStyles::kPagePadding);
    content->setSpacing(ImportStyles::kCardGap);

    QVBoxLayout *links = nullptr;
    content->addWidget(card(body, &links));
    links->addWidget(arrowRow({ QStringLiteral("import_guide"), S::import_guide_title(), {}, std::nullopt,
                                  false, [this] { openTutorial(); } },
        true, body));
    links->addWidget(arrowRow({ QStringLiteral("import_records"), S::import_record_title(), {}, std::nullopt,
                                  false, [this] { NamedRoutes::push(Routes::kImportList, {}, this); } },
        false, body));

    _fileCard = card(body, &_fileRows);
    content->addWidget(_fileCard);
    // Before a file is chosen the page says what the importer reads from it.
    _columns = themedLabel(
        S::import_file_columns_hint(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), body);
    _columns->setObjectName(QStringLiteral("import_columns_hint"));
    _columns->setWordWrap(true);
    _columns->setContentsMargins(4, 0, 4, 0);
    _columns->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(_columns);
    _note = new QLabel(S::import_not_change_asset_hint(), body);
    _note->setObjectName(QStringLiteral("import_note"));
    _note->setWordWrap(true);
    _note->setFont(currentTheme().font(TextRole::BodySmall));
    content->addWidget(_note);
    _start = DVBtnV2::primary(kStartText, [this] { fireAndForget(uploadFile(), "ImportPage.upload"); },
        { .semanticsIdentifier = QStringLiteral("import_start") });
    content->addWidget(_start);
    content->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setStyleSheet(QStringLiteral("background: transparent"));
    column->addWidget(scroll, 1);
    // Rows take their colours when built, so a theme change needs new ones.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { rebuild(); });
    // Has to come last: it uses the file card, the note and the start button created above.
    rebuild();
}

ImportPage::~ImportPage() = default;

// The source is tested before its id is read. rebuild() relies on these conditions when it
// dereferences the platform and the subtype.
bool ImportPage::enableAssetEntry() const
{
    return _platform && _assetOpen && ImportPresenter::bindAccountSubtype(_platform->id).has_value();
}

// Skips hidden rows because those replaced by rebuild() stay children of the page until their
// deferred deletion runs, and could be found under the same name.
ListTileWithLongTrailing *ImportPage::row(const QString &id) const
{
    for (auto *r : findChildren<ListTileWithLongTrailing *>())
        if (r->objectName() == id && !r->isHidden())
            return r;
    return nullptr;
}

// Throws the file card's rows away and builds them from the current fields, so a change to those
// fields must be followed by a call. Without a file there is just the file row; with one the
// source row appears, and the book and account rows join under their own conditions.
void ImportPage::rebuild()
{
    while (QLayoutItem *item = _fileRows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden now and deleted later, because this can run inside the tap handler of a row
            // being replaced: the platform's file dialog blocks, so chooseFile() can get here
            // before the tap returns.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QList<RowSpec> rows;
    rows << RowSpec { QStringLiteral("import_file"), S::import_by_excel(),
        _file ? QFileInfo(*_file).fileName() : QString(), std::nullopt, false,
        [this] { fireAndForget(chooseFile(), "ImportPage.chooseFile"); } };
    if (_file) {
        rows << RowSpec { QStringLiteral("import_source"), S::import_source(), {},
            _platform ? _platform->name.value_or(QString()) : S::common_not_select(), _platform.has_value(),
            [this] { fireAndForget(chooseSource(), "ImportPage.chooseSource"); } };
        // A negative count means no answer yet. The answer calls rebuild() again, which then adds
        // the book row if there is at least one book.
        if (_bookCount < 0 && !_bookCountAsked)
            fireAndForget(loadBookCount(), "ImportPage.bookCount");
        if (_bookCount >= 1)
            rows << RowSpec { QStringLiteral("import_book"), S::import_book(), {},
                _book ? _book->name.value_or(QString()) : S::common_not_select(), _book.has_value(),
                [this] { fireAndForget(chooseBook(), "ImportPage.chooseBook"); } };
        if (enableAssetEntry()) {
            const int subtype = *ImportPresenter::bindAccountSubtype(_platform->id);
            rows << RowSpec { QStringLiteral("import_bind_account"), S::import_bind_account(),
                S::import_bind_account_hint(), _bindAsset ? _bindAsset->name : S::common_not_select(),
                _bindAsset.has_value(),
                [this, subtype] { fireAndForget(loadBindAccount(subtype), "ImportPage.bindAccount"); } };
        }
    }
    // The last row gets no divider: of three rows, 0 and 1 have one and 2 does not.
    for (int i = 0; i < rows.size(); ++i)
        _fileRows->addWidget(arrowRow(rows[i], i + 1 < rows.size(), _fileCard));
    _note->setVisible(_file.has_value());
    QPalette pal = _note->palette();
    pal.setColor(QPalette::WindowText, currentTheme().color(ColorRole::Secondary));
    _note->setPalette(pal);
    _start->setVisible(_file.has_value());
    _start->setLoading(_loading);
}

// The flag is set before the wait, so rebuilds meanwhile start no second request. A failure counts
// as 0 books, which leaves out the book row, and is not retried as the flag stays set.
QCoro::Task<> ImportPage::loadBookCount()
{
    QPointer self = this;
    _bookCountAsked = true;
    const Result<int> count = co_await _presenter->bookCount();
    if (!self)
        co_return;
    _bookCount = count ? count.value() : 0;
    rebuild();
}

void ImportPage::openTutorial()
{
    const QString link = QStringLiteral("https://") + DeploySettings::value(QStringLiteral("help_docs_host"))
        + "/other/import_guide2.html";
    fireAndForget([](QString l, QString t) -> QCoro::Task<> { co_await AppGotoActions::open(l, t); }(
                                               link, S::import_guide_title()),
        "ImportPage.tutorial");
}

// Accepts a file that exists, is readable and is no larger than the limit; a file of exactly the
// limit passes. Earlier exits keep the former choice. Cancelling is silent, while a failing dialog
// and an unreadable file give the same toast.
QCoro::Task<> ImportPage::chooseFile()
{
    QPointer self = this;
    std::optional<QString> path;
    try {
        path = co_await ImportFileDialog::open(this);
    } catch (const std::exception &e) {
        qWarning().noquote() << "import file choice failed:" << e.what();
        if (self)
            toast(kChooseFailedToast);
        co_return;
    }
    if (!self || !path)
        co_return;
    const QFileInfo info(*path);
    if (!info.exists() || !info.isReadable()) {
        toast(kChooseFailedToast);
        co_return;
    }
    const qint64 limit = ImportPresenter::maxFileSize();
    if (info.size() > limit) {
        DVDialogReact::Options o;
        o.title = S::common_tips();
        o.message = S::import_file_too_large() + FileSizeFormatter::formatFileSize(limit);
        o.actionText = S::common_i_see();
        o.withCancel = false;
        co_await showDialogReact(this, new DVDialogReact(o), false, QStringLiteral("import_file_too_large"));
        co_return;
    }
    _file = *path;
    // Makes the user choose the source again for the new file. The account can stay for now, as
    // uploading needs a source and chooseSource() clears the account.
    _platform.reset();
    rebuild();
}

QCoro::Task<> ImportPage::chooseSource()
{
    QPointer self = this;
    // Built before the co_await: GCC 12 mishandles temporaries inside it.
    QVariantMap args;
    args.insert(QStringLiteral("title"), S::import_source());
    const QVariant picked = co_await NamedRoutes::pushForResult(Routes::kImportPlatformListSheet, args, this);
    // An invalid or foreign result counts as no choice and keeps the present source.
    if (!self || !picked.isValid() || !picked.canConvert<ImportPlatform>())
        co_return;
    _platform = picked.value<ImportPlatform>();
    // Accounts are offered by the source's subtype, so the one bound before may not fit the new
    // source.
    _bindAsset.reset();
    rebuild();
}

// Passes 0 when no book is chosen yet; closing without a pick keeps the current book.
QCoro::Task<> ImportPage::chooseBook()
{
    QPointer self = this;
    const std::optional<Book> picked = co_await ChooseBookSheetV2::pickOne(this, _book ? _book->bookId : 0);
    if (!self || !picked)
        co_return;
    _book = picked;
    rebuild();
}

// Shows the account names in a sheet and maps the chosen position back to the list, so both must
// keep the same order. A failed load ends without a message.
QCoro::Task<> ImportPage::loadBindAccount(int subtype)
{
    QPointer self = this;
    const Result<std::vector<Asset>> accounts = co_await _presenter->bindAccounts(subtype);
    if (!self || !accounts)
        co_return;
    const std::vector<Asset> list = accounts.value();
    SimpleOptionListSheetOptions o;
    o.title = S::import_select_bind_account();
    for (const Asset &a : list)
        o.options << a.name;
    o.semanticsIdentifier = QStringLiteral("import_bind_account_sheet");
    // The callback goes into the options before the sheet exists, so it reaches the sheet through
    // a shared holder filled after construction. The guarded pointer inside turns null if the
    // sheet is destroyed.
    auto held = std::make_shared<QPointer<QWidget>>();
    auto chosen = std::make_shared<int>(-1);
    o.onSelected = [held, chosen](int i, const QString &) {
        *chosen = i;
        if (*held)
            closeRouteOf(*held);
    };
    auto *sheet = new SimpleOptionListSheet(o);
    *held = sheet;
    OverlayOptions overlay
        = sheet->overlayOptions(window()->size(), QStringLiteral("import_bind_account_sheet"));
    co_await showOverlay(this, OverlayKind::Sheet, sheet, overlay);
    // -1 remains when nothing was chosen. It must be caught before the cast to size_t, which would
    // turn it into a huge index.
    if (!self || *chosen < 0 || *chosen >= int(list.size()))
        co_return;
    _bindAsset = list[size_t(*chosen)];
    rebuild();
}

// Runs one upload at a time: _loading is set before the wait and turns further taps away. Without
// a file nothing happens; without a source the user gets a toast.
QCoro::Task<> ImportPage::uploadFile()
{
    QPointer self = this;
    if (_loading || !_file)
        co_return;
    if (!_platform) {
        toast(kNoSourceToast);
        co_return;
    }
    _loading = true;
    rebuild();
    // Copies the choices, so fields that change during the upload do not affect it. A missing book
    // or account goes as -1, a source without an id as 0.
    ImportChoice choice;
    choice.path = *_file;
    choice.platformId = _platform->id.value_or(0);
    choice.bookId = _book ? _book->bookId : -1;
    choice.assetId = _bindAsset ? _bindAsset->assetId : -1;
    // Captures nothing of the page, so it does not depend on the page still being there.
    std::function<void()> uploaded = [] { toast(kUploadedToast); };
    const ImportOutcome outcome = co_await _presenter->start(choice, uploaded);
    if (!self)
        co_return;
    _loading = false;
    // The outcome decides what has to be chosen again. Parsed clears file and source. Repeated
    // clears the file, and the source follows when chooseFile() takes the next one. The other
    // outcomes keep the choices, so the same upload can be started again.
    switch (outcome.kind) {
    case ImportOutcome::Kind::Parsed:
        NamedRoutes::push(
            Routes::kImportPreview, { { QStringLiteral("pack"), QVariant::fromValue(outcome.pack) } }, this);
        _file.reset();
        _platform.reset();
        break;
    case ImportOutcome::Kind::UploadFailed:
        toast(S::import_upload_failed());
        break;
    case ImportOutcome::Kind::Repeated:
        _file.reset();
        showRepeatTips();
        break;
    case ImportOutcome::Kind::Rejected:
        showRejected(outcome.message);
        break;
    case ImportOutcome::Kind::Error:
        toast(kUploadErrorPrefix + outcome.message);
        break;
    // Nothing is shown from here for these; the rebuild below just ends the loading state.
    case ImportOutcome::Kind::TokenRefused:
    case ImportOutcome::Kind::Refused:
    case ImportOutcome::Kind::Cancelled:
        break;
    }
    rebuild();
}

// Shows the message as it came and does not wait for the dialog to close.
void ImportPage::showRejected(const QString &message)
{
    DVDialogReact::Options o;
    o.title = S::common_tips();
    o.message = message;
    o.actionText = S::common_close();
    o.withCancel = false;
    fireAndForget(showDialogReact(this, new DVDialogReact(o), false, QStringLiteral("import_rejected")),
        "ImportPage.rejected");
}

// Opens the sheet without being awaited, so uploadFile() goes on to its last rebuild while the
// sheet is up. The page goes in as a guarded parameter, which lives in the coroutine's frame.
void ImportPage::showRepeatTips()
{
    fireAndForget(
        [](QPointer<ImportPage> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            // Creates the content when the sheet asks for it. The button closes the route it finds
            // from the body, and does nothing once the body is destroyed.
            std::function<QWidget *()> build = [] {
                auto *body = new QWidget;
                auto *v = new QVBoxLayout(body);
                v->setContentsMargins(0, 0, 0, ImportStyles::kRowPadding);
                v->addWidget(buildImportTipRow(QStringLiteral("ic_import_repeat_alert2.svg"),
                    S::import_upload_repeat_alert(), S::import_upload_repeat_alert_msg(), body));
                v->addWidget(buildImportTipRow(QStringLiteral("ic_import_repeat_how2.svg"),
                    S::import_upload_repeat_how(), S::import_upload_repeat_how_msg(), body));
                QPointer<QWidget> held = body;
                auto *ok = DVBtnV2::primary(S::common_i_see(),
                    [held] {
                        if (held)
                            closeRouteOf(held);
                    },
                    { .semanticsIdentifier = QStringLiteral("import_repeat_ok") });
                v->addWidget(ok);
                DVBottomSheetV2::Options o;
                o.title = S::import_failed();
                o.child = body;
                auto *sheet = new DVBottomSheetV2(o);
                sheet->setObjectName(QStringLiteral("import_repeat_sheet"));
                return sheet;
            };
            SheetV2Options options;
            options.routeName = QStringLiteral("import_repeat_sheet");
            co_await showSheetV2(self, build, options);
        }(this),
        "ImportPage.repeatTips");
}

// Fills the background behind the transparent scroll area.
void ImportPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::Background));
}
