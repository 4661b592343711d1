/*
 * Builds the bar for writing a comment and checks the input before the owner's callback gets it.
 * The send button and Enter both lead to submit(), which uses the field's text, the reply target,
 * and the attachments and upload flag that the attachment area reports through its callbacks.
 * Nothing is cleared on submit: the owner calls clear() once sending has worked, and also switches
 * the button's loading state on and off.
 */
#include "ui/feedback/feedback_comment_input.h"

#include "core/feedback/feedback_input_rules.h"
#include "core/feedback/feedback_local.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/feedback/feedback_attachment_area.h"
#include "ui/feedback/feedback_v2_style.h"
#include "ui/v2/components/button_v2.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

FeedbackCommentInput::FeedbackCommentInput(Submit submit, QWidget *parent)
    : QWidget(parent)
    , _submit(std::move(submit))
{
    setObjectName(QStringLiteral("feedback_comment_input"));
    const ProjectConfig &config = ProjectConfigSource::current();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(0);
    _replyRow = new QWidget(this);
    auto *rr = new QHBoxLayout(_replyRow);
    rr->setContentsMargins(0, 0, 0, 12);
    _replyLabel = new QLabel(_replyRow);
    _replyLabel->setObjectName(QStringLiteral("feedback_reply_to"));
    rr->addWidget(_replyLabel, 1);
    auto *cancel = DVBtnV2::secondaryTonal(S::common_cancel(), [this] { dropReplyTarget(); });
    cancel->setObjectName(QStringLiteral("feedback_reply_cancel"));
    rr->addWidget(cancel);
    _replyRow->hide();
    col->addWidget(_replyRow);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    _field = new QPlainTextEdit(this);
    _field->setObjectName(QStringLiteral("feedback_comment_field"));
    _field->setPlaceholderText(config.commentPrompt.value_or(S::feedback_comment_hint()));
    _field->setAccessibleName(_field->placeholderText());
    // Tab moves on to the next control instead of typing a tab character.
    _field->setTabChangesFocus(true);
    _field->setFont(FeedbackV2Style::font(13, 400));
    _field->setFixedHeight(QFontMetrics(_field->font()).lineSpacing() * 2 + 24);
    _field->installEventFilter(this);
    // Read once, when the bar is built; submit() asks the configuration again for its own check.
    const qint64 max = config.commentMaxContentLength;
    connect(_field, &QPlainTextEdit::textChanged, this, [this, max] {
        const QString t = _field->toPlainText();
        // Cuts text that is too long as it is typed or pasted: with a limit of 500, a paste of 520
        // keeps the first 500. The blocker stops setPlainText() from calling this handler again,
        // and the cursor is moved because setPlainText() puts it at the start.
        if (t.size() > max) {
            QSignalBlocker b(_field);
            _field->setPlainText(t.left(int(max)));
            _field->moveCursor(QTextCursor::End);
        }
    });
    row->addWidget(_field, 1);
    if (config.commentAttachmentEnabled) {
        FeedbackAttachmentArea::Options o;
        o.maxCount = int(config.maxAttachments);
        o.maxBytes = config.maxUploadFileSize;
        o.tileSize = 48;
        o.tileRadius = 12;
        o.addRadius = 12;
        o.stopOnRefusal = true;
        // A copy is kept here because the area does not exist when the configuration turns
        // attachments off.
        o.onAttachments = [this](const std::vector<Attachment> &a) { _attachments = a; };
        o.onUploading = [this](bool u) { _uploading = u; };
        _area = new FeedbackAttachmentArea(o, this);
        // Room for three 48 px tiles and the two gaps of 12 between them, 168 px in all; a fourth
        // tile wraps.
        _area->setFixedWidth(48 * 3 + 24);
        row->addWidget(_area, 0, Qt::AlignTop);
    }
    _send = DVBtnV2::primary(S::feedback_send_comment(), [this] { this->submit(); });
    _send->setObjectName(QStringLiteral("feedback_send_comment"));
    row->addWidget(_send, 0, Qt::AlignTop);
    col->addLayout(row);
}

bool FeedbackCommentInput::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == _field && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Enter sends; Shift+Enter adds a line.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !(k->modifiers() & Qt::ShiftModifier)) {
            submit();
            // Returning true keeps the key from the field, which would otherwise add a line break
            // as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Keeps the whole comment, though submit() passes on just its id. An author without a username is
// shown as a bare "@".
void FeedbackCommentInput::updateReplyToComment(const Comment &c)
{
    _replyTo = c;
    _replyLabel->setText(S::feedback_reply_to() + QStringLiteral("@") + c.author.username.value_or(QString())
        + QLatin1Char(' '));
    _replyRow->show();
    _field->setFocus();
}

void FeedbackCommentInput::dropReplyTarget()
{
    _replyTo.reset();
    _replyRow->hide();
    _field->clearFocus();
}

void FeedbackCommentInput::updateIsSubmitCommentLoading(bool busy)
{
    _send->setLoading(busy);
}

// The area's clear() reports an empty list through onAttachments, so it must not be skipped: the
// tiles and the copy here would drift apart.
void FeedbackCommentInput::clear()
{
    _field->clear();
    dropReplyTarget();
    if (_area)
        _area->clear();
    _attachments.clear();
}

// A failed check shows its message and leaves the input as it is, to be corrected. The check sees
// the text as typed, while the callback gets it trimmed.
void FeedbackCommentInput::submit()
{
    const QString text = _field->toPlainText();
    const auto check = FeedbackInputRules::checkComment(
        text, int(_attachments.size()), _uploading, ProjectConfigSource::current().commentMaxContentLength);
    if (check != FeedbackInputRules::CommentCheck::ok) {
        toast(FeedbackInputRules::commentCheckMessage(check));
        return;
    }
    if (_submit)
        _submit(text.trimmed(), _replyTo ? std::optional<QString>(_replyTo->id) : std::nullopt, _attachments);
}

void FeedbackCommentInput::paintEvent(QPaintEvent *)
{
    const FeedbackV2Style s = FeedbackV2Style::current();
    QPainter p(this);
    p.fillRect(rect(), FeedbackV2Style::withAlpha(s.pageBg, 0.92));
    p.setPen(s.hairline);
    p.drawLine(0, 0, width(), 0);
}
