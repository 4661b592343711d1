/*
 * Tells the user that an import was accepted and follows the sync of its bills while the sheet is
 * open. follow() is the single place that turns the shared sync state into the text and the
 * header's loading sign; the constructor, the change signal and setFrame() all lead to it. Content
 * and frame refer to each other, so buildImportSuccessSheet() creates the content first and hands
 * it the frame afterwards.
 */
#include "ui/import/import_success_sheet.h"

#include "core/config/server_host_config.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s.h"
#include "ui/import/import_styles.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

const QString ImportSuccessSheet::kSyncingText = QStringLiteral("导入的账单正在同步中...");
const QString ImportSuccessSheet::kSyncedText = QStringLiteral("导入的账单已同步完成");

namespace {
// Nothing is given a parent here except by the caller: adding the row to the sheet's layout makes
// the sheet the parent of the icon.
QHBoxLayout *tipRow(const QString &icon, QLabel *text)
{
    auto *h = new QHBoxLayout();
    h->setContentsMargins(
        ImportStyles::kRowPadding, ImportStyles::kTipGap, ImportStyles::kRowPadding, ImportStyles::kTipGap);
    h->setSpacing(ImportStyles::kTipGap);
    h->addWidget(new NetworkImageWrapper(
        ServerHostConfig::getResUrl(icon), ImportStyles::kTipIcon, ImportStyles::kTipIcon, BoxFit::contain));
    text->setWordWrap(true);
    h->addWidget(text, 1);
    return h;
}
} // namespace

ImportSuccessSheet::ImportSuccessSheet(std::function<void()> onConfirm, QWidget *parent)
    : QWidget(parent)
    , _onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("import_success_sheet"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, ImportStyles::kRowPadding);
    v->setSpacing(0);
    _syncText
        = themedLabel(QString(), textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyLarge), this);
    _syncText->setObjectName(QStringLiteral("import_success_sync_text"));
    v->addLayout(tipRow(QStringLiteral("ic_import_success.svg"), _syncText));
    v->addLayout(tipRow(QStringLiteral("ic_import_mana.svg"),
        themedLabel(QStringLiteral("在 已导入管理 页面，可以管理所有的导入记录"),
            textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyLarge), this)));
    v->addSpacing(ImportStyles::kTipGap);
    QPointer<ImportSuccessSheet> self = this;
    v->addWidget(DVBtnV2::primary(S::common_i_see(),
        [self] {
            if (!self)
                return;
            // The callback is copied out before closing, because the sheet, and its member with
            // it, may be gone once the route closes.
            auto then = self->_onConfirm;
            closeRouteOf(self);
            if (then)
                then();
        },
        { .semanticsIdentifier = QStringLiteral("import_success_ok") }));
    connect(&syncStateProvider(), &SyncStateHolder::changed, this, [this] { follow(); });
    // The signal reports later changes only, so the present state is read once by hand.
    follow();
}

QString ImportSuccessSheet::syncText() const
{
    return _syncText->text();
}

// The text is set on each call, the header only when the running flag differs from the one last
// shown. Before setFrame() there is no header to touch, and just the text is updated.
void ImportSuccessSheet::follow()
{
    const bool running = syncStateProvider().value().running;
    _syncText->setText(running ? kSyncingText : kSyncedText);
    if (!_frame || _shownRunning == running)
        return;
    _shownRunning = running;
    _frame->setHeaderActions(running ? QList<DVHeaderActionV2 *> { new DVBottomSheetHeaderLoadingAction }
                                     : QList<DVHeaderActionV2 *> {});
}

void ImportSuccessSheet::setFrame(DVBottomSheetV2 *frame)
{
    _frame = frame;
    // An empty optional equals neither true nor false, so the next follow() is sure to set up the
    // new frame's header.
    _shownRunning.reset();
    follow();
}

QWidget *buildImportSuccessSheet(std::function<void()> onConfirm)
{
    DVBottomSheetV2::Options o;
    o.title = QStringLiteral("导入成功！");
    auto *content = new ImportSuccessSheet(std::move(onConfirm));
    o.child = content;
    auto *frame = new DVBottomSheetV2(o);
    content->setFrame(frame);
    return frame;
}
