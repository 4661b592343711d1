/*
 * Shows the user's cards behind a type filter and starts the actions on them. The presenter holds
 * the cards, the type counts and the chosen type; rebuild() copies that state into the list model
 * and the chip strip, so a change goes to the presenter first and rebuild() follows. Loads start
 * from a first timer, the refresh button, the pull gesture or a bus event, and their results
 * arrive through onGetList(). Option sheets, the delete dialog and delayed calls can outlast the
 * page, so callbacks there that need it hold a QPointer and test it first.
 */
#include "ui/card/card_manage_page.h"

#include "account/account_manager.h"
#include "common/records/bill.h"
#include "core/async/fire_and_forget.h"
#include "core/card/card_rules.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/asset/preview/asset_glyph_button.h"
#include "ui/card/card_item_delegate.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/image/image_preview_page.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace card_manage_page_detail {
// Stored flag that says the sorting tip was already given; a missing value reads as false, so the
// tip is still due.
constexpr const char *kSortGuideKey = "show_user_card_sort_guide2";

// One row of an options sheet.
class OptionRow : public DVTappable {
public:
    OptionRow(const QString &text, bool danger, QWidget *parent)
        : DVTappable(parent)
        , _danger(danger)
    {
        setText(text);
        setMinimumHeight(52);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return { 240, 52 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        if (isDown())
            p.fillRect(rect(), theme.color(ColorRole::SelectedItemSoftBgV2));
        p.setFont(theme.text(TextRole::BodyLarge).font());
        p.setPen(theme.color(_danger ? ColorRole::Error : ColorRole::PrimaryTextV2));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool _danger;
};

// The id becomes the row's semantics identifier, danger picks the error colour, and an empty run
// leaves a row that just closes the sheet.
struct Option {
    QString text;
    QString id;
    bool danger = false;
    std::function<void()> run;
};

// A kit sheet of rows; each row closes the sheet, then runs.
void showOptions(QWidget *context, const QString &routeName, QList<Option> options)
{
    // The rows are built before the sheet that holds them, so their handlers share this box, which
    // is filled once the frame exists. The QPointer inside turns null when the frame is destroyed,
    // and a late tap then skips the close.
    auto held = std::make_shared<QPointer<QWidget>>();
    auto *rows = new QWidget();
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    for (const Option &o : options) {
        auto *row = new OptionRow(o.text, o.danger, rows);
        row->setSemantics(o.id, o.text);
        // The action is copied into the handler because the options list is gone by the time a row
        // is tapped. The close is asked for before the action runs, so a page or dialog the action
        // opens comes after it.
        row->setOnTap([held, run = o.run] {
            if (*held)
                closeRouteOf(*held);
            if (run)
                run();
        });
        column->addWidget(row);
    }
    DVBottomSheetV2::Options sheet;
    sheet.title = S::common_option();
    sheet.child = rows;
    auto *frame = new DVBottomSheetV2(sheet);
    frame->setObjectName(routeName);
    *held = frame;
    OverlayOptions o;
    o.routeName = routeName;
    o.contentPaintsPanel = true;
    pushOverlay(context, OverlayKind::Sheet, frame, o);
}

// A type chip: "Name(count)", the current one in the secondary colour.
class TypeChip : public DVTappable {
public:
    TypeChip(const QString &text, bool current, QWidget *parent)
        : DVTappable(parent)
        , _current(current)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // The width follows the label in the font that paintEvent() uses, plus 12 px on each side:
        // a 60 px label gives a chip of 84 by 32.
        const QFontMetrics fm(currentTheme().text(TextRole::BodyMedium).font());
        return { fm.horizontalAdvance(text()) + 24, 32 };
    }
    bool current() const { return _current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::CardBgV2));
        // A radius of 16 is half of the 32 px height, which makes the ends round.
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        p.setFont(theme.text(TextRole::BodyMedium).font());
        p.setPen(theme.color(_current ? ColorRole::Secondary : ColorRole::PrimaryTextV2));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool _current;
};

// The list view of the page: taps on a thumbnail open the image viewer,
// other taps the card's options.
class CardListView : public QListView {
public:
    explicit CardListView(QWidget *parent)
        : QListView(parent)
    {
        // No bottom margin is needed, as the rows bring their own gap below them.
        setViewportMargins(12, 12, 12, 0);
    }
    std::function<void(int row)> onRow;
    std::function<void(int row, int image)> onImage;

protected:
    // Works out by geometry what was tapped, since the delegate paints the thumbnails and they are
    // no widgets of their own. The row is looked up before the base class handles the release, and
    // a release off the rows or from another button ends there.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = indexAt(pos);
        QListView::mouseReleaseEvent(e);
        if (!index.isValid() || e->button() != Qt::LeftButton)
            return;
        const auto *m = static_cast<const CardListModel *>(model());
        // The false has to match the flag given to this list's delegate, so that the tested
        // rectangles belong to the same row layout as the painted ones.
        const CardRowLook look = cardRowLook(m->cardAt(index.row()), false);
        QRectF rect = visualRect(index);
        // The item's rectangle includes the gap, which is cut off to get the card itself: an item
        // 100 px high starting at 0 has its card end at 88. A tap in the gap still counts for the
        // row, because the index is valid there.
        rect.setBottom(rect.bottom() - CardItemDelegate::kGap);
        for (int i = 0; i < look.imageCount; ++i) {
            if (cardThumbRect(rect, look, i).contains(pos)) {
                if (onImage)
                    onImage(index.row(), i);
                // Leaving here keeps the option sheet from opening on top of the image viewer.
                return;
            }
        }
        if (onRow)
            onRow(index.row());
    }
    // Return, Enter and Space do what a tap beside the thumbnails does; other keys, such as the
    // arrows, keep the list's own handling.
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            && currentIndex().isValid() && onRow) {
            onRow(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(e);
    }
};
} // namespace card_manage_page_detail

// Builds two nested stacks whose page order rebuild() relies on. The outer one has the loading
// placeholder at 0 and the content at 1; the inner one has the list at 0 and the empty notice at
// 1. Adding a page in front of these would shift the indexes.
CardManage::CardManage(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new CardManagePresenterImpl(this, this))
    , _model(new CardListModel(this))
{
    namespace d = card_manage_page_detail;
    setObjectName(QStringLiteral("card_manage_page"));
    setAccessibleName(S::card_manage_title());
    _stack = new QStackedLayout(this);
    _stack->addWidget(new LazyLoadEmptyPage(S::card_manage_title(), true));
    auto *content = new QWidget(this);
    _stack->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _refresh = new DVRefreshAppBarButton(
        [this] {
            // The button is set to refreshing before the request starts; onGetList() stops it when
            // the result came from the server.
            _refresh->startRefresh();
            fireAndForget(_presenter->refreshByUser(), "CardManage.refreshByUser");
        },
        QStringLiteral("card_refresh_button"), content);
    auto *add = new AssetGlyphButton(
        AssetGlyphButton::Glyph::Add, 40, QStringLiteral("card_add_button"), S::asset_add(), content);
    // checkLogin() is reached just when the session is not signed in. Passing no card opens the
    // editor without one to edit.
    add->setOnTap([this] {
        // The session says who is signed in; the account holder only says "log in first".
        if (SessionContext::instance().signedIn() || AccountManager::instance().checkLogin())
            openEditor(std::nullopt);
    });
    auto *more = new AssetGlyphButton(
        AssetGlyphButton::Glyph::More, 40, QStringLiteral("card_more_button"), S::common_option(), content);
    more->setOnTap([this] { showPageOptions(); });
    DVAppBarOptions bar;
    bar.title = S::card_manage_title();
    bar.centerTitle = true;
    bar.actions = { _refresh, add, more };
    column->addWidget(DVAppBar::build(bar, content));

    _tabs = new QWidget(content);
    _tabs->setObjectName(QStringLiteral("card_type_tabs"));
    // The 12 px margins above and below leave 32 px of the 56, exactly a chip's height.
    _tabs->setFixedHeight(56);
    _tabsLayout = new QHBoxLayout(_tabs);
    _tabsLayout->setContentsMargins(0, 12, 12, 12);
    _tabsLayout->setSpacing(0);
    column->addWidget(_tabs);

    auto *body = new QWidget(content);
    _bodyStack = new QStackedLayout(body);
    auto *list = new d::CardListView(body);
    _list = list;
    _list->setObjectName(QStringLiteral("card_list"));
    _list->setModel(_model);
    _list->setItemDelegate(new CardItemDelegate(false, _list));
    // Row heights depend on the width (thumbnail lines): lay out again on resizes.
    _list->setResizeMode(QListView::Adjust);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; } QListView::item:selected { background: transparent; }"));
    // The reference points into the model, so showOptionSheet() copies the card into its handlers
    // before this call returns.
    list->onRow = [this](int row) { showOptionSheet(_model->cardAt(row)); };
    list->onImage = [this](int row, int image) {
        const Card card = _model->cardAt(row);
        QList<FileItemPtr> items;
        // One item is made per key, in order, so the tapped image's position can be handed on
        // unchanged as the start index. A card without images gives an empty list.
        for (const QString &key : card.images.value_or(QStringList())) {
            FileItem::Params params;
            params.fileKey = key;
            params.finalUrl = Bill::parseLargeImage(key);
            items << std::make_shared<FileItem>(params);
        }
        NamedRoutes::push(Routes::kImagePreview,
            { { QStringLiteral("images"), QVariant::fromValue(items) }, { QStringLiteral("index"), image } },
            this);
    };
    DVRefreshIndicatorOptions pull;
    // The task is returned instead of being started here, which leaves it to the indicator to
    // follow the refresh to its end.
    pull.onRefresh = [this] { return _presenter->refreshByUser(); };
    _pull = new DVRefreshIndicator(_list, pull);
    _bodyStack->addWidget(_list);

    auto *empty = new QWidget(body);
    empty->setObjectName(QStringLiteral("card_empty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    // With a stretch of 1 above and 2 below, 300 px of spare height splits into 100 and 200, so
    // the notice sits above the middle.
    emptyColumn->addStretch(1);
    auto *none = new QLabel(S::card_manage_no_date(), empty);
    none->setAlignment(Qt::AlignCenter);
    bindThemePalette(none, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
    emptyColumn->addWidget(none);
    emptyColumn->addSpacing(12);
    auto *guide = new DVTappable(empty);
    guide->setSemantics(QStringLiteral("card_guide_link"), S::card_manage_guide());
    guide->setText(S::card_manage_guide());
    auto *guideLabel = new QLabel(S::card_manage_guide(), guide);
    guideLabel->setAlignment(Qt::AlignCenter);
    // The label covers the tappable area, so it has to let mouse events through or the link would
    // not get the tap.
    guideLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    bindThemePalette(guideLabel, { { QPalette::WindowText, roleColor(ColorRole::Secondary) } });
    (new QVBoxLayout(guide))->addWidget(guideLabel);
    guide->setOnTap([] { _gotoUserGuide(); });
    emptyColumn->addWidget(guide, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    _bodyStack->addWidget(empty);
    column->addWidget(body, 1);

    // Comes after the widgets are built, because rebuild() uses their pointers without checking
    // them.
    initState();
    if (autoLoad) {
        QPointer self = this;
        // A zero delay puts the first load off until the event loop runs, when construction is
        // over. Without autoLoad the placeholder stays until a load is started elsewhere.
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->_presenter->refreshAuto(), "CardManage.refreshAuto");
        });
    }
}

CardManage::~CardManage() = default;

// A submitted card reloads the list. An account change does so just when nobody is signed in any
// more, so signing in does not start a load from here.
EventMap CardManage::initEventBus()
{
    QPointer self = this;
    return {
        { QStringLiteral("card.submit"),
            [self](const QVariant &) {
                if (self)
                    fireAndForget(self->_presenter->refreshAuto(), "CardManage.card.submit");
            } },
        { QStringLiteral("account.change"),
            [self](const QVariant &) {
                if (self && !SessionContext::instance().signedIn())
                    fireAndForget(self->_presenter->refreshAuto(), "CardManage.account.change");
            } },
    };
}

bool CardManage::isEmptyList() const
{
    // Looks at the cards that pass the current type filter, the same ones rebuild() puts in the
    // model.
    return _presenter->shownCards().empty();
}

// Takes in a finished load. Marking the page loaded before rebuild() is what replaces the
// placeholder with the content; a result that is not from the server leaves the refresh button
// running.
void CardManage::onGetList(bool afterServer)
{
    _loaded = true;
    rebuild();
    if (afterServer)
        _refresh->stopRefresh();
    // Sorting makes sense from two cards on, so one card schedules nothing. The member stops
    // repeated loads from queuing several timers in this page, while the stored flag covers later
    // pages.
    if (!_guideScheduled && _presenter->shownCards().size() >= 2
        && !KV::getUserBool(QString::fromLatin1(card_manage_page_detail::kSortGuideKey), false)) {
        _guideScheduled = true;
        QPointer self = this;
        QTimer::singleShot(kSortGuideDelayMs, this, [self] {
            if (self)
                fireAndForget(self->_showSortGuideIfNeeded(), "CardManage.sortGuide");
        });
    }
}

void CardManage::onDelete()
{
    // The presenter's list is read again as a whole, so the chip counts and the empty notice
    // follow the deletion too.
    rebuild();
}

QCoro::Task<> CardManage::_showSortGuideIfNeeded()
{
    const QString key = QString::fromLatin1(card_manage_page_detail::kSortGuideKey);
    // The conditions are tested again because the page may have been hidden, or cards deleted,
    // during the delay. Stopping here leaves the flag unset, so a later page can still give the
    // tip.
    if (!isVisible() || _presenter->shownCards().size() < 2 || KV::getUserBool(key, false))
        co_return;
    // The flag is written before the sheet opens. If the write fails the tip is dropped, as it
    // would otherwise return with each new page.
    const bool saved = KV::saveUserBool(key, true);
    if (!saved || !isVisible())
        co_return;
    SheetV2Options options;
    options.routeName = QStringLiteral("card_sort_guide");
    std::function<QWidget *()> builder
        = [] { return new SimpleTipsSheet(S::card_sort_tip_title(), S::card_sort_tip_msg()); };
    auto sheet = showSheetV2(this, builder, options);
    co_await std::move(sheet);
}

// Safe to call again at any time after construction: before the first load it keeps the
// placeholder in front, whatever the presenter holds.
void CardManage::rebuild()
{
    _stack->setCurrentIndex(_loaded ? 1 : 0);
    _model->setCards(_presenter->shownCards());
    _bodyStack->setCurrentIndex(_presenter->shownCards().empty() ? 1 : 0);
    rebuildTabs();
}

void CardManage::rebuildTabs()
{
    // Chips go later: a tap on one rebuilds the strip from inside its handler.
    while (QLayoutItem *item = _tabsLayout->takeAt(0)) {
        // Taking an item out of the layout hands over the item but does not delete its widget.
        // Hiding the old chip at once keeps it from showing beside the new ones until its deferred
        // deletion; spacers have no widget and just go.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto &counts = _presenter->typeCounts();
    // Missing counts hide the strip, and so do two entries: "all" plus a single type would both
    // list the same cards. "All" plus two types makes three, and the strip appears.
    const bool shown = counts && counts->size() > 2;
    _tabs->setVisible(shown);
    if (!shown)
        return;
    for (const auto &[type, count] : *counts) {
        const QString name = type == -1 ? S::all() : Card::getCardName(type);
        // With no type chosen the value falls back to -1, which marks the "all" chip as current.
        auto *chip = new card_manage_page_detail::TypeChip(
            name + QStringLiteral("(") + QString::number(count) + QStringLiteral(")"),
            _presenter->currentType().value_or(-1) == type, _tabs);
        chip->setSemantics(QStringLiteral("card_type_tab_%1").arg(type), chip->text());
        // A plain copy, since a structured binding cannot be captured by a lambda before C++20.
        const int t = type;
        chip->setOnTap([this, t] {
            // The filter changes first, because rebuild() reads both the cards and the current
            // type back from the presenter.
            _presenter->changeType(t);
            rebuild();
        });
        _tabsLayout->addSpacing(12);
        _tabsLayout->addWidget(chip);
    }
    // Takes up the spare width so the chips stay together at the left.
    _tabsLayout->addStretch(1);
}

void CardManage::onShare(const Card &card, bool full)
{
    copyToClipboard(CardRules::copyText(card, full), S::common_copied());
}

// Each handler keeps its own copy of the card, so a reload that replaces the model's cards while
// the sheet is open does not change what the chosen action works on.
void CardManage::showOptionSheet(const Card &card)
{
    QPointer self = this;
    card_manage_page_detail::showOptions(this, QStringLiteral("card_option_sheet"),
        {
            { S::card_copy_short(), QStringLiteral("card_copy_short"), false,
                [self, card] {
                    if (self)
                        self->onShare(card, false);
                } },
            { S::card_copy_full(), QStringLiteral("card_copy_full"), false,
                [self, card] {
                    if (self)
                        self->onShare(card, true);
                } },
            { S::common_edit(), QStringLiteral("card_edit"), false,
                [self, card] {
                    if (self)
                        self->openEditor(card);
                } },
            { S::common_delete(), QStringLiteral("card_delete"), true,
                [self, card] {
                    if (self)
                        fireAndForget(self->_showDeleteConfirmDialog(card), "CardManage.delete");
                } },
        });
}

// The card is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the caller has moved on.
QCoro::Task<> CardManage::_showDeleteConfirmDialog(Card card)
{
    QPointer self = this;
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    // Confirming starts the deletion as a task of its own, and cancelling starts nothing.
    o.onConfirm = [self, card] {
        if (self)
            fireAndForget(
                [](QPointer<CardManage> page, Card c) -> QCoro::Task<> {
                    // Page and card come in as parameters because those are copied into the
                    // coroutine's frame. Captures would stay in the temporary lambda, which is
                    // destroyed at the end of the statement.
                    if (page)
                        co_await page->_presenter->deleteCard(c);
                }(self, card),
                "CardManage.deleteCard");
    };
    DVDialogV2 *dialog = DVDialogV2::text(S::delete_card_msg(), S::common_tips(), o);
    dialog->setObjectName(QStringLiteral("card_delete_dialog"));
    const QString route = QStringLiteral("card_delete_dialog");
    auto shown = DVDialogV2::show(this, dialog, route);
    co_await std::move(shown);
}

void CardManage::showPageOptions()
{
    QPointer self = this;
    card_manage_page_detail::showOptions(this, QStringLiteral("card_page_options"),
        {
            { S::common_sort(), QStringLiteral("card_sort"), false,
                [self] {
                    if (self)
                        self->openSort();
                } },
            { S::title_guide(), QStringLiteral("card_guide"), false, [] { _gotoUserGuide(); } },
        });
}

void CardManage::openEditor(std::optional<Card> card)
{
    QVariantMap args;
    // The route tells editing from adding by whether this key is present, so it must be left out
    // for a new card.
    if (card)
        args.insert(QStringLiteral("card"), QVariant::fromValue(*card));
    // Measured on the top-level window at the moment of opening; the route picks a dialog or a
    // full page by it.
    args.insert(QStringLiteral("desktop"), Responsive::isDesktop(QSizeF(window()->size())));
    NamedRoutes::push(Routes::kCardSubmit, args, this);
}

void CardManage::openSort()
{
    QVariantMap args;
    // The sort route passes this flag on to the page as well, which adapts its bar when it sits in
    // a dialog.
    args.insert(QStringLiteral("desktop"), Responsive::isDesktop(QSizeF(window()->size())));
    NamedRoutes::push(Routes::kCardSort, args, this);
}

void CardManage::_gotoUserGuide()
{
    // The address is a parameter of the coroutine lambda, so it outlives this call; no page is
    // involved, which is why the method can be static.
    fireAndForget(
        [](QString url) -> QCoro::Task<> { co_await AppGotoActions::open(url); }(CardRules::userGuideUrl()),
        "card guide");
}
