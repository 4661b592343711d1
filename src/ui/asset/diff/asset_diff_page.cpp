/*
 * Asks whether a changed account balance should be recorded as a bill, and with which category,
 * flags, remark and images. The constructor derives the bill type from the two amounts, and that
 * type then steers the default category, the starting flags and both choosers. The answer leaves
 * through the callback: parameters for yes, nullopt for no. Dialogs and record reads run as
 * coroutines that can outlast the page, so they hold it through a QPointer and test that before
 * touching it.
 */
#include "ui/asset/diff/asset_diff_page.h"

#include "common/rules/balance_adjustment.h"

#include "common/money/decimal.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/records/local_records.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_image_row.h"
#include "ui/billpreview/bill_flag_dialog.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/simple_option_list_sheet.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
const QString kDiffGuideKey = QStringLiteral("show_asset_diff_guidev2");
const QString kLastFlagKey = QStringLiteral("last_billflag");

// Looks at the two lowest bits only: 3 gives the text for both, 6 the one for bit 2, and 4 counts
// as nothing selected.
QString flagText(int bits)
{
    if ((bits & 1) && (bits & 2))
        return S::bill_flag_both();
    if (bits & 1)
        return S::bill_flag_not_count_short();
    if (bits & 2)
        return S::bill_flag_not_budget_short();
    return S::common_not_select();
}
} // namespace

// The close button only runs onClose; hiding the hint is left to whoever passes it.
AssetDiffHintWidget::AssetDiffHintWidget(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("asset_diff_hint"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(OptionRowStyles::kOptionItemPadding);
    auto *head = new QHBoxLayout;
    head->addWidget(themedLabel(S::common_tips(), textStyleOf(TextRole::TitleSmall, std::nullopt, 700),
        textRoleColor(TextRole::TitleSmall)));
    head->addStretch(1);
    auto *close = DVButtonV2::label(QStringLiteral("×"), std::move(onClose), DVButtonV2Size::h28);
    close->setObjectName(QStringLiteral("asset_diff_hint_close"));
    close->setToolTip(S::common_close());
    head->addWidget(close);
    col->addLayout(head);
    const auto line = [col](const QString &text) {
        QLabel *l = themedLabel(text, textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall));
        l->setWordWrap(true);
        col->addWidget(l);
    };
    line(S::asset_money_diff_hint());
    line(S::common_option());
    line(QStringLiteral("• ") + S::asset_money_diff_not_hint());
    line(QStringLiteral("• ") + S::asset_money_diff_yes_hint());
}

void AssetDiffHintWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::Card));
    p.drawRoundedRect(rect(), OptionRowStyles::kGroupCorner, OptionRowStyles::kGroupCorner);
}

// The new amount comes first here but second in billTypeFor. Both are doubles, so the compiler
// would not notice a swap.
AssetDiffPage::AssetDiffPage(double newMoney, double oldMoney, Callback callback, QWidget *parent)
    : AssetFormFrame(S::asset_money_diff_title(), QStringLiteral("asset_diff_page"), parent)
    , _new(newMoney)
    , _old(oldMoney)
    , _type(AssetDiffParams::billTypeFor(oldMoney, newMoney))
    , _callback(std::move(callback))
{
    _remark = new TextEditingController(S::asset_money_diff_short() + QStringLiteral("(")
            + formatMoney(oldMoney) + QStringLiteral(" ~ ") + formatMoney(newMoney) + QStringLiteral(")"),
        this);
    QPointer self = this;
    // The hint appears until it has been closed once, since a missing entry reads as true and
    // closing stores false.
    if (KV::getUserBool(kDiffGuideKey, true)) {
        // The callback is made before the hint exists, so it reaches the hint through this shared
        // holder, filled right after construction. The QPointer inside turns null if the hint is
        // destroyed first.
        auto hintHolder = std::make_shared<QPointer<QWidget>>();
        auto *hint = new AssetDiffHintWidget([hintHolder] {
            KV::saveUserBool(kDiffGuideKey, false);
            if (*hintHolder)
                (*hintHolder)->hide();
        });
        *hintHolder = hint;
        addRow(hint);
        addGap();
    }
    // New minus old, so going from 100 to 80 hands -20 to formatMoney.
    const double diff = Decimal::sub(newMoney, oldMoney);
    AssetValueRow value = makeAssetValueRow(
        S::asset_money_diff_bill_value(), QString(), QStringLiteral("asset_diff_value"), {});
    value.set(formatMoney(diff));
    addRow(value.row);
    AssetValueRow type = makeAssetValueRow(S::str_type(), QString(), QStringLiteral("asset_diff_type"), {});
    type.set(_type == 1 ? S::income() : S::spend());
    addRow(type.row);
    _categoryRow = makeAssetValueRow(S::category(), QString(), QStringLiteral("asset_diff_category"), [self] {
        if (self)
            fireAndForget(self->chooseCategory(), "asset diff category");
    });
    addRow(_categoryRow.row);
    _flagShown = UserApiConfigs::isBillFlagOpen();
    // An entry that was never saved is passed on as nullopt, not as 0, so startFlags can tell it
    // from flags saved as 0.
    const std::optional<qint64> remembered = KV::getUserInt(kLastFlagKey);
    _flags = BalanceAdjustment::startFlags(
        remembered ? std::optional<int>(int(*remembered)) : std::nullopt, _flagShown, _type);
    _flagRow = makeAssetValueRow(S::bill_flag_title(), QString(), QStringLiteral("asset_diff_flag"), [self] {
        if (self)
            fireAndForget(self->chooseFlag(), "asset diff flag");
    });
    addRow(_flagRow.row);
    // The row is built even when hidden, because setFlag may show it later.
    if (!_flagShown)
        _flagRow.row->hide();
    OptionEditItemOptions remark;
    remark.hint = S::input_bill_remark_hint();
    remark.maxLength = 500;
    remark.maxLines = 3;
    addRow(makeAssetEditRow(S::bill_remark_title(), _remark, QStringLiteral("asset_diff_remark"), remark));
    // The image row exists only with bill images switched on, so uses of _images need a null test,
    // as in generate.
    if (UserApiConfigs::isBillImageOpen())
        _images = new AssetFormImageRow(this, S::bill_image_title(), QStringLiteral("asset_diff_image_row"));
    addGap();
    addGap();
    auto *buttons = new QWidget;
    auto *h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 0, 0, 0);
    // No goes through a confirmation first, while yes answers directly.
    auto *no = DVBtnV2::primaryOutline(S::asset_money_diff_no(), [self] {
        if (self)
            fireAndForget(self->askNotGenerate(), "asset diff no");
    });
    no->setObjectName(QStringLiteral("asset_diff_no"));
    auto *yes = DVBtnV2::primary(S::asset_money_diff_yes(), [self] {
        if (self)
            self->generate();
    });
    yes->setObjectName(QStringLiteral("asset_diff_yes"));
    h->addWidget(no, 1);
    h->addWidget(yes, 1);
    addRow(buttons);
    // The load comes after the rows are built because a QCoro task starts running at once and ends
    // in setCategory, which writes to them. Until then the category reads as not selected.
    refreshValues();
    fireAndForget(loadDefaultCategory(), "asset diff default category");
}

// The last category is remembered per bill type, so type 1 uses asset_diff_last_cate_1 and does
// not disturb the others.
QString AssetDiffPage::lastCategoryKey(int billType)
{
    return QStringLiteral("asset_diff_last_cate_") + QString::number(billType);
}

void AssetDiffPage::show(QWidget *context, Callback callback, double newMoney, double oldMoney)
{
    showAssetForm(
        context, new AssetDiffPage(newMoney, oldMoney, std::move(callback)), QStringLiteral("AssetDiffPage"));
}

// The result has three cases: an empty outer optional means the page closed without an answer, an
// empty inner one that the user wants no bill, and a full one holds the bill's parameters.
QCoro::Task<std::optional<std::optional<AssetDiffParams>>> AssetDiffPage::ask(
    QWidget *context, double newMoney, double oldMoney)
{
    auto answer = std::make_shared<std::optional<std::optional<AssetDiffParams>>>();
    // Assigning an empty p still fills the outer optional, which keeps "no" apart from "no
    // answer". The holder is shared because the page keeps the callback.
    auto *page
        = new AssetDiffPage(newMoney, oldMoney, [answer](std::optional<AssetDiffParams> p) { *answer = p; });
    // The page closes itself before it answers; the route's result comes on a
    // later turn, by when the answer is in.
    co_await showAssetFormUntilClosed(context, page, QStringLiteral("AssetDiffPage"));
    co_return *answer;
}

void AssetDiffPage::setCategory(std::optional<Category> category, std::optional<Book> book)
{
    _category = std::move(category);
    _book = std::move(book);
    refreshValues();
}

void AssetDiffPage::refreshValues()
{
    if (_category) {
        // The parts are joined as book-category, and a missing name leaves its part empty, so a
        // category without a book starts with the dash.
        const QString bookName = _book && _book->name ? *_book->name : QString();
        _categoryRow.set(bookName + QStringLiteral("-") + _category->name.value_or(QString()));
    } else {
        _categoryRow.set(S::common_not_select(), true);
    }
    if (_flagRow.row)
        _flagRow.set(flagText(_flags), (_flags & 3) == 0);
}

// Tries the category last used for this bill type together with its book, then falls back to the
// default book and its default category for the type. The page may be closed during a read, so
// self is tested after each co_await.
QCoro::Task<> AssetDiffPage::loadDefaultCategory()
{
    QPointer self = this;
    // -1 stands for nothing remembered, and only ids above 0 are looked up, matching what generate
    // saves.
    const qint64 remembered = KV::getUserInt(lastCategoryKey(_type), -1).value_or(-1);
    // A read that fails (logged) counts as a row that is not there.
    std::optional<Category> category;
    std::optional<Book> book;
    if (remembered > 0) {
        const Result<std::optional<Category>> found = co_await LocalRecords::category(remembered);
        if (!self)
            co_return;
        category = found ? found.value() : std::nullopt;
        if (category) {
            const Result<std::optional<Book>> of = co_await LocalRecords::book(category->bookId);
            if (!self)
                co_return;
            book = of ? of.value() : std::nullopt;
        }
    }
    // A remembered category whose book cannot be read is dropped too, so category and book stay a
    // pair. The next step then runs only for the default book, as a book found above came with its
    // category.
    if (!book) {
        book = Book::newDefaultBook();
        category.reset();
    }
    if (!category) {
        const Result<std::optional<Category>> found
            = co_await LocalRecords::defaultCategory(book->bookId, _type);
        if (!self)
            co_return;
        category = found ? found.value() : std::nullopt;
    }
    // With no category found the row stays not selected, and generate sends -1 unless the user
    // picks one.
    if (category)
        setCategory(category, book);
}

QCoro::Task<> AssetDiffPage::chooseCategory()
{
    QPointer self = this;
    // The sheet is needed by its own callback, so the holder is filled once the sheet exists. The
    // two tests in the callback are separate: the sheet still closes when the page has gone.
    auto held = std::make_shared<QPointer<QWidget>>();
    ChooseCategorySheetOptions options;
    options.withBookEntry = true;
    auto *sheet = new ChooseCategorySheetWidget(
        S::choose_category(), _book ? std::optional<qint64>(_book->bookId) : std::nullopt, 2, _type,
        [self, held](const Category &c, const std::optional<Book> &b) {
            if (self)
                self->setCategory(c, b);
            if (*held)
                closeRouteOf(*held);
        },
        options);
    *held = sheet;
    OverlayOptions o;
    o.routeName = QStringLiteral("ChooseCategorySheetWidget");
    co_await showOverlay(this, OverlayKind::Sheet, sheet, o);
}

QCoro::Task<> AssetDiffPage::chooseFlag()
{
    QPointer self = this;
    // The callback is built before the co_await: GCC 12 destroys a lambda
    // temporary of a co_await expression twice, and its QPointer with it.
    BillFlagDialog::OnConfirm onConfirm = [self](bool on, int flag) {
        // An answer equal to the current state is ignored; a change of either the switch or the
        // flags goes through setFlag.
        if (self && (on != self->_flagShown || flag != self->_flags))
            self->setFlag(on, flag);
    };
    auto shown = BillFlagDialog::show(this, _flags, _type, std::move(onConfirm));
    co_await std::move(shown);
}

// Hiding the row does not clear the flags: generate sends the value set here either way.
void AssetDiffPage::setFlag(bool shown, int flags)
{
    _flagShown = shown;
    _flags = flags;
    if (_flagRow.row)
        _flagRow.row->setVisible(shown);
    refreshValues();
}

// While images are still uploading the page stays open with a toast, because their keys are not
// ready to be sent.
void AssetDiffPage::generate()
{
    if (_images && !_images->isPrepared()) {
        toast(S::bill_image_is_uploading());
        return;
    }
    AssetDiffParams params;
    params.cateid = _category && _category->id ? *_category->id : -1;
    params.billflag = _flags;
    params.remark = _remark->text().trimmed();
    if (_images)
        params.images = _images->imageKeys();
    // Only a real id is remembered, so a bill without a category does not replace the last choice
    // with -1.
    if (params.cateid > 0)
        KV::saveUserInt(lastCategoryKey(_type), params.cateid);
    KV::saveUserInt(kLastFlagKey, _flags);
    // The callback is copied out because the page may not outlast closeAssetForm, and no member is
    // used after that. Closing before answering is also the order that ask counts on.
    Callback callback = _callback;
    closeAssetForm(this);
    if (callback)
        callback(params);
}

// Keeps the same order as generate, but stores nothing: the remembered category and flags stay as
// they were.
void AssetDiffPage::confirmNotGenerate()
{
    Callback callback = _callback;
    closeAssetForm(this);
    if (callback)
        callback(std::nullopt);
}

QCoro::Task<> AssetDiffPage::askNotGenerate()
{
    QPointer self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.confirmText = S::asset_money_diff_not_confirm_button();
    // The zero timer lets the dialog's confirm handler return before the page closes. With the
    // page as its context, Qt drops the call if the page is destroyed first. Cancelling runs
    // nothing here, so the page stays open.
    o.onConfirm = [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->confirmNotGenerate();
            });
    };
    co_await DVDialogV2::show(this,
        DVDialogV2::text(S::asset_money_diff_not_confirm_msg(), S::common_tips(), o),
        QStringLiteral("asset_diff_not_confirm"));
}
