#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class DVButtonV2;
class FeedbackAttachmentArea;
class QLabel;
class QPlainTextEdit;
class DVTappable;

// The bar under a feedback item: a comment or a reply with images. It checks
// the input and hands it on; the detail page sends it and clears the bar.
class FeedbackCommentInput : public QWidget {
    Q_OBJECT
public:
    using Submit
        = std::function<void(QString content, std::optional<QString> parentId, std::vector<Attachment>)>;
    explicit FeedbackCommentInput(Submit submit, QWidget *parent = nullptr);

    void updateReplyToComment(const Comment &c);
    void updateIsSubmitCommentLoading(bool busy);
    void clear();
    void submit();
    const std::optional<Comment> &replyTarget() const { return _replyTo; }
    QPlainTextEdit *field() const { return _field; }
    FeedbackAttachmentArea *attachmentArea() const { return _area; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void dropReplyTarget();
    Submit _submit;
    std::optional<Comment> _replyTo;
    bool _uploading = false;
    std::vector<Attachment> _attachments;
    QWidget *_replyRow = nullptr;
    QLabel *_replyLabel = nullptr;
    QPlainTextEdit *_field = nullptr;
    FeedbackAttachmentArea *_area = nullptr;
    DVButtonV2 *_send = nullptr;
};
