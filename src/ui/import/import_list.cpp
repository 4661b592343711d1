/*
 * Shows the kept imports as a refreshable list of cards that can be opened or deleted. The page
 * loads packs through its presenter into a flat model and the delegate paints them. The delete
 * button is painted, not a widget, so an event filter finds clicks on it with the same rectangle
 * the delegate draws. Loading and deleting are coroutines that the page may not outlive, so they
 * check a guarded pointer after waiting. The empty hint is not bound to the model: code that
 * changes rows must call updateEmpty() afterwards.
 */
#include "ui/import/import_list.h"

#include "core/async/fire_and_forget.h"
#include "core/imports/import_presenter.h"
#include "core/imports/import_preview_rules.h"
#include "core/imports/import_writes.h"
#include "generated/l10n/s.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/import/import_styles.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/dialogs/confirm_code_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dovane_dialog.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

void ImportPackModel::setPacks(QList<ImportPack> packs)
{
    beginResetModel();
    _packs = std::move(packs);
    endResetModel();
}

// Removes the first pack with this id and announces just that row, so the view need not reset. An
// unknown id, say after a refresh already dropped the pack, changes nothing.
void ImportPackModel::removePack(qint64 id)
{
    for (int i = 0; i < _packs.size(); ++i)
        if (_packs[i].id == id) {
            beginRemoveRows({}, i, i);
            _packs.removeAt(i);
            endRemoveRows();
            return;
        }
}

int ImportPackModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so only the invalid root index has rows.
    return parent.isValid() ? 0 : int(_packs.size());
}

QVariant ImportPackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _packs.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const ImportPackLines l = ImportPackLines::of(_packs[index.row()]);
        // simplified() collapses the double space a missing file name leaves: "A", none and "B"
        // give "A B".
        return QStringList { l.name, l.file.value_or(QString()), l.meta }.join(QLatin1Char(' ')).simplified();
    }
    return {};
}

// The gap between cards is part of the row's height, except for the last row. Code that works on a
// row's rect must cut it to kPackRowHeight to get the card.
QSize ImportPackItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool last = index.row() + 1 == index.model()->rowCount();
    return { option.rect.width(), ImportStyles::kPackRowHeight + (last ? 0 : ImportStyles::kPackRowGap) };
}

// Measures from the card, so the gap below does not shift the button. 14 is the chevron's width
// and 8 the space beside it. paint() places the chevron with the same numbers and eventFilter()
// tests clicks against this rect, so they must change together.
QRect ImportPackItemDelegate::deleteRect(const QRect &rect)
{
    const QRect card(rect.left(), rect.top(), rect.width(), ImportStyles::kPackRowHeight);
    const int right = card.right() - ImportStyles::kRowPadding - 14 - 8;
    return QRect(right - ImportStyles::kDeleteButtonWidth,
        card.center().y() - ImportStyles::kDeleteButtonHeight / 2, ImportStyles::kDeleteButtonWidth,
        ImportStyles::kDeleteButtonHeight);
}

void ImportPackItemDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Needs the view to hold an ImportPackModel directly; with a proxy model in between this cast
    // would be invalid.
    const auto *m = static_cast<const ImportPackModel *>(index.model());
    const ImportPackLines lines = ImportPackLines::of(m->packs().at(index.row()));
    const AppTheme &theme = currentTheme();
    const QRect card(
        option.rect.left(), option.rect.top(), option.rect.width(), ImportStyles::kPackRowHeight);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(theme.color(ColorRole::Card));
    p->drawRoundedRect(QRectF(card), ImportStyles::kCardRadius, ImportStyles::kCardRadius);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(theme.color(ColorRole::Secondary), 1));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), ImportStyles::kCardRadius,
            ImportStyles::kCardRadius);
    }
    const QRect del = deleteRect(option.rect);
    const QRectF arrow(card.right() - ImportStyles::kRowPadding - 14, card.center().y() - 7, 14, 14);
    paintChevron(*p, arrow, ChevronStyle { 14, theme.color(ColorRole::Disabled), true });
    p->setPen(QPen(theme.color(ColorRole::Error), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(del).adjusted(0.5, 0.5, -0.5, -0.5), del.height() / 2.0, del.height() / 2.0);
    const TextStyle small = theme.text(TextRole::BodySmall);
    p->setFont(small.font());
    p->setPen(theme.color(ColorRole::Error));
    p->drawText(del, Qt::AlignCenter, S::common_delete());

    const int left = card.left() + ImportStyles::kRowPadding;
    const int width = del.left() - 8 - left;
    QList<std::pair<QString, std::pair<TextStyle, QColor>>> shown;
    shown.append({ lines.name, { theme.text(TextRole::BodyMedium), theme.color(ColorRole::MainText) } });
    if (lines.file)
        shown.append({ *lines.file, { small, theme.color(ColorRole::SubtitleText) } });
    shown.append({ lines.meta, { small, theme.color(ColorRole::CaptionText) } });
    // Sums the line heights plus 2 px each, to centre the block with or without a file line.
    // Heights of 20, 16 and 16 give 58, so the first line starts 29 px above the card's centre.
    int total = 0;
    for (const auto &s : shown)
        total += int(QFontMetricsF(s.second.first.font()).height()) + 2;
    int y = card.center().y() - total / 2;
    for (const auto &s : shown) {
        const QFontMetricsF fm(s.second.first.font());
        p->setFont(s.second.first.font());
        p->setPen(s.second.second);
        const int h = int(fm.height());
        p->drawText(QRect(left, y, width, h), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(s.first, Qt::ElideRight, width));
        y += h + 2;
    }
    p->restore();
}

ImportList::ImportList(QWidget *parent)
    : QWidget(parent)
    , _presenter(new ImportPresenter(this))
    , _model(new ImportPackModel(this))
{
    setObjectName(QStringLiteral("import_list_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("import_pack_list"));
    DVAppBarOptions bar;
    bar.title = S::import_record_title();
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    column->addWidget(DVAppBar::build(bar, this));

    auto *body = new QWidget(this);
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(
        ImportStyles::kPackListPadding.left(), 0, ImportStyles::kPackListPadding.right(), 0);
    auto *stack = new QStackedLayout();
    outer->addLayout(stack);
    // Keeps both widgets shown, so updateEmpty() can toggle the hint alone. The hint ignores the
    // mouse, which leaves clicks and drags to the list.
    stack->setStackingMode(QStackedLayout::StackAll);
    _list->setModel(_model);
    _list->setItemDelegate(new ImportPackItemDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    // A scroll area gets mouse events at its viewport and key events at the view itself, hence two
    // filters.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    EmptyListHintOptions hint;
    hint.title = S::import_pack_empty();
    hint.hint = S::import_pack_empty_msg();
    hint.isV2 = true;
    _empty = new EmptyListHintWidget(hint, body);
    _empty->setObjectName(QStringLiteral("import_pack_empty"));
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(_empty);
    stack->addWidget(_list);
    column->addWidget(body, 1);

    DVRefreshIndicatorOptions pull;
    QPointer<ImportList> self = this;
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->onRefresh();
    };
    _pull = new DVRefreshIndicator(_list, std::move(pull));
    connect(_list, &QListView::activated, this, &ImportList::openPack);
    updateEmpty();
    // After the first frame, as if the user had pulled.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->_pull->startRefresh(), "ImportList.firstRefresh");
    });
}

ImportList::~ImportList() = default;

void ImportList::updateEmpty()
{
    _empty->setVisible(_model->rowCount() == 0);
}

// Only the newest call may change the page. If calls 1 and 2 overlap, answer 1 finds _request at 2
// and returns, leaving _refreshing set for call 2. A failed load keeps the old rows.
QCoro::Task<> ImportList::onRefresh()
{
    QPointer self = this;
    const quint64 request = ++_request;
    _refreshing = true;
    const Result<QList<ImportPack>> packs = co_await _presenter->packs();
    if (!self || request != _request)
        co_return;
    _refreshing = false;
    if (packs)
        _model->setPacks(packs.value());
    updateEmpty();
}

void ImportList::openPack(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    NamedRoutes::push(Routes::kBillListByImportPack,
        { { QStringLiteral("packId"), _model->packs().at(index.row()).id } }, this);
}

// Tests the delete button before the row, as the button lies inside it. Returning true keeps the
// view from handling the event as well. A click in the gap under a card counts for that card's
// row, because the gap belongs to its rect.
bool ImportList::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == _list->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        const QModelIndex index = _list->indexAt(me->position().toPoint());
        if (index.isValid()
            && ImportPackItemDelegate::deleteRect(_list->visualRect(index))
                   .contains(me->position().toPoint())) {
            askDelete(_model->packs().at(index.row()));
            return true;
        }
        if (index.isValid() && me->button() == Qt::LeftButton) {
            openPack(index);
            return true;
        }
    }
    if (watched == _list && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const QModelIndex index = _list->currentIndex();
        if (index.isValid() && (ke->key() == Qt::Key_Delete || ke->key() == Qt::Key_Backspace)) {
            askDelete(_model->packs().at(index.row()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Chains two confirmations and then onDelete(). The callbacks hold a copy of the pack, since the
// reference may point into the model, whose list a refresh can replace meanwhile.
void ImportList::askDelete(const ImportPack &pack)
{
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.cancelText = S::common_cancel();
    o.confirmText = S::import_pack_delete_confirm();
    o.isDanger = true;
    QPointer<ImportList> self = this;
    o.onConfirm = [self, pack] {
        if (!self)
            return;
        showConfirmCodeDialogV2(self, [self, pack] {
            if (self)
                fireAndForget(self->onDelete(pack), "ImportList.delete");
        });
    };
    auto *dialog = DVDialogV2::text(S::import_pack_delete_msg(), S::common_delete(), o);
    // Values go in as parameters because those are copied into the coroutine's frame; captures
    // would die with the temporary lambda.
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, QStringLiteral("import_pack_delete"));
        }(this, dialog),
        "ImportList.askDelete");
}

// Removes the row only after the deletion succeeded, so a failure leaves the list as it was.
QCoro::Task<> ImportList::onDelete(ImportPack pack)
{
    QPointer self = this;
    QPointer<Navigator> nav = Navigator::of(this);
    QPointer<Route> loading = showLoadingDialog(this, {}, false);
    const Done done = co_await ImportWrites::deletePack(pack.id);
    // Comes before the page check, so the loading dialog also goes away when the deletion failed
    // or this page is gone. That is why the navigator is looked up before the wait.
    if (loading && nav)
        nav->removeRoute(loading);
    if (!self || !done)
        co_return;
    _model->removePack(pack.id);
    updateEmpty();
}

// Fills the background that shows through the transparent list.
void ImportList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::Background));
}
