/*
 * Asks how images should go into an export and returns the choice to a waiting coroutine. show()
 * creates a shared answer slot, gives it to the dialog and waits for the dialog to end. A tapped
 * option writes the slot through answer() and closes the route, after which show() reads it. The
 * result is true for embedding, false for links and nullopt for cancelling.
 */
#include "ui/export/export_image_confirm_dialog.h"

#include "core/export/export_image_download.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// One choice of the dialog: its label with hints under it.
class ModeOption : public DVTappable {
public:
    ModeOption(const QString &id, const QString &label, QStringList hints, QWidget *parent)
        : DVTappable(parent)
    {
        // The hints are part of the spoken text: label "A" with hints "B" and "C" becomes "A. B.
        // C".
        setSemantics(id, (QStringList { label } + hints).join(QStringLiteral(". ")));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(2);
        auto *title = themedLabel(label, textStyleOf(TextRole::BodyMedium, std::nullopt, 600),
            textRoleColor(TextRole::BodyMedium), this);
        // The labels cover most of the option, so they let mouse events through; otherwise a press
        // on the text would not land on the option itself.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(title);
        for (const QString &hint : hints) {
            auto *h = themedLabel(
                hint, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::SecondaryTextV2), this);
            h->setWordWrap(true);
            h->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(h);
        }
    }
    // The height follows the layout of title and hints, and the fixed vertical policy holds the
    // option to it.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // The pressed background goes down first so that the base class paints on top of it.
        if (isDown()) {
            QPainter p(this);
            p.fillRect(rect(), currentTheme().color(ColorRole::SubtleBgV2));
        }
        DVTappable::paintEvent(e);
    }
};

// The bordered box around the choices, with lines between them.
class OptionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor line = currentTheme().color(ColorRole::DividerV2);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        // A pen of width 1 is centred on its path, so the frame is moved in by half a pixel to
        // keep the whole stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const auto *box = layout();
        // Starts at the second item, because each line marks the top of an option: three options
        // get two lines. The box needs its layout installed before it is first painted.
        for (int i = 1; i < box->count(); ++i) {
            const int y = box->itemAt(i)->geometry().top();
            p.drawLine(QPointF(0, y), QPointF(width(), y));
        }
    }
};
} // namespace

ExportImageConfirmDialog::ExportImageConfirmDialog(int imageCount, bool many, Answer answer, QWidget *parent)
    : QWidget(parent)
    , _answer(std::move(answer))
{
    setObjectName(QStringLiteral("export_image_confirm_dialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = themedLabel(many ? S::export_many_images_title() : S::export_image_mode(),
        textStyleOf(TextRole::TitleMedium, 17, 700), textRoleColor(TextRole::TitleMedium), this);
    title->setObjectName(QStringLiteral("export_image_dialog_title"));
    column->addWidget(title);
    auto *message
        = themedLabel(many ? S::export_many_images_message(imageCount) : S::export_image_mode_message(),
            textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::SecondaryTextV2), this);
    message->setObjectName(QStringLiteral("export_image_dialog_message"));
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacing(4);

    auto *box = new OptionBox(this);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *cancel = new ModeOption(QStringLiteral("export_image_cancel"), S::export_cancel(), {}, box);
    // The constructor parameter has the same name as the method, so the call needs the explicit
    // this->.
    cancel->setOnTap([this] { this->answer(std::nullopt); });
    auto *links = new ModeOption(QStringLiteral("export_image_links"), S::export_image_mode_link(),
        { S::export_image_mode_link_hint() }, box);
    links->setOnTap([this] { this->answer(false); });
    QStringList embedHints { S::export_image_mode_embed_hint() };
    // The warning about slowness appears only above the limit; a count equal to kSlowImages does
    // not show it.
    if (imageCount > ExportConstants::kSlowImages)
        embedHints << S::export_image_mode_embed_slow_hint();
    auto *embed
        = new ModeOption(QStringLiteral("export_image_embed"), S::export_image_mode_embed(), embedHints, box);
    embed->setOnTap([this] { this->answer(true); });
    rows->addWidget(cancel);
    rows->addWidget(links);
    rows->addWidget(embed);
    column->addWidget(box);
    // Focus given to the dialog goes to the embed option.
    setFocusProxy(embed);
}

// The value must be stored before the route closes, since closing is what lets show() go on and
// read it.
void ExportImageConfirmDialog::answer(std::optional<bool> value)
{
    *_answer = value;
    closeRouteOf(this);
}

QCoro::Task<std::optional<bool>> ExportImageConfirmDialog::show(QWidget *context, int imageCount, bool many)
{
    // The slot is shared so that it outlives the dialog, which may be gone when the coroutine
    // resumes. It starts empty, so a dialog that ends without a tapped option counts as cancelled.
    auto answer = std::make_shared<std::optional<bool>>();
    DVDialogReact::Options o;
    o.content = new ExportImageConfirmDialog(imageCount, many, answer);
    co_await showDialogReact(
        context, new DVDialogReact(std::move(o)), true, QStringLiteral("export_image_dialog"));
    co_return *answer;
}
