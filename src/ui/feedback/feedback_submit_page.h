#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QWidget>
#include <vector>

class DVButtonV2;
class FeedbackAttachmentArea;
class QLabel;
class QPlainTextEdit;
class DVTappable;

// A new feedback item: its type, its text and images uploaded while the
// user writes; on success the user's own list shows it at the top.
class FeedbackSubmitPage : public QWidget {
    Q_OBJECT
public:
    FeedbackSubmitPage(QString initialText, bool inDialog, QWidget *parent = nullptr);

    void selectType(FeedbackType t);
    FeedbackType type() const { return _type; }
    QPlainTextEdit *field() const { return _field; }
    FeedbackAttachmentArea *attachmentArea() const { return _area; }
    bool submitting() const { return _submitting; }
    void submit();
    QSize sizeHint() const override { return { 640, 680 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> submitTask();
    void updateCounter();

    FeedbackType _type = FeedbackType::advice;
    bool _submitting = false;
    bool _uploading = false;
    std::vector<Attachment> _attachments;
    QList<QPair<FeedbackType, DVTappable *>> _chips;
    QPlainTextEdit *_field = nullptr;
    QLabel *_counter = nullptr;
    QLabel *_error = nullptr;
    FeedbackAttachmentArea *_area = nullptr;
    DVButtonV2 *_submit = nullptr;
};
