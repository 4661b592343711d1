/*
 * Builds a scrolling column of search criteria and edits them in one set of working values, _v.
 * The constructor lays out the rows from top to bottom and registers each option button with a
 * predicate that reads _v and an action that changes it. An edit goes into _v first; refresh()
 * then brings buttons, labels and the tag tile back in line. Accounts and categories are picked in
 * sheets run as coroutines, whose results come back through setAssets() and setCategories().
 * confirm() settles the values and passes them to the owner's callback.
 */
#include "ui/search/more_filter_panel.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/navigator/navigator.h"
#include "ui/search/filter_option_button.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/categoryfilter/categories_filter_sheet.h"
#include "utils/money/dv_money_formatter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMoreSide = 12;
constexpr int kMoreGap = 12;

QLabel *moreTitle(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = currentTheme().font(TextRole::BodyMedium);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A tappable entry row: bold title, a label on the right and an arrow.
class MoreEntryRow : public DVTappable {
public:
    // Hands the value label back through the out parameter so that the panel can change its text
    // later. The label is a child of the row, so the pointer is good only while the row lives.
    MoreEntryRow(const QString &title, QLabel **label, QWidget *parent)
        : DVTappable(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kMoreSide, 14, kMoreSide, 14);
        row->addWidget(moreTitle(title, this));
        row->addStretch(1);
        *label = new QLabel(this);
        (*label)->setFont(currentTheme().font(TextRole::BodySmall));
        row->addWidget(*label);
        auto *arrow = new QLabel(QStringLiteral("›"), this);
        row->addWidget(arrow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), themeColor(ColorRole::DividerV2));
    }
};

// The 20 px disc starts 8 px inside the hinted 36 px square, so its centre is (18, 18) and the
// cross runs from 14 to 22 both ways. The drawing does not follow the widget's real size, so hint
// and coordinates have to change together.
class ClearAmountButton : public DVTappable {
public:
    using DVTappable::DVTappable;
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF c(8, 8, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(ColorRole::Hint));
        p.drawEllipse(c);
        p.setPen(QPen(themeColor(ColorRole::CardBgV2), 1.6));
        p.drawLine(c.center() + QPointF(-4, -4), c.center() + QPointF(4, 4));
        p.drawLine(c.center() + QPointF(4, -4), c.center() + QPointF(-4, 4));
    }
};

struct MoreTypeButton {
    int value;
    QString label;
    const char *id;
};

} // namespace

// The order of the steps matters: the scroll area gets its widget before section() and addOption()
// run, because they use it as the parent, and the two refresh calls come last, because they read
// the labels, fields and buttons made on the way.
MoreFilterPanel::MoreFilterPanel(
    BaseFilterPanel::Options base, Fields fields, const SearchCriteria &page, QWidget *parent)
    : BaseFilterPanel(std::move(base), parent)
    , _f(std::move(fields))
    , _v(MoreFilterValues::startingFrom(page))
{
    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _scroll = new QScrollArea(body);
    _scroll->setObjectName(QStringLiteral("search_more_filter_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget() takes ownership. Its layout is installed before
    // that call, as QScrollArea needs for the widget to show up.
    auto *inner = new QWidget();
    _col = new QVBoxLayout(inner);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
    // Has to come before the fill is switched off below, since setWidget() switches it on.
    _scroll->setWidget(inner);
    // The scroll area fills its widget with the window colour; the rows
    // stand on the panel's card like the buttons under them.
    inner->setAutoFillBackground(false);
    outer->addWidget(_scroll, 1);

    QPointer self = this;
    // 1. Accounts.
    _assetsRow = new MoreEntryRow(S::asset_title_short(), &_assetsLabel, inner);
    _assetsRow->setObjectName(QStringLiteral("search_more_filter_assets"));
    // _assetsRow is declared as a plain QWidget, which has no setOnTap(); the cast is valid
    // because the object made above is a MoreEntryRow.
    static_cast<DVTappable *>(_assetsRow)->setOnTap([this] { chooseAssets(); });
    _col->addWidget(_assetsRow);
    // 2. Tags.
    _tagsRow = new QWidget(inner);
    auto *tagsBox = new QVBoxLayout(_tagsRow);
    tagsBox->setContentsMargins(0, 0, 0, 0);
    SelectTagsListTile::Options tagOptions;
    tagOptions.title = moreTitle(S::tag(), _tagsRow);
    tagOptions.showArrow = true;
    tagOptions.fromFilter = true;
    tagOptions.initMatchMode = TagMatchMode::any;
    // _v.tags may be unset, so a filter is made before the first write to it. The match mode
    // callback does the same, as either of the two may come first.
    tagOptions.onChanged = [this](QList<Tag> tags) {
        if (!_v.tags)
            _v.tags = TagsFilter(false, {}, TagMatchMode::any);
        _v.tags->addAll(tags);
        refresh();
    };
    // No refresh() is needed here, because nothing it writes depends on the match mode.
    tagOptions.onMatchModeChanged = [this](TagMatchMode mode) {
        if (!_v.tags)
            _v.tags = TagsFilter(false, {}, TagMatchMode::any);
        _v.tags->mode = mode;
    };
    _tags = new SelectTagsListTile({}, std::move(tagOptions), _tagsRow);
    _tags->setObjectName(QStringLiteral("search_more_filter_tags"));
    tagsBox->addWidget(_tags);
    _col->addWidget(_tagsRow);
    // 3. Categories.
    auto *categories = new MoreEntryRow(S::category(), &_categoriesLabel, inner);
    categories->setObjectName(QStringLiteral("search_more_filter_categories"));
    categories->setOnTap([this] { chooseCategories(); });
    _col->addWidget(categories);

    // 4. Amount range.
    section(S::search_money_title(), 16, 8);
    auto *amount = new QHBoxLayout();
    amount->setContentsMargins(kMoreSide, 0, kMoreSide, 8);
    amount->setSpacing(0);
    const auto field = [inner](const QString &hint, const char *id) {
        auto *e = new QLineEdit(inner);
        e->setObjectName(QString::fromLatin1(id));
        e->setPlaceholderText(hint);
        e->setAccessibleName(hint);
        e->setAlignment(Qt::AlignCenter);
        e->setFixedHeight(FilterOptionButton::kHeight);
        // This only steers an on-screen keyboard. No validator is set, so setMinText() and
        // setMaxText() get the text as it was typed.
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return e;
    };
    _min = field(S::search_money_min(), "search_more_filter_money_min");
    _max = field(S::search_money_max(), "search_more_filter_money_max");
    // textEdited is sent for the user's typing but not for setText() or clear(). Code that changes
    // a field itself therefore has to bring _v.money up to date as well, and the setters can write
    // to their field without being called again.
    connect(_min, &QLineEdit::textEdited, this, [this](const QString &t) { setMinText(t); });
    connect(_max, &QLineEdit::textEdited, this, [this](const QString &t) { setMaxText(t); });
    auto *tilde = new QLabel(QStringLiteral("~"), inner);
    tilde->setFixedWidth(26);
    tilde->setAlignment(Qt::AlignCenter);
    _clearAmount = new ClearAmountButton(inner);
    _clearAmount->setSemantics(QStringLiteral("search_more_filter_money_clear"), S::a11y_clear_amount());
    // The fields and the range are cleared separately, since clearing a field does not report
    // back. Dropping the focus leaves no amount field in editing.
    _clearAmount->setOnTap([this] {
        _min->clear();
        _max->clear();
        _v.money.clear();
        if (QWidget *f = focusWidget())
            f->clearFocus();
        refresh();
    });
    amount->addWidget(_min, 3);
    amount->addWidget(tilde);
    amount->addWidget(_max, 3);
    amount->addSpacing(12);
    amount->addWidget(_clearAmount);
    amount->addStretch(2);
    _col->addLayout(amount);

    // 5. Bill type: single choice.
    section(S::export_bill_type(), 12, 12);
    QGridLayout *types = grid(4);
    const std::vector<MoreTypeButton> typeButtons { { -1, Bill::getBillTitle(-1),
                                                        "search_more_filter_type_all" },
        { 0, S::spend(), "search_more_filter_type_expense" },
        { 1, S::income(), "search_more_filter_type_income" },
        { 2, S::transfer(), "search_more_filter_type_transfer" },
        { 3, S::tranfser_credit_simple(), "search_more_filter_type_credit_repayment" },
        { 5, S::baoxiao(), "search_more_filter_type_reimbursement" },
        { 21, S::ed_baoxiao(), "search_more_filter_type_reimbursed" },
        { 20, S::refund(), "search_more_filter_type_refund" },
        { search_rules::kLoanDebtType, S::zhaiwu_loan_debt(), "search_more_filter_type_debt_loan" } };
    // The value is copied into the lambdas below because they are kept by the panel and outlive
    // both the loop variable and the vector.
    for (const MoreTypeButton &t : typeButtons) {
        const int value = t.value;
        addOption(
            types, 4, S::export_bill_type(), t.label, [this, value] { return _v.types.contains(value); },
            [this, value] { _v.types.add(value); }, false, QString::fromLatin1(t.id));
    }
    // 6. Images.
    section(S::bill_image_title(), 16, 12);
    QGridLayout *images = grid(4);
    // A tap replaces the whole filter, so exactly one value is held at a time. The object names
    // use value + 1: -1, 0 and 1 end in 0, 1 and 2.
    for (int value : { -1, 0, 1 })
        addOption(
            images, 4, S::bill_image_title(), ImageFilter::getTitle(value),
            [this, value] { return _v.image.value == value; },
            [this, value] { _v.image = ImageFilter(value); }, false,
            QStringLiteral("search_more_filter_image_%1").arg(value + 1));
    // 7. Source.
    section(S::bill_source(), 16, 12);
    QGridLayout *sources = grid(4);
    // Here too a tap replaces the filter. The object names carry the value itself, except that -1
    // becomes "all".
    for (int value : { -1, 0, 1, 120, 121, 122 })
        addOption(
            sources, 4, S::bill_source(), SourceFilter::getTitle(value),
            [this, value] { return _v.source.source == value; },
            [this, value] { _v.source = SourceFilter(value); }, false,
            QStringLiteral("search_more_filter_source_%1")
                .arg(value < 0 ? QStringLiteral("all") : QString::number(value)));
    // 8. Others.
    section(S::search_other_filter(), 16, 12);
    QGridLayout *others = grid(3);
    const QString other = S::search_other_filter();
    addOption(
        others, 3, other, S::search_no_asset(), [this] { return _v.onlyNoAsset; },
        [this] { _v.onlyNoAsset = !_v.onlyNoAsset; }, true, QStringLiteral("search_more_filter_no_asset"));
    addOption(
        others, 3, other, S::batch_no_tags(), [this] { return _v.onlyNoTags; },
        [this] { _v.onlyNoTags = !_v.onlyNoTags; }, true, QStringLiteral("search_more_filter_no_tags"));
    addOption(
        others, 3, other, S::search_include_sub_category(), [this] { return _v.includeSubCategory; },
        [this] { _v.includeSubCategory = !_v.includeSubCategory; }, true,
        QStringLiteral("search_more_filter_sub_category"));
    // This option and the next share _v.flags, with mask 1 here and mask 2 there. Each tap asks
    // for the opposite of what its own bit holds now, so the bit is read again at tap time rather
    // than remembered.
    addOption(
        others, 3, other, S::bill_flag_not_count(), [this] { return (_v.flags.flags() & 1) != 0; },
        [this] { _v.flags = _v.flags.toggleFlag(1, (_v.flags.flags() & 1) == 0); }, true,
        QStringLiteral("search_more_filter_flag_not_count"));
    // Relies on addOption() having just appended this button, so the line must directly follow
    // that call. refreshSections() shows or hides the buttons gathered here.
    _flagButtons << _options.last().button;
    addOption(
        others, 3, other, S::bill_flag_not_budget(), [this] { return (_v.flags.flags() & 2) != 0; },
        [this] { _v.flags = _v.flags.toggleFlag(2, (_v.flags.flags() & 2) == 0); }, true,
        QStringLiteral("search_more_filter_flag_not_budget"));
    _flagButtons << _options.last().button;
    addOption(
        others, 3, other, S::search_include_not_count(), [this] { return _v.includeNotCount; },
        [this] { _v.includeNotCount = !_v.includeNotCount; }, true,
        QStringLiteral("search_more_filter_include_not_count"));
    addOption(
        others, 3, other, S::search_include_not_budget(), [this] { return _v.includeNotBudget; },
        [this] { _v.includeNotBudget = !_v.includeNotBudget; }, true,
        QStringLiteral("search_more_filter_include_not_budget"));
    _col->addSpacing(kMoreGap);

    // 9. Reset and Confirm, outside the scrolling area.
    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(kMoreSide, 12, kMoreSide, 12);
    buttons->setSpacing(kMoreSide);
    // Both callbacks go through a QPointer, so a tap that arrives after the panel is gone does
    // nothing.
    auto *resetButton = DVBtnV2::primaryOutline(S::common_reset(), [self] {
        if (self)
            self->reset();
    });
    resetButton->setObjectName(QStringLiteral("search_more_filter_reset_button"));
    auto *confirmButton = DVBtnV2::primary(S::common_confirm(), [self] {
        if (self)
            self->confirm();
    });
    confirmButton->setObjectName(QStringLiteral("search_more_filter_confirm_button"));
    buttons->addWidget(resetButton, 1);
    buttons->addWidget(confirmButton, 1);
    outer->addLayout(buttons);
    setContent(body);
    refreshSections();
    refresh();
}

// The gaps around a title are margins of the label itself, because the column's own spacing is 0.
QWidget *MoreFilterPanel::section(const QString &title, int above, int below)
{
    auto *l = moreTitle(title, _scroll->widget());
    l->setContentsMargins(kMoreSide, above, kMoreSide, below);
    _col->addWidget(l);
    return l;
}

// Appends the grid to the column at once, so it has to be called right after the section title it
// belongs to. Equal stretch shares the width evenly, which works because the option buttons ignore
// their own width hint.
QGridLayout *MoreFilterPanel::grid(int columns)
{
    auto *g = new QGridLayout();
    g->setContentsMargins(kMoreSide, 0, kMoreSide, 0);
    g->setHorizontalSpacing(kMoreGap);
    g->setVerticalSpacing(kMoreGap);
    for (int i = 0; i < columns; ++i)
        g->setColumnStretch(i, 1);
    _col->addLayout(g);
    return g;
}

// Puts a button into the next cell and records how to read its state. A tap runs the given action
// and then refresh(), which asks each option again; that is how the formerly chosen button of a
// single choice loses its highlight. The button starts unselected and gets its real state from the
// refresh() that ends the constructor.
void MoreFilterPanel::addOption(QGridLayout *g, int columns, const QString &title, const QString &label,
    std::function<bool()> selected, std::function<void()> tap, bool toggle, const QString &identifier)
{
    auto *b = new FilterOptionButton(label, false, {}, _scroll->widget());
    if (!identifier.isEmpty())
        b->setObjectName(identifier);
    // The count before adding is the new cell's number: with 4 columns the ninth type has index 8
    // and goes to row 2, column 0. Hidden buttons keep their cells, so later ones do not move up.
    const int index = g->count();
    g->addWidget(b, index / columns, index % columns);
    b->setOnTap([this, tap] {
        tap();
        refresh();
    });
    _options << Option { b, std::move(selected), title, label, toggle };
}

// Uses the content's height up to the limit, and a limit below 160 is raised to 160. With a
// content hint of 700 the wanted height is 760: a limit of 500 gives 500, a limit of 100 gives
// 160. The height is fixed at the time of the call, so rows shown or hidden later count only at
// the next one.
void MoreFilterPanel::setMaxPanelHeight(int height)
{
    _maxHeight = height;
    const int content = _scroll->widget()->sizeHint().height() + 60;
    setFixedHeight(std::min(content, std::max(160, _maxHeight)));
}

// Changes visibility only; what was chosen in a row that gets hidden stays in _v. The accounts row
// needs both a signed-in user and its switch, while the tags row and the flag buttons depend on a
// switch alone.
void MoreFilterPanel::refreshSections()
{
    const bool signedIn = SessionContext::instance().signedIn();
    _assetsRow->setVisible(signedIn && UserApiConfigs::isAssetOpen());
    _tagsRow->setVisible(UserApiConfigs::isTagEnabled());
    const bool flags = UserApiConfigs::isBillFlagOpen();
    for (FilterOptionButton *b : _flagButtons)
        b->setVisible(flags);
}

// Pulls the shown state from _v, so a setter only has to store its value and call this. The texts
// for screen readers are renewed as well, because they contain the current choice.
void MoreFilterPanel::refresh()
{
    for (const Option &o : _options) {
        const bool on = o.selected();
        o.button->setSelected(on);
        o.button->setSemanticsLabel(o.toggle ? A11ySemantics::filterToggleOptionLabel(o.title, o.label, on)
                                             : A11ySemantics::filterOptionLabel(o.title, o.label, on));
    }
    _assetsLabel->setText(assetsLabel());
    _assetsRow->setAccessibleName(A11ySemantics::filterEntryLabel(S::asset_title_short(), { assetsLabel() }));
    const QString cats = categoriesLabel();
    _categoriesLabel->setText(cats);
    // An empty amount is stored as -1, so a typed minimum of 0 counts as entered and brings up the
    // clear button.
    _clearAmount->setVisible(_v.money.min >= 0 || _v.money.max > 0);
    // The tile reports a change of its own tags, so only a different list is handed to it.
    const QList<Tag> tags = _v.tags ? _v.tags->tags : QList<Tag>();
    // An unset filter counts as an empty list, so a tile that still holds tags is emptied once
    // _v.tags is gone.
    if (_tags && _tags->tags() != tags)
        _tags->setTags(tags);
}

// No account gives an empty text, one gives its name, and three give the title followed by "(3)".
QString MoreFilterPanel::assetsLabel() const
{
    if (!_v.assets || _v.assets->assets.isEmpty())
        return QString();
    if (_v.assets->assets.size() == 1)
        return _v.assets->assets.first().name;
    return S::asset_title_short() + QStringLiteral("(") + QString::number(_v.assets->assets.size())
        + QStringLiteral(")");
}

// Categories without a name are left out of both text and count: three categories, one of them
// unnamed, give the first name followed by " 等2项".
QString MoreFilterPanel::categoriesLabel() const
{
    QStringList names;
    if (_v.categories)
        for (const Category &c : _v.categories->categories)
            if (c.name && !c.name->isEmpty())
                names << *c.name;
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return names.first();
    return names.first() + QStringLiteral(" 等") + QString::number(names.size()) + QStringLiteral("项");
}

// Blank text means no lower bound and is stored as -1; " 12.5 " is trimmed before it is parsed.
// Only the stored value is trimmed, the field keeps the text as given.
void MoreFilterPanel::setMinText(const QString &text)
{
    const QString t = text.trimmed();
    _v.money.min = t.isEmpty() ? -1 : DVMoneyFormatter::string2Double(t);
    // While the user types, the field already holds this text. Setting it again would move the
    // cursor to the end and drop the undo history.
    if (_min->text() != text)
        _min->setText(text);
    refresh();
}

// Mirrors setMinText() for the upper bound. The bounds are not compared here: on its way to 100
// the field passes through 1 and 10, which may lie below the minimum.
void MoreFilterPanel::setMaxText(const QString &text)
{
    const QString t = text.trimmed();
    _v.money.max = t.isEmpty() ? -1 : DVMoneyFormatter::string2Double(t);
    if (_max->text() != text)
        _max->setText(text);
    refresh();
}

// An empty list still makes a filter; assetsLabel() shows it like no filter at all.
void MoreFilterPanel::setAssets(QList<Asset> assets)
{
    _v.assets = AssetsFilter(false, std::nullopt, assets);
    refresh();
}

// An empty filter is stored as none, so after this call _v.categories is either unset or not
// empty.
void MoreFilterPanel::setCategories(std::optional<CategoriesFilter> categories)
{
    if (categories && categories->isEmpty())
        categories.reset();
    _v.categories = std::move(categories);
    refresh();
}

// _v takes over the settled values before the callback runs, so values() already agrees with what
// the owner receives. The callback comes last, when the panel's own state is complete.
void MoreFilterPanel::confirm()
{
    const MoreFilterValues out = _v.confirmed();
    // The settled range can differ from the edited one. The typed text would then no longer match
    // it, so both fields are emptied.
    if (out.money.min != _v.money.min || out.money.max != _v.money.max) {
        _min->clear();
        _max->clear();
    }
    _v = out;
    refresh();
    if (QWidget *f = focusWidget())
        f->clearFocus();
    if (_f.onConfirm)
        _f.onConfirm(out);
}

void MoreFilterPanel::reset()
{
    _v.reset();
    // Clearing the fields does not reach _v.money, so the range itself has to come from _v.reset()
    // above.
    _min->clear();
    _max->clear();
    refresh();
}

// The sheet works on a shared copy of the list, so closing it without its confirm action leaves _v
// as it was. Copy and sheet pointer are held by shared_ptr because the lambdas use them after this
// method has returned.
void MoreFilterPanel::chooseAssets()
{
    auto working = std::make_shared<QList<Asset>>(_v.assets ? _v.assets->assets : QList<Asset>());
    // The confirm action is built before the sheet exists, so it gets a holder that the builder
    // fills afterwards. The QPointer inside turns null when the sheet is destroyed.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    QPointer self = this;
    std::function<QWidget *()> builder = [working, sheet, self]() -> QWidget * {
        ChooseAssetSheetOptions o;
        o.title = S::export_account();
        o.assetStatus = -1;
        o.multipleSelects = *working;
        o.onMultipleSelected = [working](const QList<Asset> &chosen) { *working = chosen; };
        ActionItem confirm;
        confirm.text = S::common_confirm();
        // The panel and the sheet are checked separately, as either may be gone by now: without
        // the panel the sheet still closes, and without the sheet the choice is still stored.
        confirm.onTap = [working, sheet, self] {
            if (self)
                self->setAssets(*working);
            if (*sheet)
                if (Navigator *nav = Navigator::of(*sheet))
                    nav->pop();
        };
        o.actions = QList<ActionItem> { confirm };
        auto *w = new ChooseAssetSheetV2(o);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("search_choose_asset_sheet");
    // The lambda captures nothing and takes what it needs as parameters. Parameters move into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement, long before the sheet closes.
    fireAndForget(
        [](QWidget *context, std::function<QWidget *()> b, SheetV2Options opt) -> QCoro::Task<> {
            co_await showSheetV2(context, std::move(b), std::move(opt));
        }(this, std::move(builder), std::move(options)),
        "search choose assets");
}

// Reads the books at the moment of the tap, so a changed book filter counts. With no callback or
// no books, the tap does nothing.
void MoreFilterPanel::chooseCategories()
{
    const QList<Book> books = _f.books ? _f.books() : QList<Book>();
    if (books.isEmpty())
        return;
    QPointer self = this;
    fireAndForget(
        [](QPointer<MoreFilterPanel> panel, QList<Book> b,
            std::optional<CategoriesFilter> current) -> QCoro::Task<> {
            // The panel may be destroyed while the sheet is open, so the QPointer is tested after
            // the wait. No result keeps the present filter, whereas an empty one goes to
            // setCategories() and removes it.
            const std::optional<CategoriesFilter> picked
                = co_await CategoriesFilterSheet::show(panel, b, current);
            if (panel && picked)
                panel->setCategories(*picked);
        }(self, books, _v.categories),
        "search choose categories");
}
