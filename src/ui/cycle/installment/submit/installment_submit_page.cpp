/*
 * Runs the set-up of a new instalment plan as three step pages shown one after another in the same
 * place. InstallmentSubmitPage owns the plan record and swaps the pages in showStep. The first two
 * steps keep their input to themselves and, once next() accepts it, pass it to a callback that
 * writes it into the plan and opens the following step; the third step gets a pointer to the plan
 * and edits it directly. The shared base class supplies the step indicator, the scrolling column
 * and the focus trick that closes the keyboard. Sheets are awaited in coroutines, so each one
 * checks that its page still exists before touching it again.
 */
#include "ui/cycle/installment/submit/installment_submit_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/asset_form_kit.h"
#include "ui/base/textformatter/visible_trailing_space_formatter.h"
#include "ui/base/ui_base.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/common/cycle_category_picker.h"
#include "ui/cycle/common/cycle_surfaces.h"
#include "ui/cycle/installment/submit/installment_submit_page_2.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/image/image_panel_widget.h"
#include "ui/widget/option_row_styles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace installment_submit_detail {
// One numbered circle of the step indicator.
class StepCircle : public QWidget {
public:
    StepCircle(int number, bool active, QWidget *parent = nullptr)
        : QWidget(parent)
        , _number(number)
        , _active(active)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        QColor fill = _active ? theme.color(ColorRole::Secondary) : theme.color(ColorRole::Hint);
        // Circles of the other steps, done or still to come, look the same: the hint colour at 40
        // percent.
        if (!_active)
            fill.setAlphaF(0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The inset of 1 pixel on each side leaves a circle 26 wide, which keeps its smoothed edge
        // inside the 28 pixel widget.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setPen(currentTheme().color(ColorRole::OnAccentV2));
        p.setFont(textStyleOf(TextRole::BodyMedium, std::nullopt, 700).font());
        p.drawText(rect(), Qt::AlignCenter, QString::number(_number));
    }

private:
    int _number;
    bool _active;
};

// The line between two circles.
class StepLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor c = currentTheme().color(ColorRole::Hint);
        c.setAlphaF(0.4);
        p.fillRect(QRect(0, 13, width(), 2), c);
    }
};

// The colour is looked up when this runs and stored in the label's palette. The pages therefore
// call it again on themeChanged, or the label would keep the colour of the old theme.
void setValue(QLabel *label, const QString &text, bool placeholder)
{
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
        placeholder ? currentTheme().color(ColorRole::Hint)
                    : currentTheme().text(TextRole::BodyMedium).color);
    label->setPalette(p);
}
} // namespace installment_submit_detail

BaseInstallmentSubmitPage::BaseInstallmentSubmitPage(int step, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new CyclePageBody();
    _cards = new QVBoxLayout(body);
    _cards->setContentsMargins(12, 12, 12, 24);
    _cards->setSpacing(0);
    _cards->addWidget(buildPageIndicator(step));
    _cards->addSpacing(12);
    // Qt wants the body to have its layout before setWidget is called. The scroll area then owns
    // the body, which is why it was created without a parent.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // The page itself must be able to take focus, because hideKeyboard works by moving the focus
    // from a text field to the page.
    setFocusPolicy(Qt::StrongFocus);
}

// Lays out circles in columns 0, 2 and 4 with their labels below, and lines in columns 1 and 3,
// which take the spare width. The step counts from 0 while the circles show it from 1, so step 1
// highlights the circle marked 2.
QWidget *BaseInstallmentSubmitPage::buildPageIndicator(int step)
{
    namespace d = installment_submit_detail;
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("installment_step_indicator"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(24, 8, 24, 8);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QStringList labels { S::installment_step_1(), S::repeattast_sort_type(), S::installment_step_3() };
    for (int i = 0; i < 3; ++i) {
        const bool active = i == step;
        grid->addWidget(new d::StepCircle(i + 1, active, box), 0, i * 2, Qt::AlignHCenter);
        auto *label
            = themedLabel(labels.at(i), textStyleOf(TextRole::BodySmall, std::nullopt, active ? 600 : 400),
                roleColor(active ? ColorRole::Secondary : ColorRole::Hint), box);
        label->setAlignment(Qt::AlignHCenter);
        grid->addWidget(label, 1, i * 2, Qt::AlignHCenter);
        if (i < 2) {
            auto *line = new d::StepLine(box);
            line->setMinimumWidth(24);
            grid->addWidget(line, 0, i * 2 + 1);
            grid->setColumnStretch(i * 2 + 1, 1);
        }
    }
    return box;
}

// Rows appear in list order, followed by a gap of 12 that sets them apart from whatever is added
// next.
void BaseInstallmentSubmitPage::addCard(const QList<QWidget *> &rows)
{
    for (QWidget *r : rows)
        _cards->addWidget(r);
    _cards->addSpacing(12);
}

void BaseInstallmentSubmitPage::addWidget(QWidget *w)
{
    _cards->addWidget(w);
}

// Call this last: the stretch takes the free height and keeps the content at the top, and a widget
// added afterwards would land below it.
void BaseInstallmentSubmitPage::finishColumn()
{
    _cards->addStretch(1);
}

void BaseInstallmentSubmitPage::hideKeyboard()
{
    setFocus(Qt::OtherFocusReason);
}

// ---- Step 1

InstallmentSubmitPage0::InstallmentSubmitPage0(const Installment &plan, OnSave onSave, QWidget *parent)
    : BaseInstallmentSubmitPage(0, parent)
    , _onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("installment_submit_step_0"));
    OptionEditItemOptions name;
    name.hint = S::installment_title_hint();
    name.maxLength = 20;
    name.autofocus = true;
    _name = makeAssetEditRow(S::installment_title(),
        new TextEditingController(plan.name.value_or(QString()), this), QStringLiteral("installment_name"),
        name);
    // The row and button callbacks hold this guarded pointer instead of a bare this, so a call
    // that comes after the page is deleted does nothing.
    QPointer self = this;
    const AssetValueRow account = makeAssetValueRow(
        S::installment_from_account(), QString(), QStringLiteral("installment_account_row"), [self] {
            if (self)
                fireAndForget(self->chooseAccount(), "InstallmentSubmitPage0.account");
        });
    _accountValue = account.value;
    addCard({ _name, account.row });
    DVBtnV2::PrimaryOptions o;
    o.semanticsIdentifier = QStringLiteral("installment_step_0_next");
    addWidget(DVBtnV2::primary(
        S::common_next(),
        [self] {
            if (self)
                self->next();
        },
        o));
    finishColumn();
    // Starts with the placeholder. Only the name is filled in from the plan passed to this step,
    // not an account.
    setAccount(std::nullopt);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { setAccount(_account); });
}

// The argument is a copy, so the theme handler can pass _account itself to redraw the label
// without the assignment reading from its own target.
void InstallmentSubmitPage0::setAccount(std::optional<Asset> account)
{
    _account = std::move(account);
    installment_submit_detail::setValue(
        _accountValue, _account ? _account->name : S::common_to_select(), !_account);
}

QCoro::Task<> InstallmentSubmitPage0::chooseAccount()
{
    hideKeyboard();
    QPointer self = this;
    // The id of the current choice goes along, or -1 while there is none.
    auto pick = chooseAssetInSheet(
        this, S::choose_asset_for_credit(), false, _account ? _account->assetId : -1, Asset::typeCredit);
    const auto picked = co_await std::move(pick);
    // The page may have been deleted while the sheet was open, so self is tested before any member
    // is used. With no account in the result, the earlier choice stays.
    if (!self || !picked || !*picked)
        co_return;
    setAccount(**picked);
}

// Checks the name before the account and stops at the first problem, so the user sees one message
// at a time. The callback runs only with a name that is not blank and an account that is set.
void InstallmentSubmitPage0::next()
{
    // Trimming follows the normalising, and the emptiness test below sees the trimmed text, so a
    // few spaces do not pass as a name.
    const QString name = VisibleTrailingSpaceFormatter::normalize(_name->field()->text()).trimmed();
    if (name.isEmpty()) {
        toast(S::installment_name_empty());
        _name->field()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!_account) {
        toast(S::installment_choose_pay_account());
        return;
    }
    if (_onSave)
        _onSave(name, *_account);
}

// ---- Step 2

InstallmentSubmitPage1::InstallmentSubmitPage1(std::optional<QString> remark, OnSave onSave, QWidget *parent)
    : BaseInstallmentSubmitPage(1, parent)
    , _onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("installment_submit_step_1"));
    QPointer self = this;
    QList<QWidget *> rows;
    const AssetValueRow category = makeAssetValueRow(
        S::installment_bill_type(), QString(), QStringLiteral("installment_category_row"), [self] {
            if (self)
                fireAndForget(self->chooseCategory(), "InstallmentSubmitPage1.category");
        });
    _categoryValue = category.value;
    rows << category.row;
    // The flag, tags and images rows depend on user settings. A row that is switched off leaves
    // its pointer null, and refresh() and next() have to allow for that.
    if (UserApiConfigs::isBillFlagOpen()) {
        _flagRow = new BillFlagSettingWidget(0, 0, [self](bool, int flag) {
            if (self)
                self->_billflag = flag;
        });
        rows << _flagRow;
    }
    OptionEditItemOptions remarkOptions;
    remarkOptions.hint = S::common_click_to_input();
    remarkOptions.maxLength = 100;
    _remark = makeAssetEditRow(S::bill_remark_title(),
        new TextEditingController(remark.value_or(QString()), this), QStringLiteral("installment_remark"),
        remarkOptions);
    rows << _remark;
    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options tags;
        tags.showArrow = true;
        tags.onTap = [self] {
            if (self)
                self->hideKeyboard();
        };
        tags.onChanged = [self](QList<Tag> chosen) {
            if (self)
                self->_tags = std::move(chosen);
        };
        _tagsRow = new SelectTagsListTile(QList<Tag>(), std::move(tags), this);
        _tagsRow->setObjectName(QStringLiteral("installment_tags_row"));
        rows << _tagsRow;
    }
    if (UserApiConfigs::isBillImageOpen()) {
        const AssetValueRow images = makeAssetValueRow(
            S::bill_image_title(), QString(), QStringLiteral("installment_images_row"), [self] {
                if (!self)
                    return;
                self->hideKeyboard();
                self->_panelOpen = !self->_panelOpen;
                self->refresh();
            });
        _imagesValue = images.value;
        _imagesRow = true;
        rows << images.row;
    }
    addCard(rows);
    // The panel is there from the start and keeps its images while hidden.
    _panel = new ImagePanelWidget(ImagePanelWidget::Options(), this);
    _panel->setObjectName(QStringLiteral("installment_image_panel"));
    _panel->setFixedHeight(220);
    _panel->hide();
    // The image row's text is derived from the panel, so a change in the panel has to trigger a
    // refresh.
    connect(_panel, &ImagePanelWidget::changed, this, [this] { refresh(); });
    addWidget(_panel);
    DVBtnV2::PrimaryOptions o;
    o.semanticsIdentifier = QStringLiteral("installment_step_1_next");
    addWidget(DVBtnV2::primary(
        S::common_next(),
        [self] {
            if (self)
                self->next();
        },
        o));
    finishColumn();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { refresh(); });
    refresh();
}

void InstallmentSubmitPage1::refresh()
{
    namespace d = installment_submit_detail;
    d::setValue(
        _categoryValue, _category ? _category->name.value_or(QString()) : S::common_to_select(), !_category);
    // The pointer is null when bill images are switched off. While the panel is open the row shows
    // no text, and after it closes the row sums up the images again.
    if (_imagesValue)
        d::setValue(
            _imagesValue, _panelOpen ? QString() : ImagePanelWidget::imageIndicatorText(_panel), false);
    _panel->setVisible(_panelOpen && _imagesRow);
}

void InstallmentSubmitPage1::setCategory(const Category &category)
{
    _category = category;
    refresh();
}

// Asks for a book first and then for a category within that book. Leaving either sheet without a
// choice ends the coroutine and keeps the earlier category.
QCoro::Task<> InstallmentSubmitPage1::chooseCategory()
{
    hideKeyboard();
    QPointer self = this;
    auto pickBook = ChooseBookSheetV2::pickOne(this, -2);
    const std::optional<Book> book = co_await std::move(pickBook);
    if (!self || !book)
        co_return;
    const qint64 bookId = book->bookId;
    auto pick = pickCycleCategory(this, bookId, 0, QStringLiteral("installment_choose_category"));
    const std::optional<Category> picked = co_await std::move(pick);
    // Each wait is another chance for the page to be deleted, so the check is repeated after the
    // second sheet.
    if (!self || !picked)
        co_return;
    setCategory(*picked);
}

// Refuses to go on without a category or while an image is still being prepared, then gathers the
// input into one Choice for the callback.
void InstallmentSubmitPage1::next()
{
    if (!_category) {
        toast(S::error_no_category());
        return;
    }
    // No null test is needed: the panel is created even when the images row is switched off.
    if (!_panel->isImagePrepared()) {
        toast(S::bill_image_is_uploading());
        return;
    }
    Choice c;
    c.category = *_category;
    c.remark = VisibleTrailingSpaceFormatter::normalize(_remark->field()->text());
    c.images = _panel->getImageKeys();
    // An empty list is turned into no value, and the receiving callback then leaves the plan's
    // images untouched.
    if (c.images && c.images->isEmpty())
        c.images.reset();
    // Without the flag row the bills get flag 0.
    c.billflag = _flagRow ? _billflag : 0;
    // An empty selection is left unset as well, which makes the callback clear the plan's tag ids.
    if (_tags && !_tags->isEmpty())
        c.tags = _tags;
    if (_onSave)
        _onSave(c);
}

// ---- The page

InstallmentSubmitPage::InstallmentSubmitPage(QWidget *parent)
    : QWidget(parent)
    , _plan(Installment::newInstance())
{
    setObjectName(QStringLiteral("installment_submit_page"));
    setAccessibleName(S::installment_submit_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::installment_submit_title();
    bar.withDivider = false;
    column->addWidget(DVAppBar::build(bar, this));
    _body = new QVBoxLayout();
    _body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_body, 1);
    showStep(0);
}

// Replaces the page on show with the one for the given step. The callbacks given to the first two
// pages store their input before calling this again, so the next page is built from an up-to-date
// plan.
void InstallmentSubmitPage::showStep(int step)
{
    _step = step;
    if (_page) {
        _page->hide();
        // This usually runs inside the old page's own next(), through its callback. Deleting the
        // page at once would destroy the function object that is still running; deleteLater waits
        // until control is back in the event loop.
        _page->deleteLater();
    }
    QPointer self = this;
    if (step == 0) {
        _page = new InstallmentSubmitPage0(_plan, [self](const QString &name, const Asset &account) {
            if (!self)
                return;
            self->_plan.name = name;
            self->_plan.assetid = account.assetId;
            self->showStep(1);
        });
    } else if (step == 1) {
        // Suggests a remark: the plan's own if it has one, otherwise the name. A plan just named
        // Phone in step 1 thus opens step 2 with Phone as its remark.
        const std::optional<QString> remark
            = _plan.data && _plan.data->remark ? _plan.data->remark : _plan.name;
        _page = new InstallmentSubmitPage1(remark, [self](const InstallmentSubmitPage1::Choice &c) {
            if (!self)
                return;
            Installment &plan = self->_plan;
            // A plan may come without its data part, so it is created before the fields are set.
            if (!plan.data)
                plan.data = InstallmentData();
            InstallmentData &data = *plan.data;
            data.category = c.category;
            // The id is stored beside the full category, with -1 for a category that has none.
            data.cateid = c.category.id.value_or(-1);
            data.remark = c.remark;
            data.billflag = c.billflag;
            // Tags are stored twice, as ids and as full records. Both are written on each pass, so
            // the two stay in step and a choice without tags clears them.
            if (c.tags) {
                QStringList ids;
                for (const Tag &t : *c.tags)
                    ids << t.id;
                data.tagIds = ids;
            } else {
                data.tagIds.reset();
            }
            data.tagList = c.tags;
            if (c.images)
                data.images = c.images;
            self->showStep(2);
        });
    } else {
        // Any step other than 0 and 1 ends up here. This page changes _plan through the pointer,
        // so its callback has nothing to copy and just closes the route after a successful save.
        _page = new InstallmentSubmitPage2(&_plan, [self] {
            if (self)
                closeRouteOf(self);
        });
    }
    _body->addWidget(_page);
    _page->show();
    _page->setFocus(Qt::OtherFocusReason);
}

void InstallmentSubmitPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
