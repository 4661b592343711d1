/*
 * Builds the sheet that states the image policy and runs a callback once the user confirms. show
 * wraps the widget in a bottom sheet and hands back a task that ends with the sheet's own. The
 * paragraph measures and paints itself through one layout routine, and a tap on it opens the
 * policy page. Only the confirm button calls onConfirm, after trying to pop the sheet's route.
 */
#include "ui/widget/image/upload_image_tips_sheet.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
// The policy text and its underlined "View details", wrapped; a tap
// anywhere on it opens the policy page.
class PolicyParagraph : public DVTappable {
public:
    explicit PolicyParagraph(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("upload_image_tips_policy"), S::common_see_more());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy sp = sizePolicy();
        // Wrapping makes the height depend on the width, so layouts must ask heightForWidth. The
        // flag lives in the size policy, which is copied, changed and set back.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    // A null painter means measuring only; rounding up keeps the last line from losing a fraction
    // of a pixel.
    int heightForWidth(int w) const override { return int(std::ceil(layoutFor(w, nullptr))); }
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        layoutFor(width(), &p);
    }

private:
    // Lays the paragraph out at width `w`, painting it when given a painter;
    // answers its height.
    double layoutFor(int w, QPainter *p) const
    {
        TextStyle s = currentTheme().text(TextRole::BodyMedium);
        s.color = themeColor(ColorRole::MainText);
        const QString body = S::upload_image_tips() + QLatin1Char(' ');
        const QString link = S::common_see_more();
        QTextLayout layout(body + link, s.font());
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        // The range starts after the body, whose length includes the joining space, so only the
        // link is underlined: with a body of 40 the underline begins at character 40.
        layout.setFormats({ QTextLayout::FormatRange { int(body.size()), int(link.size()), underline } });
        layout.beginLayout();
        double y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A widget not yet sized may pass 0, so the line width is kept at 1 or more.
            line.setLineWidth(std::max(1, w));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (p) {
            p->setPen(s.color);
            layout.draw(p, QPointF(0, 0));
        }
        return y;
    }
};
// Drops the sheet's closing value (a plain function keeps the builder
// lambda out of a coroutine frame).
QCoro::Task<> waitSheet(QCoro::Task<QVariant> sheet)
{
    co_await std::move(sheet);
}
} // namespace

UploadImageTipsSheet::UploadImageTipsSheet(std::function<void()> onConfirm, QWidget *parent)
    : QWidget(parent)
    , _onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("upload_image_tips_sheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(0);
    // No width is given, so it follows from the height of 120 and the picture's ratio.
    auto *picture
        = new NetworkImageWrapper(QStringLiteral("assets/guide/upload_tips.svg"), std::nullopt, 120.0);
    col->addWidget(picture, 0, Qt::AlignHCenter);
    col->addSpacing(20);
    auto *paragraph = new PolicyParagraph(this);
    paragraph->setOnTap([] {
        // This coroutine lambda captures nothing, so its frame does not depend on the closure,
        // which is gone once the tap handler returns.
        auto openPolicy = []() -> QCoro::Task<> { co_await AppGotoActions::open(policyUrl()); };
        fireAndForget(openPolicy(), "图片政策");
    });
    _paragraph = paragraph;
    col->addWidget(paragraph);
    col->addSpacing(20);
    auto *confirm = DVButtonV2::label(
        S::common_i_see(),
        [this] {
            // Popping may destroy this sheet, so the callback is copied out first and no member is
            // touched after the pop.
            std::function<void()> confirmed = _onConfirm;
            // Pops only if the top route holds this sheet; otherwise some other route would be
            // closed.
            if (Navigator *nav = Navigator::of(this))
                if (nav->top() && nav->top()->isAncestorOf(this))
                    nav->pop();
            if (confirmed)
                confirmed();
        },
        DVButtonV2Size::h40, false, 8.0);
    confirm->setObjectName(QStringLiteral("upload_image_tips_confirm"));
    _confirm = confirm;
    col->addWidget(confirm);
}

QString UploadImageTipsSheet::policyUrl()
{
    return QStringLiteral("https://") + DeploySettings::value(QStringLiteral("help_docs_host"))
        + QStringLiteral("/other/image_policy.html");
}

QCoro::Task<> UploadImageTipsSheet::show(QWidget *context, std::function<void()> onConfirm)
{
    SheetV2Options options;
    options.routeName = QStringLiteral("upload_image_tips_sheet");
    // The builder keeps its own copy of onConfirm, since the sheet widget is made when the builder
    // runs, not here.
    std::function<QWidget *()> builder = [onConfirm] {
        DVBottomSheetV2::Options o;
        o.title = S::common_tips();
        o.child = new UploadImageTipsSheet(onConfirm);
        return new DVBottomSheetV2(o);
    };
    return waitSheet(showSheetV2(context, std::move(builder), std::move(options)));
}
