/*
 * Shows tag groups as cards in two tabs, in use and archived, and runs the dialogs that add, edit,
 * move, archive, restore and delete them. A TagManagePresenterImpl hands loaded groups to its page
 * through onGetDataFromCache or onGetDataFromApi, which store them in `_groups` and rebuild the
 * rows from scratch. Taps start coroutines that ask the user and then call TagEditPresenter; they
 * leave `_groups` alone, and the rows change when a refresh counter makes the page read the cache
 * again. A page can be destroyed while a dialog or a request is awaited, so coroutines test a
 * QPointer before they touch members again.
 */
#include "ui/tags/manage/tag_manage_page.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/tags/tag_edit_presenter.h"
#include "core/tags/tag_providers.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/category/manage/segmented_title.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/manage_dialogs.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/tags/manage/edit_tag_dialog.h"
#include "ui/tags/tag_group_with_list_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/components/switch_v2.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/pillbar/floating_pill_action_bar_v2.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QCoro/QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {
// Passed to the text-field dialog only; _doAddNewGroup trims the name and rejects an empty one but
// does not measure it.
constexpr int kGroupNameMaxLength = 10;
// The route the text-field dialog is shown under.
constexpr const char *kGroupDialogRoute = "text_field_dialog_v2";

// The answer of an `onSave` callback whose page is gone. It is a task rather than a plain false
// because both branches of the callback's conditional must have the type Task<bool>; false keeps
// the sheet open.
QCoro::Task<bool> notSaved()
{
    co_return false;
}

// The tag switch card: title and hint on the left, the switch on the right;
// a tap anywhere flips it.
class TagSwitchCard : public DVTappable {
public:
    // The card keeps no state of its own: `on` is fixed at construction, and a flip shows when the
    // page's rebuild replaces the card with a new one.
    TagSwitchCard(bool on, std::function<void()> onToggle, QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("tag_switch_card"), S::tag_switch_title());
        setOnTap(onToggle);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        auto *texts = new QVBoxLayout();
        auto *title = new QLabel(S::tag_switch_title(), this);
        title->setFont(currentTheme().text(TextRole::BodyMedium).font());
        auto *hint = new QLabel(S::bill_tag_hint(), this);
        hint->setFont(currentTheme().text(TextRole::BodySmall).font());
        bindThemePalette(hint, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
        texts->addWidget(title);
        texts->addWidget(hint);
        row->addLayout(texts, 1);
        // The position the switch reports is dropped, so a tap on the switch and a tap on the card
        // run the same toggle.
        _switch = new DVSwitchV2(
            on, [onToggle](bool) { onToggle(); }, this);
        _switch->setObjectName(QStringLiteral("tag_switch"));
        row->addWidget(_switch);
    }
    DVSwitchV2 *switchView() const { return _switch; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme()));
    }

private:
    DVSwitchV2 *_switch = nullptr;
};

// Empties the list down to its last item, which must be the stretch added by makeScroll. With
// three cards and the stretch the count goes 4, 3, 2, 1 and the loop ends; a layout without the
// stretch would keep its last row.
void clearRows(QVBoxLayout *rows)
{
    // Rows go later: a tap on one rebuilds the list from inside its handler.
    while (rows->count() > 1) {
        QLayoutItem *item = rows->takeAt(0);
        if (QWidget *w = item->widget()) {
            // deleteLater acts only once control is back in the event loop; without hiding, the
            // old row would stay visible among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt gives up ownership of the layout item, so it is freed here. Deleting the item
        // does not delete its widget, which is why the widget is scheduled separately.
        delete item;
    }
}

// Builds a vertical list and returns its scroll area, with the row container and its layout handed
// back through `host` and `rows`. The trailing stretch pushes the rows to the top, so callers
// insert before it and never append.
QScrollArea *makeScroll(QWidget *parent, QWidget **host, QVBoxLayout **rows, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    *host = new QWidget();
    *rows = new QVBoxLayout(*host);
    (*rows)->setContentsMargins(12, 12, 12, 12);
    (*rows)->setSpacing(12);
    (*rows)->addStretch(1);
    // The scroll area takes ownership of the host, which was created without a parent. Its layout
    // has to be in place before this call, or the host would not be sized by its contents.
    scroll->setWidget(*host);
    bindThemePalette(scroll->viewport(), { { QPalette::Window, roleColor(ColorRole::PageBgV2) } });
    scroll->viewport()->setAutoFillBackground(true);
    return scroll;
}

// Shows a text dialog and turns its outcome into a bool: only the confirm callback sets the flag,
// so closing the dialog in another way gives false. An empty `confirm` keeps the default button
// text, as the archive question does.
QCoro::Task<bool> confirmDialog(
    QWidget *context, QString message, QString title, QString confirm, bool danger, QString routeName)
{
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = danger;
    if (!confirm.isEmpty())
        o.confirmText = confirm;
    // Shared between the dialog's callback and this coroutine, so the callback never writes to a
    // flag that has already gone, whichever of the two lives longer.
    auto confirmed = std::make_shared<bool>(false);
    o.onConfirm = [confirmed] { *confirmed = true; };
    co_await DVDialogV2::show(context, DVDialogV2::text(message, title, o), routeName);
    co_return *confirmed;
}

// Asks the confirmation code; true once the right code was typed.
QCoro::Task<bool> confirmCode(QWidget *context)
{
    QPointer<QWidget> from = context;
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2 *dialog = showConfirmCodeDialogV2(context, [confirmed] { *confirmed = true; });
    // showConfirmCodeDialogV2 returns the dialog and not a task, so its end is found by polling:
    // `held` turns null when the dialog is destroyed, `from` when the calling page is. The answer
    // can therefore come up to about 50 ms after the dialog has gone.
    QPointer<QWidget> held = dialog;
    // The dialog stays until the right code or a cancel closes it.
    while (held && from)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_return *confirmed;
}

// `key` names the route argument that carries `value`: "tag" for a Tag, "tagGroup" for a TagGroup.
void openStat(QWidget *context, const QString &key, const QVariant &value)
{
    NamedRoutes::push(Routes::kSingleStat, { { key, value } }, context);
}

// The deletion shared by both tabs, behind two gates: a yes in the warning dialog, then the
// confirmation code. Leaving either one, or losing the page meanwhile, ends the flow with nothing
// deleted.
QCoro::Task<> deleteTagFlow(QWidget *context, TagEditPresenter *edit, Tag tag, bool fromTagList)
{
    QPointer<QWidget> from = context;
    // The presenter is created as a child of the page and dies with it, so this pointer also tells
    // after the code dialog whether the page still exists.
    QPointer<TagEditPresenter> presenter = edit;
    auto ask = confirmDialog(context, S::tag_option_delete_tag_message(), S::tag_option_delete_tag(),
        S::asset_delete_confirm(), true, QStringLiteral("tag_delete_dialog"));
    const bool sure = co_await std::move(ask);
    if (!sure || !from)
        co_return;
    const bool coded = co_await confirmCode(from);
    if (!coded || !presenter)
        co_return;
    co_await presenter->deleteTag(tag.id, fromTagList);
}
} // namespace

// ---- the tags in use -----------------------------------------------------------

TagListPage::TagListPage(QWidget *parent)
    : QWidget(parent)
    , _presenter(new TagManagePresenterImpl(1, this, this))
    , _edit(new TagEditPresenter(this))
    , _switch(HomeSwitchProviders::instance().billTagSwitchProvider)
{
    setObjectName(QStringLiteral("tag_list_page"));
    // Held in a member so that the watch lasts as long as the page.
    _watch = _switch.watch();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Sets `_rows` and `_rowsHost`, which rebuild uses without a null test, so it must come before
    // the first rebuild below. The same holds for `_pull` and `_bar`.
    _scroll = makeScroll(this, &_rowsHost, &_rows, QStringLiteral("tag_list"));
    DVRefreshIndicatorOptions pull;
    QPointer self = this;
    // The captures of a lambda coroutine live in the closure and not in the coroutine's frame, so
    // `self` is read before the await suspends and not after it.
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->refreshForce();
    };
    _pull = new DVRefreshIndicator(_scroll, pull);
    column->addWidget(_scroll);

    FloatingPillActionItemV2::Options addTag;
    addTag.label = S::tag_new_tag();
    addTag.semanticsIdentifier = QStringLiteral("tag_add_button");
    // The bar adds a tag with no group; the add action of a group card passes its group instead.
    addTag.onTap = [self] {
        if (self)
            fireAndForget(self->_addNewTag(std::nullopt), "add tag");
    };
    _addTag = new FloatingPillActionItemV2(addTag);
    FloatingPillActionItemV2::Options addGroup;
    addGroup.label = S::group_add();
    addGroup.semanticsIdentifier = QStringLiteral("tag_group_add_button");
    addGroup.onTap = [self] {
        if (self)
            fireAndForget(self->_onSubmitGroup(std::nullopt), "add group");
    };
    _addGroup = new FloatingPillActionItemV2(addGroup);
    // Not added to the column: the bar floats over the list, and resizeEvent places it.
    _bar = new FloatingPillActionBarV2({ _addTag, _addGroup }, QMargins(16, 8, 16, 24), this);

    // This is how a toggle becomes visible: _toggleBillTagSwitch only changes the stored value,
    // and the signal redraws the page.
    connect(&_switch, &SwitchProvider::changed, this, [this] { rebuild(); });
    // The counter carries no data. It only tells that the cached tags should be read again, and
    // the result arrives in onGetDataFromCache.
    connect(&refreshTagListProvider(), &CounterProvider::changed, this, [self] {
        if (self)
            fireAndForget(ignoringValue(self->_presenter->loadFromCache()), "TagListPage reload");
    });
    // Draws the page before any data is there: the switch card and, when the switch is on, the
    // empty hint, since `_groups` is still empty.
    rebuild();
    // The zero timer starts the load from the event loop, after the constructor has returned, so
    // the presenter calls back into a finished page.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(ignoringValue(self->_presenter->loadAuto(false)), "TagListPage.loadAuto");
    });
}

TagListPage::~TagListPage() = default;

void TagListPage::onGetDataFromCache(QList<TagGroup> groups)
{
    _groups = std::move(groups);
    rebuild();
}

void TagListPage::onGetDataFromApi(QList<TagGroup> groups)
{
    _groups = std::move(groups);
    rebuild();
    // Raised for data from the API only; a cache read leaves this counter alone.
    refreshTagsSelectProvider().increment();
}

// Passes true where the first load passes false. Pull-to-refresh and the app bar button both await
// it, so their progress display lasts until the load ends.
QCoro::Task<> TagListPage::refreshForce()
{
    co_await _presenter->loadAuto(true);
}

void TagListPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int h = _bar->sizeHint().height();
    // Pins the bar to the bottom edge at its preferred height: in a page 600 high, a bar of 80
    // starts at y = 520. Raising it keeps it above the scroll area, which covers the whole page.
    _bar->setGeometry(0, height() - h, width(), h);
    _bar->raise();
}

// Replaces all rows. `at` is the next index in front of the stretch: with the switch on and two
// groups, the switch card goes to 0, the groups to 1 and 2, and the stretch ends up at 3.
void TagListPage::rebuild()
{
    clearRows(_rows);
    const bool on = _switch.value();
    QPointer self = this;
    int at = 0;
    _rows->insertWidget(at++,
        new TagSwitchCard(
            on,
            [self] {
                if (self)
                    self->_toggleBillTagSwitch();
            },
            _rowsHost));
    // With the switch off the page shrinks to the switch card alone: no pulling, no bar and no
    // groups, though `_groups` is kept for when it is turned on again.
    _pull->setPullEnabled(on);
    _bar->setVisible(on);
    // The larger bottom margin lets the last card scroll clear of the floating bar; without the
    // bar the normal 12 is enough.
    _rows->setContentsMargins(12, 12, 12, on ? 88 : 12);
    if (!on)
        return;
    if (_groups.isEmpty()) {
        EmptyListHintOptions o;
        o.hint = S::no_tags();
        auto *empty = new EmptyListHintWidget(o, _rowsHost);
        empty->setObjectName(QStringLiteral("tag_list_empty"));
        _rows->insertWidget(at++, empty);
        return;
    }
    for (const TagGroup &g : std::as_const(_groups)) {
        auto *card = new TagGroupWithListWidget(
            g,
            [self](const TagGroup &group) {
                if (self)
                    fireAndForget(self->_addNewTag(group), "add tag to group");
            },
            [self](const Tag &tag) {
                if (self)
                    self->_showTagOption(tag);
            },
            [self](const TagGroup &group) {
                if (self)
                    self->_showGroupOption(group);
            },
            _rowsHost);
        _rows->insertWidget(at++, card);
    }
}

void TagListPage::_toggleBillTagSwitch()
{
    TagEditPresenter::toggleBillTagSwitch();
}

// Opens the sorting page for the groups or for the tags of one group. `groupId` is left out of the
// arguments when absent, while a tag without a group passes an empty string, so the key is then
// present but empty. The desktop flag is measured from the window at the time of the call.
void TagListPage::openSort(std::optional<QString> groupId, bool groups)
{
    QVariantMap args { { QStringLiteral("desktop"), Responsive::isDesktop(window()->size()) } };
    if (groupId)
        args.insert(QStringLiteral("groupId"), *groupId);
    NamedRoutes::push(groups ? Routes::kTagGroupSort : Routes::kTagSort, args, this);
}

void TagListPage::_showTagOption(const Tag &tag)
{
    QPointer self = this;
    // A copy, because the reference comes from a card that a rebuild can delete while the menu is
    // still open.
    const Tag t = tag;
    // Wraps an action on the page into the plain callback an option takes; it does nothing if the
    // page has gone before the option is chosen.
    auto run = [self](std::function<void(TagListPage *)> f) {
        return [self, f] {
            if (self)
                f(self);
        };
    };
    QList<DVSimpleDialogOption *> options {
        manageOption(S::common_edit(), QStringLiteral("tag_option_edit"),
            run([t](TagListPage *p) { fireAndForget(p->_doEditTag(t), "edit tag"); })),
        manageOption(S::common_sort(), QStringLiteral("tag_option_sort"),
            run([t](TagListPage *p) { p->openSort(t.groupid.value_or(QString()), false); })),
        manageOption(S::tag_option_change_group(), QStringLiteral("tag_option_group"),
            run([t](TagListPage *p) { fireAndForget(p->_doChangeTagGroup(t), "move tag"); })),
        manageOption(S::common_archive(), QStringLiteral("tag_option_archive"),
            run([t](TagListPage *p) { fireAndForget(p->_onArchiveTag(t), "archive tag"); })),
        manageOption(S::common_delete(), QStringLiteral("tag_option_delete"),
            run([t](TagListPage *p) { fireAndForget(p->_onDeleteTag(t), "delete tag"); })),
        manageOption(S::category_option_stat(), QStringLiteral("tag_option_stat"),
            run([t](TagListPage *p) { openStat(p, QStringLiteral("tag"), QVariant::fromValue(t)); })),
    };
    fireAndForget(showSimpleOptionDialog(this, S::common_option(), options), "tag options");
}

void TagListPage::_showGroupOption(const TagGroup &group)
{
    // A group with an empty id gets no menu, so it can be neither renamed nor deleted from here.
    if (group.id.isEmpty())
        return;
    QPointer self = this;
    const TagGroup g = group;
    auto run = [self](std::function<void(TagListPage *)> f) {
        return [self, f] {
            if (self)
                f(self);
        };
    };
    QList<DVSimpleDialogOption *> options {
        manageOption(S::common_edit(), QStringLiteral("group_option_edit"),
            run([g](TagListPage *p) { fireAndForget(p->_onSubmitGroup(g), "rename group"); })),
        manageOption(S::tag_group_sort(), QStringLiteral("group_option_sort"),
            run([](TagListPage *p) { p->openSort(std::nullopt, true); })),
        manageOption(S::common_delete(), QStringLiteral("group_option_delete"),
            run([g](TagListPage *p) { fireAndForget(p->_onDeleteGroup(g), "delete group"); })),
        manageOption(S::category_option_stat(), QStringLiteral("group_option_stat"),
            run([g](TagListPage *p) { openStat(p, QStringLiteral("tagGroup"), QVariant::fromValue(g)); })),
    };
    fireAndForget(showSimpleOptionDialog(this, S::common_option(), options), "group options");
}

// Opens the form for a new tag, in `group` if one is given. The form then starts with the colour
// of that group's last tag; a missing or empty tag list leaves the choice of colour to the form.
QCoro::Task<> TagListPage::_addNewTag(std::optional<TagGroup> group)
{
    std::optional<QColor> initial;
    if (group && group->tags && !group->tags->isEmpty())
        initial = hexToColor(group->tags->last().color);
    const std::optional<QString> groupId = group ? std::optional<QString>(group->id) : std::nullopt;
    // Decides how progress is shown while saving: a loading note when the add came from a group
    // card, the spinning bar button when it came from the bar.
    const bool loading = group.has_value();
    // The form stays open until the tag is stored. The callback and the task
    // are named: GCC 12 destroys temporaries of an awaited call twice.
    QPointer self = this;
    EditTagDialog::OnSave onSave = [self, groupId, loading](QString name, QColor color) {
        return self ? self->_doAddNewTag(groupId, name, colorToHex(color), std::nullopt, loading)
                    : notSaved();
    };
    auto sheet = showEditTagSheetV2(this, std::optional<Tag>(), onSave, initial);
    co_await std::move(sheet);
}

// Passes the old tag along as `editTag`, which makes _doAddNewTag update that id instead of
// creating a tag. The group stays as it was.
QCoro::Task<> TagListPage::_doEditTag(Tag tag)
{
    QPointer self = this;
    EditTagDialog::OnSave onSave = [self, tag](QString name, QColor color) {
        return self ? self->_doAddNewTag(tag.groupid, name, colorToHex(color), tag, true) : notSaved();
    };
    auto sheet = showEditTagSheetV2(this, tag, onSave);
    co_await std::move(sheet);
}

// A move is an edit that sends the tag's own name and colour with another group id. The present
// group is left out of the choice, and choosing none ends the move.
QCoro::Task<> TagListPage::_doChangeTagGroup(Tag tag)
{
    QPointer self = this;
    QSet<QString> leftOut;
    if (tag.groupid)
        leftOut.insert(*tag.groupid);
    std::optional<TagGroup> group = co_await chooseTagGroup(this, leftOut);
    if (!self || !group)
        co_return;
    co_await _doAddNewTag(group->id, tag.name, tag.color, tag, true);
}

// The one save path for adding, editing and moving. A false result keeps an open form on screen
// with its text, so each refusal returns false rather than just stopping.
QCoro::Task<bool> TagListPage::_doAddNewTag(std::optional<QString> groupId, QString name,
    std::optional<QString> color, std::optional<Tag> editTag, bool showLoadingDialog)
{
    QPointer self = this;
    name = name.trimmed();
    if (name.isEmpty())
        co_return false;
    // Only new tags are looked up by name. tagExists gets no id to leave out, so an edit that
    // keeps its name could match the very tag being edited.
    if (!editTag) {
        Result<bool> exists = co_await _edit->tagExists(name, groupId);
        if (!self)
            co_return false;
        // A lookup that failed does not block the save; only a definite match does.
        if (exists && exists.value()) {
            toast(S::tag_exist());
            co_return false;
        }
    }
    // Stays empty when the bar button shows the progress, so just one of the two indicators is
    // started.
    std::optional<LoadingNote> loading;
    if (showLoadingDialog) {
        loading.emplace(this);
    } else {
        _tagBusy = true;
        _addTag->setLoading(true);
    }
    // No id means a new tag.
    const std::optional<QString> id = editTag ? std::optional<QString>(editTag->id) : std::nullopt;
    const Result<Tag> stored = co_await _edit->submitTag(id, groupId, name, color);
    // Closed ahead of the page check, so that both ways out below pass through it.
    if (loading)
        loading->close();
    // The page's members are out of reach now, but the result lives in the coroutine's frame and
    // can still be reported.
    if (!self)
        co_return bool(stored);
    if (_tagBusy) {
        _tagBusy = false;
        _addTag->setLoading(false);
    }
    co_return bool(stored);
}

// Asks for a group name and hands it on: `group` is the one to rename, or nothing for a new one.
QCoro::Task<> TagListPage::_onSubmitGroup(std::optional<TagGroup> group)
{
    QPointer self = this;
    // Empty until a name is confirmed, which keeps a cancelled dialog apart from a confirmed blank
    // name; the latter is rejected later in _doAddNewGroup.
    auto text = std::make_shared<std::optional<QString>>();
    TextFieldDialogV2Options o;
    o.maxLength = kGroupNameMaxLength;
    // Built before the await: GCC keeps no temporaries of an awaited call alive.
    const QString title = group ? S::group_edit() : S::group_add();
    const QString initial = group && group->name ? *group->name : QString();
    std::function<void(const QString &)> onText = [text, self](const QString &t) {
        *text = t;
        // Enter confirms as the button does: the dialog closes and the name is
        // used. After the button the dialog is already gone.
        Navigator *nav = self ? Navigator::of(self) : nullptr;
        // The name test makes sure that only the text dialog is closed: once it is gone, the top
        // route is another one, perhaps this page's own. Closing waits for the next turn of the
        // event loop, so the dialog is not torn down inside its own callback.
        QPointer<Route> dialog = nav ? nav->top() : nullptr;
        if (dialog && dialog->name() == QLatin1String(kGroupDialogRoute))
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog)
                    closeRouteOf(dialog->content());
            });
    };
    co_await showTextFieldDialogV2(this, title, initial, S::tag_new_group_hint(), onText, o);
    if (!self || !*text)
        co_return;
    co_await _doAddNewGroup(group, **text);
}

QCoro::Task<> TagListPage::_doAddNewGroup(std::optional<TagGroup> group, QString name)
{
    QPointer self = this;
    name = name.trimmed();
    // A name entered while another group is being submitted is dropped, not queued.
    if (name.isEmpty() || _groupBusy)
        co_return;
    // As with tags, only a new name is checked for duplicates; a rename goes straight to the
    // submit.
    if (!group) {
        Result<bool> exists = co_await _edit->groupExists(name);
        if (!self)
            co_return;
        if (exists && exists.value()) {
            toast(S::tag_group_exist());
            co_return;
        }
    }
    _groupBusy = true;
    _addGroup->setLoading(true);
    const std::optional<QString> groupId = group ? std::optional<QString>(group->id) : std::nullopt;
    co_await _edit->submitGroup(groupId, name);
    if (!self)
        co_return;
    // Reached whether or not the group was stored, as the result of submitGroup is not looked at;
    // the button is freed for another try.
    _groupBusy = false;
    _addGroup->setLoading(false);
}

QCoro::Task<> TagListPage::_onDeleteGroup(TagGroup group)
{
    QPointer self = this;
    // Only a group that still holds tags needs a confirmation. One with no tag list or an empty
    // one is deleted at once.
    if (group.tags && !group.tags->isEmpty()) {
        auto ask = confirmDialog(this, S::tag_option_delete_group_message(), S::group_delete(),
            S::asset_delete_confirm(), true, QStringLiteral("group_delete_dialog"));
        const bool sure = co_await std::move(ask);
        if (!sure || !self)
            co_return;
    }
    co_await _edit->deleteGroup(group);
}

// Asks once, without the danger style and without the code that deleting a tag demands.
QCoro::Task<> TagListPage::_onArchiveTag(Tag tag)
{
    QPointer self = this;
    auto ask = confirmDialog(this, S::tag_option_archive_message(), S::common_archive(), QString(), false,
        QStringLiteral("tag_archive_dialog"));
    const bool sure = co_await std::move(ask);
    if (!sure || !self)
        co_return;
    co_await _edit->archiveTag(tag.id);
}

QCoro::Task<> TagListPage::_onDeleteTag(Tag tag)
{
    co_await deleteTagFlow(this, _edit, tag, true);
}

// ---- the archived tags ----------------------------------------------------------

ArchiveTagPage::ArchiveTagPage(QWidget *parent)
    : QWidget(parent)
    , _presenter(new TagManagePresenterImpl(2, this, this))
    , _edit(new TagEditPresenter(this))
{
    setObjectName(QStringLiteral("archive_tag_page"));
    // The order of adding fixes the indexes rebuild relies on: 0 is the empty hint, 1 the list.
    _stack = new QStackedLayout(this);
    auto *empty = new EmptyListHintWidget({}, this);
    empty->setObjectName(QStringLiteral("archive_tag_empty"));
    _stack->addWidget(empty);
    _stack->addWidget(makeScroll(this, &_rowsHost, &_rows, QStringLiteral("archive_tag_list")));
    QPointer self = this;
    connect(&refreshArchiveTagProvider(), &CounterProvider::changed, this, [self] {
        if (self)
            fireAndForget(ignoringValue(self->_presenter->loadFromCache()), "ArchiveTagPage reload");
    });
    // This page reads the cache only, both at the start and when the archive counter changes.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(ignoringValue(self->_presenter->loadFromCache()), "ArchiveTagPage.loadFromCache");
    });
}

void ArchiveTagPage::onGetDataFromCache(QList<TagGroup> groups)
{
    _groups = std::move(groups);
    // True when no group holds a tag: one group without a tag list and one with an empty list
    // still count as empty, while a single tag anywhere makes it false.
    _empty = std::none_of(
        _groups.begin(), _groups.end(), [](const TagGroup &g) { return g.tags && !g.tags->isEmpty(); });
    rebuild();
}

void ArchiveTagPage::rebuild()
{
    _stack->setCurrentIndex(_empty ? 0 : 1);
    clearRows(_rows);
    QPointer self = this;
    int at = 0;
    for (const TagGroup &g : std::as_const(_groups)) {
        // Groups without archived tags are skipped here, whereas the list of tags in use shows
        // every group.
        if (!g.tags || g.tags->isEmpty())
            continue;
        // The two empty callbacks are those for adding a tag and for the group menu; here only the
        // tags themselves respond.
        auto *card = new TagGroupWithListWidget(
            g, {},
            [self](const Tag &tag) {
                if (self)
                    self->_showTagOption(tag);
            },
            {}, _rowsHost);
        _rows->insertWidget(at++, card);
    }
}

void ArchiveTagPage::_showTagOption(const Tag &tag)
{
    QPointer self = this;
    const Tag t = tag;
    auto run = [self](std::function<void(ArchiveTagPage *)> f) {
        return [self, f] {
            if (self)
                f(self);
        };
    };
    QList<DVSimpleDialogOption *> options {
        manageOption(S::common_edit(), QStringLiteral("tag_option_edit"),
            run([t](ArchiveTagPage *p) { fireAndForget(p->_doEditTag(t), "edit archived tag"); })),
        manageOption(S::common_delete(), QStringLiteral("tag_option_delete"),
            run([t](ArchiveTagPage *p) { fireAndForget(p->_onDeleteTag(t), "delete archived tag"); }), true),
        manageOption(S::common_archive_undo(), QStringLiteral("tag_option_restore"),
            run([t](ArchiveTagPage *p) { fireAndForget(p->_doArchiveTag(t), "restore tag"); })),
        manageOption(S::category_option_stat(), QStringLiteral("tag_option_stat"),
            run([t](ArchiveTagPage *p) { openStat(p, QStringLiteral("tag"), QVariant::fromValue(t)); })),
    };
    fireAndForget(showSimpleOptionDialog(this, S::common_option(), options), "archived tag options");
}

// Restoring makes the same archiveTag call as archiving does, with nothing but the tag's id, and
// asks no question first.
QCoro::Task<> ArchiveTagPage::_doArchiveTag(Tag tag)
{
    co_await _edit->archiveTag(tag.id);
}

QCoro::Task<> ArchiveTagPage::_doEditTag(Tag tag)
{
    QPointer self = this;
    EditTagDialog::OnSave onSave = [self, tag](QString name, QColor color) {
        return self ? self->submitEdited(tag, name, colorToHex(color)) : notSaved();
    };
    auto sheet = showEditTagSheetV2(this, tag, onSave);
    co_await std::move(sheet);
}

// Keeps the tag's id and group, and saves without a duplicate check, like an edit in the other
// tab.
QCoro::Task<bool> ArchiveTagPage::submitEdited(Tag tag, QString name, std::optional<QString> color)
{
    LoadingNote loading(this);
    auto submit = _edit->submitTag(tag.id, tag.groupid, name, color);
    const Result<Tag> stored = co_await std::move(submit);
    loading.close();
    co_return bool(stored);
}

QCoro::Task<> ArchiveTagPage::_onDeleteTag(Tag tag)
{
    co_await deleteTagFlow(this, _edit, tag, false);
}

// ---- the page ---------------------------------------------------------------------

TagManagePage::TagManagePage(int initialIndex, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tag_manage_page"));
    setAccessibleName(S::tag_manage_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer self = this;
    // A tap on a segment goes through select, which then also moves the pages.
    _segments = new SegmentedTitle({ S::tag_status_normal(), S::tag_status_archive() },
        QStringLiteral("tag_manage_segment_"), [self](int index) {
            if (self)
                self->select(index);
        });
    _refresh = new DVRefreshAppBarButton(
        [self] {
            // `_list` is created further down in this constructor, so it is tested along with the
            // page.
            if (!self || !self->_list)
                return;
            self->_refresh->startRefresh();
            QPointer<DVRefreshAppBarButton> button = self->_refresh;
            // The pointers are passed as arguments and not captured: this lambda is a temporary
            // that is gone at the end of the statement, while arguments are copied into the
            // coroutine's frame and survive the await. The button has its own pointer because the
            // page may be destroyed during the refresh.
            fireAndForget(
                [](QPointer<TagListPage> list, QPointer<DVRefreshAppBarButton> button) -> QCoro::Task<> {
                    if (list)
                        co_await list->refreshForce();
                    if (button)
                        button->stopRefresh();
                }(self->_list, button),
                "TagManagePage refresh");
        },
        QStringLiteral("tag_manage_refresh"), this);
    SimpleBarActionOptions help;
    help.tooltips = S::common_help();
    help.title = QStringLiteral("?");
    help.semanticsIdentifier = QStringLiteral("tag_manage_help");
    QWidget *helpAction = DVAppBar::buildSimpleBarAction(
        [] {
            // Read at each tap, so the link follows the setting's current value.
            const QString site = DeploySettings::value(QStringLiteral("help_site_url"));
            fireAndForget(ignoringValue(AppGotoActions::open(site + QStringLiteral("/tags.html"), S::tag())),
                "tag help");
        },
        help, this);
    DVAppBarOptions bar;
    bar.title = S::tag_manage_title();
    bar.titleWidget = _segments;
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.actions = { _refresh, helpAction };
    column->addWidget(DVAppBar::build(bar, this));
    _pages = new QStackedWidget(this);
    _list = new TagListPage(_pages);
    _archive = new ArchiveTagPage(_pages);
    // The pages must be added in the order of the segments, since select uses one index for both.
    _pages->addWidget(_list);
    _pages->addWidget(_archive);
    column->addWidget(_pages, 1);
    // Any value other than 1 leaves the page on the tags in use.
    if (initialIndex == 1)
        select(1);
}

// Keeps the stored index, the highlighted segment and the visible page in step; changing one of
// them elsewhere would let them drift apart. It needs `_segments` and `_pages` to exist, so the
// constructor calls it last.
void TagManagePage::select(int index)
{
    _selected = index;
    _segments->setSelected(index);
    _pages->setCurrentIndex(index);
}
