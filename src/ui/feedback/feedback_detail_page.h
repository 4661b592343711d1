#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class ActivityIndicator;
class FeedbackCommentInput;
class FeedbackRowsView;

// One feedback item in full, its comments as floors paged from the service
// in a chosen order, and the bar to comment or reply.
class FeedbackDetailPage : public QWidget {
    Q_OBJECT
public:
    FeedbackDetailPage(
        std::optional<QString> id, std::optional<Feedback> item, bool inDialog, QWidget *parent = nullptr);

    const std::optional<Feedback> &item() const { return _item; }
    const std::vector<Comment> &comments() const { return _comments; }
    const QString &sort() const { return _sort; }
    bool loadingComments() const { return _loadingComments; }
    bool hasMoreComments() const { return _hasMore; }
    FeedbackRowsView *view() const { return _view; }
    FeedbackCommentInput *input() const { return _input; }
    void setSort(const QString &sort);
    QCoro::Task<> loadComments(bool refresh);
    QSize sizeHint() const override { return { 720, 760 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString itemId() const { return _item ? _item->id : _id.value_or(QString()); }
    QCoro::Task<> loadItem();
    QCoro::Task<> submitComment(
        QString content, std::optional<QString> parentId, std::vector<Attachment> attachments);
    void rebuild();
    void showSortChoice();

    std::optional<QString> _id;
    std::optional<Feedback> _item;
    std::vector<Comment> _comments;
    int _nextPage = 0;
    bool _hasMore = false;
    bool _loadingComments = false;
    bool _submitting = false;
    QString _sort = QStringLiteral("created_asc");
    // A sort chosen while a page loads reloads once that load ends.
    bool _sortChangedWhileLoading = false;
    ActivityIndicator *_spinner = nullptr;
    FeedbackRowsView *_view = nullptr;
    FeedbackCommentInput *_input = nullptr;
};
