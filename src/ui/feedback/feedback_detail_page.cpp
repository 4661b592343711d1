/*
 * Shows one feedback item with its comments and a bar for adding more. The constructor starts
 * loading the item and the comments side by side, and rebuild() turns _item, _comments and the
 * paging flags into rows, so it has to follow a change to them. The list stays hidden until _item
 * is set, even if the comments come first. _loadingComments and _submitting let one request of
 * their kind run at a time. After a co_await the page may be gone, so the QPointer is tested
 * before members are used.
 */
#include "ui/feedback/feedback_detail_page.h"

#include "core/async/fire_and_forget.h"
#include "core/feedback/comment_floors.h"
#include "core/feedback/feedback_lists.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "services/fabletrove/fabletrove_client.h"
#include "ui/feedback/feedback_card_list.h"
#include "ui/feedback/feedback_comment_input.h"
#include "ui/feedback/feedback_taps.h"
#include "ui/feedback/feedback_v2_style.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// paintCustom takes 16 px off the top and 4 off the bottom, which leaves 32 for the 24 px sort
// pill.
constexpr int kTitleRowHeight = 52;

QString sortLabel(const QString &sort)
{
    // Any value other than created_asc gets the descending label.
    return sort == QLatin1String("created_asc") ? S::comment_sort_asc() : S::comment_sort_desc();
}
} // namespace

// With an item given, the page shows it at once and loadItem() returns without a request; with
// just an id, the item is fetched.
FeedbackDetailPage::FeedbackDetailPage(
    std::optional<QString> id, std::optional<Feedback> item, bool inDialog, QWidget *parent)
    : QWidget(parent)
    , _id(std::move(id))
    , _item(std::move(item))
{
    setObjectName(QStringLiteral("feedback_detail_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::feedback_detail_title();
    bar.withDivider = true;
    if (inDialog)
        bar.closeIcon = QIcon();
    SimpleBarActionOptions copy;
    copy.title = S::a11y_feedback_copy_id();
    copy.tooltips = S::a11y_feedback_copy_id();
    copy.semanticsIdentifier = QStringLiteral("feedback_copy_id");
    bar.actions << new DVAppBarAction(
        [this] {
            // Until the item has loaded there is no id to copy, and the button does nothing.
            if (_item)
                copyToClipboard(_item->id, S::feedback_id_copy());
        },
        copy);
    _view = new FeedbackRowsView(this);
    _view->setObjectName(QStringLiteral("feedback_detail_list"));
    // The row under the card is the title row, which has its own space at the top.
    _view->rowsDelegate()->gap = 0;
    bar.tapScrollToTop = true;
    bar.scrollArea = _view;
    column->addWidget(DVAppBar::build(bar, this));
    _spinner = new ActivityIndicator(10, {}, this);
    column->addWidget(_spinner, 1, Qt::AlignCenter);
    column->addWidget(_view, 1);
    _input = new FeedbackCommentInput(
        [this](QString content, std::optional<QString> parent, std::vector<Attachment> attachments) {
            fireAndForget(submitComment(content, parent, attachments), "feedback comment");
        },
        this);
    column->addWidget(_input);

    _view->rowsDelegate()->paintCustom = [this](QPainter &p, const QRect &r, const FeedbackRow &) {
        const FeedbackV2Style s = FeedbackV2Style::current();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRect inner = r.adjusted(12, 16, -12, -4);
        p.setFont(FeedbackV2Style::font(15, 700));
        p.setPen(s.text);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, S::feedback_comment_list());
        const QString label = sortLabel(_sort);
        const QFontMetrics fm(s.timeFont());
        // The 34 px beside the label hold 8 on the left and 22 on the right for the arrow, with 4
        // to spare: a label of 60 px makes a pill of 94. The arrow is centred 14 px from the right
        // edge.
        const QRect pill(inner.right() - fm.horizontalAdvance(label) - 34, inner.center().y() - 12,
            fm.horizontalAdvance(label) + 34, 24);
        p.setPen(QPen(s.hairline, 1));
        p.setBrush(s.fieldBg);
        p.drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setFont(s.timeFont());
        p.setPen(s.text);
        p.drawText(pill.adjusted(8, 0, -22, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        p.setPen(QPen(s.muted, 1.5));
        const QPoint c(pill.right() - 14, pill.center().y());
        p.drawLine(c + QPoint(-4, -2), c + QPoint(0, 2));
        p.drawLine(c + QPoint(0, 2), c + QPoint(4, -2));
        p.restore();
    };
    // The whole title row opens the sort choice, not just the pill. A tap on the card itself does
    // nothing.
    _view->onRowTap = [this](int row) {
        const FeedbackRow *r = _view->rowsModel()->rowAt(row);
        if (!r)
            return;
        if (r->kind == FeedbackRow::Kind::custom)
            showSortChoice();
        else if (r->kind == FeedbackRow::Kind::comment)
            _input->updateReplyToComment(r->comment);
    };
    _view->onLinkTap = [this](int, const LinkMatch &m) { FeedbackTaps::openLinkOptions(this, m); };
    _view->onMediaTap = [this](int row, int media) {
        const FeedbackRow *r = _view->rowsModel()->rowAt(row);
        if (!r)
            return;
        // A row fills either feedback or comment, so the kind decides which attachments count. The
        // index is used with the media picked out by categorize(), not with the raw attachment
        // list.
        const auto &att
            = r->kind == FeedbackRow::Kind::card ? r->feedback.attachments : r->comment.attachments;
        FeedbackTaps::openMedia(
            this, AttachmentRules::categorize(att.value_or(std::vector<Attachment>())).media, media);
    };
    _view->onReferenceTap = [this](const QString &id) { FeedbackTaps::openFeedback(this, id); };
    _view->onNearEnd = [this] {
        // The view repeats this call while scrolling near the end, so a running load must hold it
        // back.
        if (_hasMore && !_loadingComments)
            fireAndForget(loadComments(false), "feedback comments");
    };
    // Sets up the visibility before the loads start, so that the spinner shows while the item is
    // awaited.
    rebuild();
    fireAndForget(loadItem(), "feedback item");
    fireAndForget(loadComments(true), "feedback comments");
}

QCoro::Task<> FeedbackDetailPage::loadItem()
{
    if (_item || !_id)
        co_return;
    QPointer<FeedbackDetailPage> self = this;
    // Named before awaiting: GCC 12 destroys temporaries of an awaited
    // expression twice.
    const QString id = *_id;
    auto request = fableTroveOutcome(FableTroveClient::instance().getFeedback(id));
    auto outcome = co_await std::move(request);
    if (!self)
        co_return;
    if (!outcome.value) {
        toast(S::feedback_detail_load_failed(outcome.failure));
        co_return;
    }
    _item = std::move(*outcome.value);
    // Comments that arrived before the item become visible with this call.
    rebuild();
}

// With refresh set, starts over at page 0 with an empty list; otherwise appends the next page.
QCoro::Task<> FeedbackDetailPage::loadComments(bool refresh)
{
    const QString id = itemId();
    if (id.isEmpty() || _loadingComments)
        co_return;
    // Set before the first suspension, so a second call made meanwhile turns back at the check
    // above.
    _loadingComments = true;
    if (refresh) {
        _nextPage = 0;
        _comments.clear();
    }
    rebuild();
    QPointer<FeedbackDetailPage> self = this;
    // A copy, because setSort() may change _sort while the request runs.
    const QString sort = _sort;
    auto request = fableTroveOutcome(FableTroveClient::instance().getCommentsFloor(id, _nextPage, sort));
    auto outcome = co_await std::move(request);
    if (!self)
        co_return;
    if (outcome.value) {
        for (Comment &c : CommentFloors::flatten(*outcome.value))
            _comments.push_back(std::move(c));
        _hasMore = !outcome.value->last;
        // Moves on after a success alone, so a load that follows a failure asks for the same page
        // again.
        _nextPage += 1;
    } else {
        toast(S::feedback_comments_load_failed(outcome.failure));
    }
    // Cleared before rebuild(), which would add a spinner row otherwise, and before the reload
    // below, which would return at its own guard.
    _loadingComments = false;
    rebuild();
    if (_sortChangedWhileLoading) {
        _sortChangedWhileLoading = false;
        fireAndForget(loadComments(true), "feedback comments");
    }
}

void FeedbackDetailPage::setSort(const QString &sort)
{
    if (sort == _sort)
        return;
    // Changed at once, even during a load, so the title row shows the new choice while the old
    // page is still on its way.
    _sort = sort;
    if (_loadingComments) {
        // The page arriving is in the old order: load again once it is in.
        _sortChangedWhileLoading = true;
        rebuild();
        return;
    }
    fireAndForget(loadComments(true), "feedback comments");
}

void FeedbackDetailPage::showSortChoice()
{
    QList<DVSimpleDialogOption *> options;
    for (const QString &s : { QStringLiteral("created_asc"), QStringLiteral("created_desc") }) {
        const QString mark = s == _sort ? QStringLiteral("  ✓") : QString();
        // The callback holds s by value, since the loop's list is gone by the time an option is
        // tapped.
        auto *o = new DVSimpleDialogOption(
            sortLabel(s) + mark,
            [this, s] {
                // The dialog is closed before the new order is applied.
                if (auto *nav = Navigator::of(this))
                    nav->pop();
                setSort(s);
            },
            true);
        o->setObjectName(QStringLiteral("comment_sort_") + s);
        options << o;
    }
    fireAndForget(showSimpleOptionDialog(this, S::feedback_comment_list(), options), "comment sort");
}

// The parameters are taken by value so that the coroutine owns them across the wait; references
// could outlive the callback that passed them. An empty parentId means a comment that answers no
// other.
QCoro::Task<> FeedbackDetailPage::submitComment(
    QString content, std::optional<QString> parentId, std::vector<Attachment> attachments)
{
    const QString id = itemId();
    if (id.isEmpty() || !_item || _submitting)
        co_return;
    _submitting = true;
    _input->updateIsSubmitCommentLoading(true);
    QPointer<FeedbackDetailPage> self = this;
    auto request
        = fableTroveOutcome(FableTroveClient::instance().createComment(id, content, attachments, parentId));
    auto outcome = co_await std::move(request);
    if (!self)
        co_return;
    const std::optional<Comment> &created = outcome.value;
    const QString &failure = outcome.failure;
    if (created) {
        // The count is raised locally, from 7 to 8 for instance, without fetching the item again.
        // This comes before setRefreshed(), which is to pass on the new count.
        _item = _item->copyWith(_item->commentCount + 1);
        // The new comment is placed according to the current order, so the list needs no reload.
        CommentFloors::insertNew(_comments, *created, parentId, _sort);
        // Runs on success alone: after a failure the text and images stay in the bar for another
        // try.
        _input->clear();
        FeedbackProviders::instance().setRefreshed(*_item);
        rebuild();
    } else {
        toast(failure);
    }
    _submitting = false;
    _input->updateIsSubmitCommentLoading(false);
}

void FeedbackDetailPage::rebuild()
{
    _spinner->setVisible(!_item);
    _view->setVisible(bool(_item));
    _input->setVisible(_item && _item->allowComment);
    if (!_item)
        return;
    // Comment layouts are built with this id, so it is set before the rows are handed to the view,
    // which drops its cached layouts then.
    _view->rowsDelegate()->feedbackAuthorId = _item->author.id;
    std::vector<FeedbackRow> rows;
    rows.push_back({ FeedbackRow::Kind::card, *_item, {}, {}, 0 });
    // The title row exists only when there are comments: it is then row 1, and the comments start
    // at row 2. Three comments with no more to come make six rows: card, title, three comments and
    // a footer.
    if (!_comments.empty())
        rows.push_back({ FeedbackRow::Kind::custom, {}, {}, QStringLiteral("sort"), kTitleRowHeight });
    for (const Comment &c : _comments)
        rows.push_back({ FeedbackRow::Kind::comment, {}, c, {}, 0 });
    // The last row tells the state: a spinner while loading, a footer when the list is empty or at
    // its end. With more pages waiting and no load running, there is no such row.
    if (_comments.empty())
        rows.push_back({ _loadingComments ? FeedbackRow::Kind::spinner : FeedbackRow::Kind::footer, {}, {},
            S::feedback_list_empty_comments(), 0 });
    else if (_loadingComments)
        rows.push_back({ FeedbackRow::Kind::spinner, {}, {}, {}, 0 });
    else if (!_hasMore)
        rows.push_back({ FeedbackRow::Kind::footer, {}, {},
            QStringLiteral("--- ") + S::feedback_list_no_more_comments() + QStringLiteral(" ---"), 0 });
    _view->setRows(std::move(rows));
}

void FeedbackDetailPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Canvas));
}
