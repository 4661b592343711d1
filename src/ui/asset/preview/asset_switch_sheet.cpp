/*
 * Builds a text line with a switch on it, wraps it in a bottom sheet, and separately asks for
 * confirmation in a dialog. The line hands both of its callbacks the same closer, so the caller
 * decides when the sheet goes away. Sheet and dialog are both started as detached coroutines that
 * hold the calling widget weakly and show nothing if it is gone.
 */
#include "ui/asset/preview/asset_switch_sheet.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/components/switch_v2.h"
#include "ui/v2/styles/colors_v2.h"

#include <QPainter>
#include <QPointer>

namespace {
constexpr int kLineHeight = 56;
constexpr int kPadding = 16;

class SwitchLine : public DVTappable {
public:
    SwitchLine(QString text, QWidget *parent)
        : DVTappable(parent)
        , _text(std::move(text))
    {
        setFixedHeight(kLineHeight);
    }
    DVSwitchV2 *toggle = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Null until the builder assigns it after construction, so an earlier resize has nothing
        // to place.
        if (toggle)
            toggle->move(width() - kPadding - toggle->width(), (height() - toggle->height()) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        const TextStyle style { 15, 400, primaryTextColorV2(theme) };
        p.setFont(style.font());
        p.setPen(style.color);
        // Keeps the text one padding clear of the switch: for a switch 40 wide, the text ends 72
        // from the right edge and the switch starts at 56.
        const int right = toggle ? toggle->width() + 2 * kPadding : kPadding;
        p.drawText(QRect(kPadding, 0, width() - kPadding - right, height()),
            int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, _text);
    }

private:
    QString _text;
};
} // namespace

QWidget *buildAssetSwitchSheet(AssetSwitchSheetOptions o)
{
    auto *line = new SwitchLine(o.line, nullptr);
    line->setSemantics(o.identifier, o.line);
    // Callbacks copy the closer and may keep it longer than the line lives; the weak pointer turns
    // a late call into a no-op.
    QPointer<QWidget> held = line;
    auto close = [held] {
        if (held)
            closeRouteOf(held);
    };
    line->toggle = new DVSwitchV2(
        o.value,
        [onSwitch = o.onSwitch, close](bool on) {
            if (onSwitch)
                onSwitch(on, close);
        },
        line, o.identifier + QStringLiteral("_switch"));
    line->toggle->resize(line->toggle->sizeHint());
    line->setOnTap([onLineTap = o.onLineTap, close] {
        if (onLineTap)
            onLineTap(close);
    });
    return line;
}

void openAssetSwitchSheet(QWidget *context, AssetSwitchSheetOptions o)
{
    // Title and route are copied out first, because the next statement moves the options into the
    // builder.
    const QString title = o.title;
    const QString route = o.routeName;
    auto builder = [o = std::move(o), title]() -> QWidget * {
        DVBottomSheetV2::Options frame;
        frame.title = title;
        frame.child = buildAssetSwitchSheet(o);
        frame.heightFactor = 0.5;
        return new DVBottomSheetV2(std::move(frame));
    };
    SheetV2Options options;
    options.routeName = route;
    // Pointer, builder and options go in as parameters, not captures: the coroutine frame keeps
    // its parameters, while the temporary lambda dies with this statement.
    fireAndForget(
        [](QPointer<QWidget> from, std::function<QWidget *()> b, SheetV2Options opts) -> QCoro::Task<> {
            if (from)
                co_await showSheetV2(from, std::move(b), std::move(opts));
        }(context, std::move(builder), std::move(options)),
        "asset switch sheet");
}

void confirmAssetCardHide(
    QWidget *card, const QString &message, const QString &dialogRoute, std::function<void()> onConfirm)
{
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.confirmText = S::common_confirm();
    o.cancelText = S::common_cancel();
    o.onConfirm = std::move(onConfirm);
    auto *dialog = DVDialogV2::text(message, S::common_tips(), o);
    fireAndForget(
        [](QPointer<QWidget> from, DVDialogV2 *d, QString route) -> QCoro::Task<> {
            if (from)
                co_await DVDialogV2::show(from, d, std::move(route));
        }(card, dialog, dialogRoute),
        "asset card hide dialog");
}
