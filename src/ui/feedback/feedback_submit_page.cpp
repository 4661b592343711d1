/*
 * Builds the form for a new feedback item and sends it. The type chips, the text field and the
 * attachment area each keep their part of the state up to date while the user writes; submitTask()
 * reads it all when the button is pressed. It validates, sends the request as a coroutine, and on
 * success passes the created item to FeedbackProviders and leaves the page. The text limit comes
 * from the project config and is applied while typing and again on submission.
 */
#include "ui/feedback/feedback_submit_page.h"

#include "core/async/fire_and_forget.h"
#include "core/feedback/feedback_input_rules.h"
#include "core/feedback/feedback_lists.h"
#include "core/feedback/feedback_local.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "services/fabletrove/fabletrove_client.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/feedback/feedback_attachment_area.h"
#include "ui/feedback/feedback_v2_style.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A type choice: a stadium chip in the type's colour while chosen.
class TypeChip : public DVTappable {
public:
    TypeChip(FeedbackType type, QWidget *parent)
        : DVTappable(parent)
        , _type(type)
    {
        setSemantics(QStringLiteral("feedback_type_") + wireName(type).toLower(),
            S::a11y_feedback_type_option(FeedbackInputRules::typeText(type)));
        setCheckable(true);
    }
    QSize sizeHint() const override
    {
        // Leaves 14 pixels on either side of the text. The font must match the one in
        // paintEvent(), or the label no longer fits its chip.
        const QFontMetrics fm(FeedbackV2Style::font(13, 500));
        return QSize(fm.horizontalAdvance(FeedbackInputRules::typeText(_type)) + 28, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const FeedbackV2Style s = FeedbackV2Style::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1-pixel outline sharp and inside the widget. A chip 32
        // pixels high gives a rectangle of 31, so the radius of 15.5 makes full half circles at
        // the ends.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor c = s.typeColor(_type);
        if (isChecked()) {
            p.setPen(QPen(FeedbackV2Style::withAlpha(c, 0.16), 1));
            p.setBrush(FeedbackV2Style::withAlpha(c, 0.08));
        } else {
            p.setPen(QPen(s.hairline, 1));
            p.setBrush(FeedbackV2Style::withAlpha(s.cardBg, 0.78));
        }
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(isChecked() ? c : s.muted);
        p.setFont(FeedbackV2Style::font(13, 500));
        p.drawText(rect(), Qt::AlignCenter, FeedbackInputRules::typeText(_type));
        if (showsFocusRing())
            paintFocusRing(p, r, { 2, 1.5, r.height() / 2 }, s.accent, s.cardBg);
    }

private:
    FeedbackType _type;
};

// The card around the text and the images.
class SubmitCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const FeedbackV2Style s = FeedbackV2Style::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(s.hairline, 1));
        p.setBrush(s.cardBg);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    }
};

} // namespace

FeedbackSubmitPage::FeedbackSubmitPage(QString initialText, bool inDialog, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("feedback_submit_page"));
    const ProjectConfig &config = ProjectConfigSource::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::guide_submit2();
    bar.withDivider = true;
    if (inDialog)
        bar.closeIcon = QIcon();
    column->addWidget(DVAppBar::build(bar, this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent"));
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(12, 12, 12, 20);
    col->setSpacing(0);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (FeedbackType t : { FeedbackType::advice, FeedbackType::error, FeedbackType::ask, FeedbackType::help,
             FeedbackType::other }) {
        auto *chip = new TypeChip(t, body);
        // The announcement belongs to the tap, not to selectType(), so setting the starting type
        // in the constructor stays silent.
        chip->setOnTap([this, t] {
            selectType(t);
            A11ySemantics::announce(S::a11y_feedback_type_selected(FeedbackInputRules::typeText(t)));
        });
        _chips.append({ t, chip });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    col->addLayout(chips);
    col->addSpacing(24);

    auto *card = new SubmitCard(body);
    card->setObjectName(QStringLiteral("feedback_submit_card"));
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(13, 13, 13, 13);
    cl->setSpacing(0);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(S::guide_submit2(), card);
    title->setFont(FeedbackV2Style::font(12, 700));
    head->addWidget(title);
    head->addStretch(1);
    _counter = new QLabel(card);
    _counter->setObjectName(QStringLiteral("feedback_submit_counter"));
    _counter->setFont(FeedbackV2Style::font(12, 400));
    head->addWidget(_counter);
    cl->addLayout(head);
    cl->addSpacing(12);
    auto *prompt = new QLabel(config.feedbackPrompt.value_or(S::feedback_submit_hint()), card);
    prompt->setWordWrap(true);
    prompt->setFont(FeedbackV2Style::font(13, 400));
    prompt->setObjectName(QStringLiteral("feedback_submit_prompt"));
    cl->addWidget(prompt);
    cl->addSpacing(8);
    _field = new QPlainTextEdit(card);
    _field->setObjectName(QStringLiteral("feedback_submit_field"));
    _field->setAccessibleName(S::a11y_feedback_field_hint());
    _field->setPlaceholderText(S::a11y_feedback_field_hint());
    _field->setTabChangesFocus(true);
    _field->setFont(FeedbackV2Style::font(14, 400));
    // With a line spacing of 20 the field is between 164 and 224 pixels high; longer text scrolls
    // inside it.
    const int line = QFontMetrics(_field->font()).lineSpacing();
    _field->setMinimumHeight(line * 7 + 24);
    _field->setMaximumHeight(line * 10 + 24);
    // Set before textChanged is connected, because the handler uses _error, which does not exist
    // yet. The updateCounter() call at the end of the constructor counts this text.
    if (!initialText.isEmpty())
        _field->setPlainText(initialText);
    const qint64 max = config.feedbackMaxContentLength;
    connect(_field, &QPlainTextEdit::textChanged, this, [this, max] {
        // Input stops at the limit.
        const QString t = _field->toPlainText();
        if (t.size() > max) {
            // Without the blocker, setPlainText() would re-enter this handler. It also puts the
            // cursor at the start, hence the move to the end. With a limit of 500, a paste that
            // brings the text to 520 keeps the first 500 UTF-16 units.
            QSignalBlocker b(_field);
            _field->setPlainText(t.left(int(max)));
            _field->moveCursor(QTextCursor::End);
        }
        _error->hide();
        updateCounter();
    });
    cl->addWidget(_field);
    _error = new QLabel(card);
    _error->setObjectName(QStringLiteral("feedback_submit_error"));
    _error->hide();
    cl->addWidget(_error);
    // With attachments disabled _area stays null, so attachmentArea() returns null and the request
    // goes out without attachments.
    if (config.feedbackAttachmentEnabled) {
        cl->addSpacing(12);
        FeedbackAttachmentArea::Options o;
        o.maxCount = int(config.maxAttachments);
        o.maxBytes = config.maxUploadFileSize;
        // Each report replaces the stored list, so it has to carry the complete set and not just a
        // change.
        o.onAttachments = [this](const std::vector<Attachment> &a) { _attachments = a; };
        o.onUploading = [this](bool u) { _uploading = u; };
        _area = new FeedbackAttachmentArea(o, card);
        cl->addWidget(_area);
    }
    col->addWidget(card);
    col->addSpacing(14);
    _submit = DVBtnV2::primary(S::feedback_submit(), [this] { submit(); });
    _submit->setObjectName(QStringLiteral("feedback_submit_button"));
    col->addWidget(_submit);
    col->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // Needs the chips made above; it checks the one that matches the starting type.
    selectType(FeedbackType::advice);
    updateCounter();
    _field->setFocus();
}

void FeedbackSubmitPage::selectType(FeedbackType t)
{
    _type = t;
    // The chips hold distinct types, so at most one ends up checked.
    for (const auto &[type, chip] : _chips)
        chip->setChecked(type == t);
}

void FeedbackSubmitPage::updateCounter()
{
    // Counts the trimmed text because that is what submitTask() sends: two letters between spaces
    // with a limit of 500 show 2/500.
    _counter->setText(QString::number(_field->toPlainText().trimmed().size()) + QLatin1Char('/')
        + QString::number(ProjectConfigSource::current().feedbackMaxContentLength));
}

void FeedbackSubmitPage::submit()
{
    fireAndForget(submitTask(), "feedback submit");
}

// Three checks can end the task before anything is sent: invalid text, a submission already under
// way, and images still uploading. Invalid text is shown beside the field, a running upload by
// toast, and a repeated press is ignored.
QCoro::Task<> FeedbackSubmitPage::submitTask()
{
    const auto error = FeedbackInputRules::feedbackTextError(
        _field->toPlainText(), ProjectConfigSource::current().feedbackMaxContentLength);
    if (error) {
        _error->setText(*error);
        _error->setStyleSheet(QStringLiteral("color: %1").arg(themeColor(ColorRole::Error).name()));
        _error->show();
        _field->setFocus();
        co_return;
    }
    // No co_await stands between this test and setting the flag below, so a second press cannot
    // slip in and send the item twice.
    if (_submitting)
        co_return;
    if (_uploading) {
        toast(S::feedback_uploading());
        co_return;
    }
    _field->clearFocus();
    _submitting = true;
    _submit->setLoading(true);
    // The page can be closed while the request runs. self is null then, and no member may be
    // touched after the await until it has been tested; the outcome itself lives in the coroutine
    // frame.
    QPointer<FeedbackSubmitPage> self = this;
    // An empty list becomes nullopt, so the call gets no attachment list instead of an empty one.
    const auto attachments = _attachments.empty() ? std::nullopt : std::optional(_attachments);
    // Named before awaiting: GCC 12 destroys temporaries of an awaited
    // expression twice.
    const QString text = _field->toPlainText().trimmed();
    const Json info = FeedbackInputRules::customInfo();
    auto request
        = fableTroveOutcome(FableTroveClient::instance().createFeedback(text, _type, info, attachments));
    auto outcome = co_await std::move(request);
    if (!self)
        co_return;
    std::optional<Feedback> &created = outcome.value;
    const QString &failure = outcome.failure;
    _submitting = false;
    _submit->setLoading(false);
    // A failed request leaves the page open with its text and images, and the button is ready for
    // another try.
    if (!created) {
        toast(failure);
        co_return;
    }
    toast(S::a11y_feedback_submit_success());
    // The list page listens to this shared object and adds the item to its lists. Leaving comes
    // last, and is skipped when no navigator is found.
    FeedbackProviders::instance().setSubmitted(*created);
    if (auto *nav = Navigator::of(this))
        nav->pop();
}

void FeedbackSubmitPage::paintEvent(QPaintEvent *)
{
    const FeedbackV2Style s = FeedbackV2Style::current();
    QPainter p(this);
    p.fillRect(rect(), s.pageBg);
}
