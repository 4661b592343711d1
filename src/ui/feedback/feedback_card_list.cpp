/*
 * Shows feedback rows in a list: the model holds them, the delegate measures and paints them, and
 * the view turns clicks and keys into callbacks. Cards and comments are drawn from a
 * FeedbackItemLayout cached by row and width, and sizeHint(), paint() and handleClick() share it,
 * so a click is tested against what was drawn. The key says nothing about content, so the cache
 * must be cleared when rows or images change. The view's setRows() does that; calling the model's
 * own setRows() does not.
 */
#include "ui/feedback/feedback_card_list.h"

#include "core/image/network_image_cache.h"
#include "ui/feedback/feedback_v2_style.h"
#include "ui/theme/theme_state.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

QVariant FeedbackRowsModel::data(const QModelIndex &index, int role) const
{
    const FeedbackRow *r = rowAt(index.row());
    if (!r)
        return {};
    // The delegate paints without asking for these roles; they give a row's text to other readers
    // of the model, such as screen readers.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (r->kind) {
        case FeedbackRow::Kind::card:
            return r->feedback.content;
        case FeedbackRow::Kind::comment:
            return r->comment.content;
        default:
            return r->text;
        }
    }
    return {};
}

void FeedbackRowsModel::setRows(std::vector<FeedbackRow> rows)
{
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

FeedbackRowsDelegate::FeedbackRowsDelegate(FeedbackRowsModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , _model(model)
{
}

// Returns null for rows that are not a card or a comment. The pointer leads into the hash, so it
// holds only until the next insert or clear(): use it at once and don't store it.
const FeedbackItemLayout *FeedbackRowsDelegate::layoutFor(int row, int width) const
{
    const FeedbackRow *r = _model->rowAt(row);
    if (!r || (r->kind != FeedbackRow::Kind::card && r->kind != FeedbackRow::Kind::comment))
        return nullptr;
    // Row in the upper 32 bits, width in the lower. The casts to quint32 stop a negative width
    // from spilling its sign bits into the row's half.
    const quint64 key = (quint64(quint32(row)) << 32) | quint32(width);
    auto it = _layouts.find(key);
    if (it == _layouts.end()) {
        // A card is laid out between its side margins, so a 360 px row with margins of 12 leaves
        // it 336 px. A comment gets the full width.
        if (r->kind == FeedbackRow::Kind::card)
            it = _layouts.insert(
                key, FeedbackItemLayout::forFeedback(r->feedback, width - 2 * sideMargin, maxLines));
        else
            it = _layouts.insert(key, FeedbackItemLayout::forComment(r->comment, feedbackAuthorId, width));
    }
    return &*it;
}

QSize FeedbackRowsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // An option without a width would give a useless layout, so 360 stands in.
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    const FeedbackRow *r = _model->rowAt(index.row());
    if (!r)
        return {};
    if (const auto *l = layoutFor(index.row(), width))
        return QSize(width, l->height() + (r->kind == FeedbackRow::Kind::card ? gap : 0));
    if (r->kind == FeedbackRow::Kind::custom)
        return QSize(width, r->customHeight);
    return QSize(width, r->kind == FeedbackRow::Kind::spinner ? 56 : 44);
}

void FeedbackRowsDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FeedbackRow *r = _model->rowAt(index.row());
    if (!r)
        return;
    if (const auto *l = layoutFor(index.row(), option.rect.width())) {
        const int x = r->kind == FeedbackRow::Kind::card ? sideMargin : 0;
        l->paint(*p, option.rect.topLeft() + QPoint(x, 0));
        if (option.state & QStyle::State_HasFocus) {
            p->save();
            p->setPen(QPen(themeColor(ColorRole::Secondary), 2));
            p->setBrush(Qt::NoBrush);
            // For a card the frame leaves out the side margins and the gap that sizeHint() added
            // below. The further inset of 1 px keeps the 2 px pen inside the row.
            p->drawRoundedRect(QRectF(option.rect.adjusted(x, 0, -x, -gap)).adjusted(1, 1, -1, -1), 12, 12);
            p->restore();
        }
        return;
    }
    if (r->kind == FeedbackRow::Kind::custom) {
        if (paintCustom)
            paintCustom(*p, option.rect, *r);
        return;
    }
    p->save();
    p->setPen(FeedbackV2Style::current().muted);
    p->setFont(FeedbackV2Style::font(12, 400));
    p->drawText(
        option.rect, Qt::AlignCenter, r->kind == FeedbackRow::Kind::spinner ? QStringLiteral("…") : r->text);
    p->restore();
}

FeedbackRowsView::FeedbackRowsView(QWidget *parent)
    : RowClickListView(parent)
    , _model(new FeedbackRowsModel(this))
    , _delegate(new FeedbackRowsDelegate(_model, this))
{
    setModel(_model);
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent"));
    onClick = [this](int row, QPoint inRow) { handleClick(row, inRow); };
    // Runs for each scroll step in the last 200 px: with a maximum of 1000, from 801 on. A handler
    // must therefore cope with repeated calls.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (onNearEnd && verticalScrollBar()->maximum() - v < 200)
            onNearEnd();
    });
    connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &url) {
        // The image is noted before the cache is cleared, so the layouts that doItemsLayout()
        // causes to be built come after the note.
        FeedbackItemLayout::noteImageReady(url);
        _delegate->clear();
        doItemsLayout();
        viewport()->update();
    });
}

void FeedbackRowsView::setRows(std::vector<FeedbackRow> rows)
{
    // Cleared before the model resets; otherwise new rows could pick up old layouts stored under
    // the same row and width.
    _delegate->clear();
    _model->setRows(std::move(rows));
    // A list too short to scroll sends no valueChanged, so it has to ask for more here. The queued
    // call lets the view lay out the new rows first, and tests again because they may now fill it.
    if (onNearEnd && verticalScrollBar()->maximum() == 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (onNearEnd && verticalScrollBar()->maximum() == 0)
                    onNearEnd();
            },
            Qt::QueuedConnection);
}

// Heights depend on the width, so layouts for the old width are dropped and the rows measured
// anew.
void FeedbackRowsView::resizeEvent(QResizeEvent *e)
{
    _delegate->clear();
    RowClickListView::resizeEvent(e);
    doItemsLayout();
}

void FeedbackRowsView::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        && currentIndex().isValid() && onRowTap) {
        onRowTap(currentIndex().row());
        return;
    }
    RowClickListView::keyPressEvent(e);
}

void FeedbackRowsView::handleClick(int row, QPoint inRow)
{
    const FeedbackRow *r = _model->rowAt(row);
    if (!r)
        return;
    // The same width as in paint(), so the cached layout is the one on screen. A click at x 20 in
    // a card with a margin of 12 is x 8 in its layout.
    const int width = visualRect(_model->index(row)).width();
    if (const auto *l = _delegate->layoutFor(row, width)) {
        const QPoint local
            = inRow - QPoint(r->kind == FeedbackRow::Kind::card ? _delegate->sideMargin : 0, 0);
        const FeedbackHit hit = l->hitAt(local);
        // A hit on a link, media or reference ends here even without a callback for it; it does
        // not turn into a tap on the row.
        switch (hit.kind) {
        case FeedbackHit::Kind::link:
            if (onLinkTap)
                onLinkTap(row, l->links()[size_t(hit.index)]);
            return;
        case FeedbackHit::Kind::media:
            if (onMediaTap)
                onMediaTap(row, hit.index);
            return;
        case FeedbackHit::Kind::reference:
            if (!hit.referenceId.isEmpty() && onReferenceTap)
                onReferenceTap(hit.referenceId);
            return;
        case FeedbackHit::Kind::none:
            break;
        }
    }
    if (onRowTap)
        onRowTap(row);
}
