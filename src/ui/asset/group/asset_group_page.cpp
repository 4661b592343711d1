/*
 * Shows the account groups as cards of tiles, with a sheet to pick a group's accounts and a page
 * to reorder the groups. The presenter holds the groups and accounts: a user action awaits one of
 * its calls, and rebuild() then draws the cards anew from what it holds. The picker and the sort
 * page work on copies and hand back lists of ids or a result, so the page changes only after they
 * answer. Callbacks and coroutines reach their widget through a QPointer and test it, again after
 * an await, because the widget can be destroyed in between.
 */
#include "ui/asset/group/asset_group_page.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/l10n/language_provider.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/base/dv_tappable.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/row_click_list_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace asset_group_page_detail {
// Role of the account id in the picker's model. The role after it, Qt::UserRole + 2, carries the
// formatted amount that CheckDelegate draws.
constexpr int kIdRole = Qt::UserRole + 1;

// Only paints the rounded background; the heading and the tiles are child widgets laid over it.
class GroupCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(rect(), 10, 10);
    }
};

// An account tile: the name under a round initial.
class AssetTile : public DVTappable {
public:
    // An empty name makes the "+" tile: paintEvent() then draws a larger plus in the circle and no
    // text beneath it.
    AssetTile(QString name, QWidget *parent)
        : DVTappable(parent)
        , _name(std::move(name))
    {
        setFixedSize(64, 64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred in the 64 wide tile, the circle runs from x 14.5 to 49.5 and ends at y 37, just
        // above the name, which starts at 40.
        const QRectF circle(width() / 2.0 - 17.5, 2, 35, 35);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::SubtleBgV2));
        p.drawEllipse(circle);
        p.setPen(theme.color(ColorRole::PrimaryTextV2));
        TextStyle t;
        t.size = _name.isEmpty() ? 20 : 14;
        t.weight = 600;
        p.setFont(t.font());
        p.drawText(circle, Qt::AlignCenter, _name.isEmpty() ? QStringLiteral("+") : _name.left(1));
        t.size = 11;
        t.weight = 400;
        p.setFont(t.font());
        // The name is shortened with the painter's current font metrics, so the 11 point setting
        // must be in place before this call; with the initial's font the cut would fall elsewhere.
        p.drawText(QRectF(0, 40, width(), 24), Qt::AlignHCenter | Qt::AlignTop,
            p.fontMetrics().elidedText(_name, Qt::ElideRight, width()));
    }

private:
    QString _name;
};

// A sheet of option buttons, each closing the sheet before it runs.
void showOptions(QWidget *from, const QString &title, QList<std::pair<QString, std::function<void()>>> rows)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    DVDialogV2Options o;
    o.title = title;
    o.content = content;
    // The dialog's confirm button carries the cancel text and gets no handler, so it leaves the
    // sheet without running an option.
    o.confirmText = S::common_cancel();
    o.dismissible = true;
    auto *dialog = new DVDialogV2(o);
    QPointer<DVDialogV2> box = dialog;
    int i = 0;
    for (auto &[text, action] : rows) {
        DVButtonV2Options b;
        b.type = DVButtonV2Type::secondary;
        b.text = text;
        // Numbered by position, so the identifiers follow the order of the rows: for a group, 0 is
        // edit, 1 is sort and 2 is delete. Inserting a row shifts those after it.
        b.semanticsIdentifier = QStringLiteral("asset_group_option_%1").arg(i++);
        // The rows are a by-value parameter and end with this function, while the button lives on
        // in the sheet, so the handler needs its own copy of the action.
        auto run = action;
        // The sheet is popped before the action runs, because the action may open a route of its
        // own; a pop after that would hit the new route instead of the sheet.
        b.onPressed = [box, run] {
            if (box)
                if (Navigator *nav = Navigator::of(box))
                    nav->pop();
            run();
        };
        column->addWidget(new DVButtonV2(b));
    }
    // The coroutine lambda captures nothing and takes its state as parameters. Parameters are
    // copied into the coroutine frame, whereas captures would die with the temporary lambda at the
    // end of this statement, while the coroutine may still be suspended. The other detached
    // coroutines here follow the same rule.
    fireAndForget(
        [](QPointer<QWidget> w, DVDialogV2 *d) -> QCoro::Task<> {
            if (w)
                co_await DVDialogV2::show(w, d, QStringLiteral("asset_group_options"));
        }(from, dialog),
        "asset group options");
}

// Shared by deleting a group and taking an account out of one. The work itself sits in onConfirm,
// which starts its own coroutine, so this function neither waits for it nor learns how it ended.
void confirmDanger(
    QWidget *from, const QString &title, const QString &message, std::function<void()> onConfirm)
{
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.confirmText = S::common_delete();
    o.cancelText = S::common_cancel();
    o.textAlign = Qt::AlignCenter;
    o.onConfirm = std::move(onConfirm);
    auto *dialog = DVDialogV2::text(message, title, o);
    fireAndForget(
        [](QPointer<QWidget> w, DVDialogV2 *d) -> QCoro::Task<> {
            if (w)
                co_await DVDialogV2::show(w, d, QStringLiteral("asset_group_confirm"));
        }(from, dialog),
        "asset group confirm");
}

// Draws a whole picker row from three roles: the name on the left, the amount on the right and the
// tick box at the edge. It takes no input; a click goes through the list's onClick to toggle().
class CheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), 52 };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = currentTheme();
        // The view uses one painter for all its rows, so pen, brush and render hint are restored
        // at the end to keep them out of the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(16, 0, -16, 0);
        p->setPen(theme.color(ColorRole::PrimaryTextV2));
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        p->setPen(theme.color(ColorRole::Hint));
        // The amount stops 32 before the right edge and the box takes the last 20, which leaves a
        // gap of 12 between them.
        p->drawText(r.adjusted(0, 0, -32, 0), Qt::AlignRight | Qt::AlignVCenter,
            index.data(Qt::UserRole + 2).toString());
        const QRectF box(r.right() - 20, r.center().y() - 10, 20, 20);
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        p->setPen(QPen(on ? theme.color(ColorRole::AccentV2) : theme.color(ColorRole::Hint), 1.5));
        p->setBrush(on ? theme.color(ColorRole::AccentV2) : QColor(Qt::transparent));
        p->drawRoundedRect(box, 3, 3);
        // The tick is two strokes around the centre of the box: a short one down to (-1, 4) and a
        // long one up to (5, -4).
        if (on) {
            p->setPen(QPen(theme.color(ColorRole::OnAccentV2), 2));
            p->drawLine(box.center() + QPointF(-5, 0), box.center() + QPointF(-1, 4));
            p->drawLine(box.center() + QPointF(-1, 4), box.center() + QPointF(5, -4));
        }
        p->restore();
    }
};

} // namespace asset_group_page_detail

AssetGroupPage::AssetGroupPage(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new AssetGroupPresenter(this))
{
    setObjectName(QStringLiteral("asset_group_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The bar actions, the timer and the tile handlers share this pointer and do nothing once the
    // page is gone.
    QPointer<AssetGroupPage> self = this;
    DVAppBarOptions bar;
    bar.title = S::asset_group_manage();
    bar.actions << new DVRefreshAppBarButton(
        [self] {
            if (self) {
                // Set before the refresh starts, since _onRefresh() goes straight into the
                // presenter. The automatic first load leaves the flag as it is.
                self->_presenter->loadFromServer = true;
                fireAndForget(self->_onRefresh(), "asset groups refresh");
            }
        },
        QStringLiteral("asset_group_refresh"));
    SimpleBarActionOptions add;
    add.title = S::group_add();
    add.tooltips = S::group_add();
    add.semanticsIdentifier = QStringLiteral("asset_group_add");
    bar.actions << DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->editGroup(std::nullopt);
        },
        add);
    bar.actions << AssetHelpDoc::barButton(
        QStringLiteral("asset_group_help"),
        [] { return AssetHelpDoc::settingUrl(QString::fromLatin1(AssetHelpDoc::kGroupGuideSetting)); },
        S::asset_group_manage());
    col->addWidget(DVAppBar::build(bar, this));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Viewport and content are transparent so that the colour filled in by the page's paintEvent()
    // shows between the cards.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _cards = new QWidget;
    _cardsLayout = new QVBoxLayout(_cards);
    _cardsLayout->setContentsMargins(12, 12, 12, 24);
    _cardsLayout->setSpacing(12);
    scroll->setWidget(_cards);
    col->addWidget(scroll, 1);
    EmptyListHintOptions hint;
    hint.title = S::asset_group_empty();
    hint.hint = S::asset_group_empty_msg();
    _empty = new EmptyListHintWidget(hint, this);
    _empty->setObjectName(QStringLiteral("asset_group_empty"));
    // Hint and scroll area both have stretch 1 in this column; rebuild() shows exactly one of
    // them, which then takes the full height below the bar.
    col->addWidget(_empty, 1);
    // Settles which of the two is visible before any load has run, from what the presenter holds
    // at the start.
    rebuild();
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->_onRefresh(), "asset groups load");
        });
}

QCoro::Task<> AssetGroupPage::_onRefresh()
{
    // Members may only be touched through this pointer after the await; if the page was closed
    // meanwhile, the refreshed data is simply not drawn.
    QPointer<AssetGroupPage> self = this;
    co_await _presenter->refresh();
    if (self)
        rebuild();
}

// Throws away all the cards and builds them again, so it can be called after any change, whether
// it succeeded or not. Nothing on a card survives it, so state worth keeping belongs in the
// presenter.
void AssetGroupPage::rebuild()
{
    using namespace asset_group_page_detail;
    // A layout item does not own its widget, so both are deleted. The closing stretch is an item
    // too; its widget() is null, and deleting null does nothing.
    while (QLayoutItem *item = _cardsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool empty = _presenter->groups.empty();
    _empty->setVisible(empty);
    // setWidget() put _cards into the viewport, whose parent is the scroll area, so two steps up
    // hides the whole area. Another wrapper around _cards would break this chain.
    _cards->parentWidget()->parentWidget()->setVisible(!empty);
    QPointer<AssetGroupPage> self = this;
    const QWidget *w = window();
    const bool landscape = w && w->width() > w->height();
    // The tile count per row follows the window's shape at the time of the rebuild: 8 when it is
    // wider than high, otherwise 5.
    const int perRow = landscape ? 8 : 5;
    for (const AssetGroup &group : _presenter->groups) {
        auto *card = new GroupCard(_cards);
        card->setObjectName(QStringLiteral("asset_group_card_") + group.id);
        auto *ccol = new QVBoxLayout(card);
        ccol->setContentsMargins(16, 10, 12, 12);
        auto *head = new QHBoxLayout;
        head->addWidget(themedLabel(group.name, textStyleOf(TextRole::BodyLarge, 15, 700),
                            textRoleColor(TextRole::BodyLarge)),
            1);
        // The handler keeps a copy of the group, because the presenter's list may be replaced
        // while the card is still on screen.
        auto *more = DVBtnV2::secondaryTonal(S::common_more(), [self, group] {
            if (self)
                self->_showGroupOptions(group);
        });
        more->setObjectName(QStringLiteral("asset_group_more_") + group.id);
        head->addWidget(more);
        ccol->addLayout(head);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(12);
        int i = 0;
        for (const Asset &a : _presenter->assetsOf(group.id)) {
            auto *tile = new AssetTile(a.name, card);
            tile->setSemantics(QStringLiteral("asset_group_tile_%1").arg(a.assetId), a.name);
            tile->setOnTap([self, a, group] {
                if (self)
                    self->_showAssetOptions(a, group);
            });
            // Fills the grid row by row: with 5 per row, the seventh account has i = 6 and lands
            // in row 1, column 1.
            grid->addWidget(tile, i / perRow, i % perRow);
            ++i;
        }
        // After the loop i equals the number of accounts, so the "+" tile takes the first free
        // cell: row 0, column 0 for an empty group, row 1, column 0 after five accounts.
        auto *plus = new AssetTile(QString(), card);
        plus->setSemantics(QStringLiteral("asset_group_plus_") + group.id, S::group_add());
        const QString id = group.id;
        plus->setOnTap([self, id] {
            if (self)
                self->_addAssetToGroup(id);
        });
        grid->addWidget(plus, i / perRow, i % perRow);
        // Column perRow lies one past the last tile column. It takes up the spare width, so the
        // fixed-size tiles stay packed to the left.
        grid->setColumnStretch(perRow, 1);
        ccol->addLayout(grid);
        _cardsLayout->addWidget(card);
    }
    // Keeps a few cards at the top instead of spreading them over the height.
    _cardsLayout->addStretch();
}

// Turns the presenter's verdict into a message. The check runs against the groups loaded now;
// editingId names the group being renamed and is empty for a new one.
std::optional<QString> AssetGroupPage::nameProblem(const QString &name, const QString &editingId) const
{
    switch (AssetGroupPresenter::checkName(name, _presenter->groups, editingId)) {
    case AssetGroupPresenter::NameCheck::tooShort:
        return S::asset_group_too_short();
    case AssetGroupPresenter::NameCheck::tooLong:
        return S::asset_group_too_long();
    case AssetGroupPresenter::NameCheck::exists:
        return S::asset_group_exists();
    case AssetGroupPresenter::NameCheck::ok:
        break;
    }
    return std::nullopt;
}

// Tells the caller whether the name dialog may close. False covers a name that breaks the rules, a
// failed save and a page that has gone. The strings are taken by value because they must outlast
// the await.
QCoro::Task<bool> AssetGroupPage::_saveGroup(QString name, QString groupId)
{
    QPointer<AssetGroupPage> self = this;
    // Checked before the presenter is asked to save, so a bad name costs only a toast.
    if (const auto problem = nameProblem(name, groupId)) {
        toast(*problem);
        co_return false;
    }
    const auto done = co_await _presenter->saveGroup(name, groupId);
    if (!self)
        co_return false;
    rebuild();
    co_return bool(done);
}

// Creates a group when none is given, which the empty id stands for from here on, and renames
// otherwise. The typed text goes through onText to _saveGroup(), and only a successful save closes
// the dialog.
void AssetGroupPage::editGroup(std::optional<AssetGroup> group)
{
    const QString id = group ? group->id : QString();
    fireAndForget(
        [](QPointer<AssetGroupPage> self, QString groupId, std::optional<QString> current) -> QCoro::Task<> {
            if (!self)
                co_return;
            TextFieldDialogV2Options o;
            o.maxLength = 32;
            // Confirming must not close the dialog by itself: the save is asynchronous and may be
            // refused, and the user then corrects the text in place. The pop in onText closes it
            // instead.
            o.keepDialogIfConfirm = true;
            std::function<void(const QString &)> onText = [self, groupId](const QString &text) {
                if (!self)
                    return;
                fireAndForget(
                    [](QPointer<AssetGroupPage> page, QString name, QString gid) -> QCoro::Task<> {
                        if (!page)
                            co_return;
                        const bool saved = co_await page->_saveGroup(name, gid);
                        // The page is tested again because the save was awaited. The pop is meant
                        // for the name dialog, which is still open over the page at this point.
                        if (saved && page)
                            if (Navigator *nav = Navigator::of(page))
                                nav->pop();
                    }(self, text, groupId),
                    "asset group save");
            };
            const QString title = groupId.isEmpty() ? S::group_add() : S::group_edit();
            co_await showTextFieldDialogV2(
                self, title, current, S::asset_group_name_hint(), std::move(onText), o);
        }(this, id, group ? std::optional<QString>(group->name) : std::nullopt),
        "asset group name");
}

// The handlers copy the group, since the reference need not outlive this call while the sheet
// stays open.
void AssetGroupPage::_showGroupOptions(const AssetGroup &group)
{
    QPointer<AssetGroupPage> self = this;
    asset_group_page_detail::showOptions(this, S::common_more(),
        { { S::group_edit(),
              [self, group] {
                  if (self)
                      self->editGroup(group);
              } },
            { S::common_sort(),
                [self] {
                    if (!self)
                        return;
                    fireAndForget(
                        [](QPointer<AssetGroupPage> page) -> QCoro::Task<> {
                            if (!page)
                                co_return;
                            // The sort page gets its own copy of the list, so an order that is
                            // dragged about but not saved never shows up here.
                            QVariantMap args { { QStringLiteral("groups"),
                                QVariant::fromValue(page->_presenter->groups) } };
                            auto sort
                                = NamedRoutes::pushForResult(Routes::kAssetGroupSort, std::move(args), page);
                            const QVariant r = co_await std::move(sort);
                            // The sort page closes with true only after a saved order. An invalid
                            // QVariant reads as false, so a result without a value causes no
                            // reload.
                            if (page && r.toBool()) {
                                // The new order was saved through the sort page's own presenter,
                                // so this one still holds the old order and has to load again.
                                page->_presenter->loadFromServer = true;
                                co_await page->_onRefresh();
                            }
                        }(self),
                        "asset group sort");
                } },
            { S::common_delete(), [self, group] {
                 if (self)
                     self->confirmDelete(group);
             } } });
}

// Keeps just the id for the deletion; the name is needed only for the question. The cards are
// rebuilt after a failure too, and only a failure brings a toast.
void AssetGroupPage::confirmDelete(const AssetGroup &group)
{
    QPointer<AssetGroupPage> self = this;
    const QString id = group.id;
    asset_group_page_detail::confirmDanger(
        this, S::group_delete(), S::asset_group_delete_confirm_msg(group.name), [self, id] {
            fireAndForget(
                [](QPointer<AssetGroupPage> page, QString gid) -> QCoro::Task<> {
                    if (!page)
                        co_return;
                    const auto done = co_await page->_presenter->deleteGroup(gid);
                    if (!page)
                        co_return;
                    if (!done)
                        toast(S::common_operation_failed());
                    page->rebuild();
                }(self, id),
                "asset group delete");
        });
}

// Offers sorting within the group and removal from it. Unlike the group order, the result of the
// sort route is not looked at: the page refreshes whenever that route closes.
void AssetGroupPage::_showAssetOptions(const Asset &asset, const AssetGroup &group)
{
    QPointer<AssetGroupPage> self = this;
    asset_group_page_detail::showOptions(this, S::common_option(),
        { { S::common_sort(),
              [self, asset, group] {
                  if (!self)
                      return;
                  const QWidget *w = self->window();
                  fireAndForget(
                      [](QPointer<AssetGroupPage> page, QVariantMap args)
                          -> QCoro::Task<> {
                          co_await NamedRoutes::pushForResult(Routes::kAssetSort, args, page);
                          if (page)
                              co_await page->_onRefresh();
                      }(self,
                              { { QStringLiteral("type"), asset.type }, { QStringLiteral("stype"), -1 },
                                  { QStringLiteral("status"), 0 }, { QStringLiteral("groupId"), group.id },
                                  { QStringLiteral("groupName"), group.name },
                                  { QStringLiteral("asSheet"),
                                      Responsive::isDesktop(QSizeF(w ? w->size() : self->size())) } }),
                      "asset group order");
              } },
            { S::common_delete(), [self, asset] {
                 if (self)
                     self->confirmRemove(asset);
             } } });
}

// Takes the account out of its group through removeFromGroup(). Success and failure both give a
// toast, and the cards are rebuilt either way.
void AssetGroupPage::confirmRemove(const Asset &asset)
{
    QPointer<AssetGroupPage> self = this;
    const qint64 id = asset.assetId;
    asset_group_page_detail::confirmDanger(
        this, S::common_delete(), S::asset_delete_from_group_confirm_msg(asset.name), [self, id] {
            fireAndForget(
                [](QPointer<AssetGroupPage> page, qint64 assetId) -> QCoro::Task<> {
                    if (!page)
                        co_return;
                    const auto done = co_await page->_presenter->removeFromGroup(assetId);
                    if (!page)
                        co_return;
                    toast(done ? S::common_success() : S::common_operation_failed());
                    page->rebuild();
                }(self, id),
                "asset group remove");
        });
}

// The sheet works on a snapshot of the accounts taken at the tap. Its confirm hands two id lists
// to changeMembers(), and the cards are rebuilt once that has finished.
void AssetGroupPage::_addAssetToGroup(const QString &groupId)
{
    QPointer<AssetGroupPage> self = this;
    std::vector<Asset> assets = _presenter->assets;
    fireAndForget(
        [](QPointer<AssetGroupPage> page, std::vector<Asset> list, QString gid) -> QCoro::Task<> {
            if (!page)
                co_return;
            // The builder copies the list into the dialog instead of moving it, so another call
            // would still find the accounts.
            std::function<QWidget *()> builder = [page, list, gid] {
                return static_cast<QWidget *>(
                    new AssetSelectDialog(list, gid, [page, gid](QList<qint64> add, QList<qint64> remove) {
                        fireAndForget(
                            [](QPointer<AssetGroupPage> p, QString g, QList<qint64> a,
                                QList<qint64> r) -> QCoro::Task<> {
                                if (!p)
                                    co_return;
                                co_await p->_presenter->changeMembers(g, a, r);
                                if (p)
                                    p->rebuild();
                            }(page, gid, std::move(add), std::move(remove)),
                            "asset group members");
                    }));
            };
            SheetV2Options o;
            o.routeName = QStringLiteral("asset_select_dialog");
            co_await showSheetV2(page, std::move(builder), std::move(o));
        }(self, std::move(assets), groupId),
        "asset select sheet");
}

void AssetGroupPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

// The ticks and the tab live in _state; the model is only a picture of it. Each click or tab
// change alters _state first and then refills the model.
AssetSelectDialog::AssetSelectDialog(std::vector<Asset> assets, QString groupId,
    std::function<void(QList<qint64>, QList<qint64>)> onConfirm, QWidget *parent)
    : QWidget(parent)
    , _state(std::move(assets), std::move(groupId))
    , _onConfirm(std::move(onConfirm))
{
    using namespace asset_group_page_detail;
    setObjectName(QStringLiteral("asset_select_dialog"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    QPointer<AssetSelectDialog> self = this;
    auto *head = new QHBoxLayout;
    // Closes without calling _onConfirm, so the ticks are dropped.
    auto *cancel = DVBtnV2::secondaryTonal(S::common_cancel(), [self] {
        if (self)
            closeRouteOf(self);
    });
    cancel->setObjectName(QStringLiteral("asset_select_cancel"));
    auto *ok = DVBtnV2::primary(S::common_confirm(), [self] {
        if (self)
            self->confirm();
    });
    ok->setObjectName(QStringLiteral("asset_select_confirm"));
    head->addWidget(cancel);
    head->addWidget(themedLabel(S::choose_asset(), textStyleOf(TextRole::BodyLarge, 16, 700),
                        textRoleColor(TextRole::BodyLarge)),
        1, Qt::AlignCenter);
    head->addWidget(ok);
    col->addLayout(head);
    auto *tabs = new QHBoxLayout;
    auto *ungrouped = DVBtnV2::secondaryTonal(S::tag_group_none(), [self] {
        if (self)
            self->setTab(0);
    });
    ungrouped->setObjectName(QStringLiteral("asset_select_tab_0"));
    auto *all = DVBtnV2::secondaryTonal(S::all(), [self] {
        if (self)
            self->setTab(1);
    });
    all->setObjectName(QStringLiteral("asset_select_tab_1"));
    tabs->addWidget(ungrouped, 1);
    tabs->addWidget(all, 1);
    col->addLayout(tabs);
    auto *list = new RowClickListView(this);
    list->setObjectName(QStringLiteral("asset_select_list"));
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _model = new QStandardItemModel(this);
    list->setModel(_model);
    list->setItemDelegate(new CheckDelegate(list));
    // A row number means different accounts on different tabs, so the click is turned into an
    // account id through kIdRole before anything is toggled.
    list->onClick = [self](int row, QPoint) {
        if (self && row < self->_model->rowCount())
            self->toggle(self->_model->item(row)->data(kIdRole).toLongLong());
    };
    _list = list;
    col->addWidget(list, 1);
    setMinimumHeight(360);
    rebuild();
}

// Switching tabs changes which rows are shown; ticks are kept by account id in _state, so
// refilling the list does not lose them.
void AssetSelectDialog::setTab(int index)
{
    _state.tabIndex = index;
    rebuild();
}

void AssetSelectDialog::toggle(qint64 id)
{
    _state.toggle(id);
    rebuild();
}

// Reports the additions and removals and then closes. The page's handler only starts its
// coroutine, so the sheet does not stay open until the change is stored.
void AssetSelectDialog::confirm()
{
    const auto [add, remove] = _state.result();
    if (_onConfirm)
        _onConfirm(add, remove);
    closeRouteOf(this);
}

void AssetSelectDialog::rebuild()
{
    _model->clear();
    for (const Asset *a : _state.shown()) {
        auto *item = new QStandardItem(a->name);
        item->setData(a->assetId, asset_group_page_detail::kIdRole);
        item->setData(CurrencyHelper::getAssetMoneyFormat(*a), Qt::UserRole + 2);
        item->setData(_state.isSelected(a->assetId) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        // Enabled only: rows can be neither selected nor edited, and the view does not flip the
        // check state, so toggle() remains the one way to change a tick.
        item->setFlags(Qt::ItemIsEnabled);
        _model->appendRow(item);
    }
}

// An order can change in two ways that must end alike: a drag alters the model and is copied back
// into _groups, while moveGroup() alters _groups and refills the model. Saving reads _groups only.
AssetGroupSortPage::AssetGroupSortPage(std::vector<AssetGroup> groups, QWidget *parent)
    : QWidget(parent)
    , _groups(std::move(groups))
    , _presenter(new AssetGroupPresenter(this))
{
    setObjectName(QStringLiteral("asset_group_sort_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    QPointer<AssetGroupSortPage> self = this;
    // buildBar() also sets _save, so it has to run before the first updateAction().
    _bar = buildBar();
    col->addWidget(_bar);
    // Built again, it would lose an order not saved yet: only the bar's
    // texts change.
    setFollowsLanguageItself(this);
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, [this] {
        QWidget *old = _bar;
        _bar = buildBar();
        // replaceWidget() hands back the old bar's layout item, which the caller must delete. The
        // bar widget itself is not freed by that and is deleted on the next line.
        delete layout()->replaceWidget(old, _bar);
        delete old;
        // The new bar brings a new save button, whose visibility has to be set from the current
        // flags.
        updateAction();
    });
    _model = new QStandardItemModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("asset_group_sort_list"));
    _list->setDragDropMode(QAbstractItemView::InternalMove);
    _list->setDefaultDropAction(Qt::MoveAction);
    _list->setModel(_model);
    // A drag inserts the row at its new place and then removes the old one, so a removal marks the
    // end of a move. Reading is put off by a zero timer until the view has finished with the
    // model.
    connect(_model, &QStandardItemModel::rowsRemoved, this, [self] {
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            std::vector<AssetGroup> ordered;
            for (int r = 0; r < self->_model->rowCount(); ++r)
                for (const AssetGroup &g : self->_groups)
                    if (g.id == self->_model->item(r)->data(Qt::UserRole + 1).toString())
                        ordered.push_back(g);
            // The order is taken over only when every group was matched exactly once in number:
            // with 4 groups, a model that still holds both copies of the moved row gives 5 entries
            // and is ignored.
            if (ordered.size() == self->_groups.size()) {
                self->_groups = std::move(ordered);
                self->_isChanged = true;
                self->updateAction();
            }
        });
    });
    col->addWidget(_list, 1);
    rebuildModel();
    updateAction();
}

// Returns the bar and, as a side effect, points _save at its new button. Each call must therefore
// be followed by updateAction().
QWidget *AssetGroupSortPage::buildBar()
{
    QPointer<AssetGroupSortPage> self = this;
    DVAppBarOptions bar;
    bar.title = S::asset_group_sort();
    SimpleBarActionOptions save;
    save.title = S::common_save();
    save.semanticsIdentifier = QStringLiteral("asset_group_sort_save");
    auto *action = DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                fireAndForget(self->_saveOrder(), "asset group order save");
        },
        save);
    _save = action;
    bar.actions << action;
    return DVAppBar::build(bar, this);
}

// Swaps two groups rather than shifting the ones between: index 0 with delta 2 turns A, B, C into
// C, B, A. A position outside the list, such as index 0 with delta -1, changes nothing and leaves
// _isChanged alone.
void AssetGroupSortPage::moveGroup(int index, int delta)
{
    const int target = index + delta;
    if (index < 0 || target < 0 || index >= int(_groups.size()) || target >= int(_groups.size()))
        return;
    std::swap(_groups[index], _groups[target]);
    _isChanged = true;
    rebuildModel();
    updateAction();
}

void AssetGroupSortPage::rebuildModel()
{
    // With the model's signals blocked, the view hears nothing of the clearing and refilling and
    // the drag handler is not set off. The reset() at the end makes the view read the model
    // afresh.
    const QSignalBlocker block(_model);
    _model->clear();
    for (const AssetGroup &g : _groups) {
        auto *item = new QStandardItem(g.name);
        item->setData(g.id, Qt::UserRole + 1);
        // Without the drop flag a row cannot be dropped onto another and overwrite it; drops go
        // between rows. Leaving out the editable flag keeps names from being changed in the list.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        _model->appendRow(item);
    }
    _list->reset();
}

// The button shows only while there is an order to save and no save is running.
void AssetGroupSortPage::updateAction()
{
    _save->setVisible(_isChanged && !_isSaving);
}

QCoro::Task<> AssetGroupSortPage::_saveOrder()
{
    // A second call during a running save returns at once, so two orders are never sent side by
    // side from this page.
    if (_isSaving)
        co_return;
    QPointer<AssetGroupSortPage> self = this;
    _isSaving = true;
    updateAction();
    // The ids are collected before the await, so what is sent is the order at the moment of
    // saving.
    QStringList ids;
    for (const AssetGroup &g : _groups)
        ids << g.id;
    const auto done = co_await _presenter->reorder(ids);
    if (!self)
        co_return;
    _isSaving = false;
    _isChanged = false;
    updateAction();
    // The result true is what _showGroupOptions() waits for to reload the groups. After a failure
    // the page stays open with a toast.
    if (done)
        closeRouteOf(this, true);
    else
        toast(S::asset_group_save_failed());
}
