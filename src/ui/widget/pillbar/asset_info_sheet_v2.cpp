/*
 * Shows an asset's details in a bottom sheet with a delete button in its header. assetInfoRows
 * turns the asset into labelled text rows, the body widget lays them out, and showAssetInfoSheetV2
 * wraps the body in a sheet. Deleting goes through a replaceable function held in this file, which
 * has to be set with setAssetDeleteFlow beforehand; until then the button only closes the sheet.
 * The caller's callback runs once that function reports a deletion.
 */
#include "ui/widget/pillbar/asset_info_sheet_v2.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

AssetDeleteFlow &deleteFlow()
{
    // Created on first use, so it can be set from start-up code in another file whatever the order
    // of static initialisation.
    static AssetDeleteFlow flow;
    return flow;
}

// Everything is taken by value, since the coroutine goes on after the sheet and its button handler
// are gone. It ends at once if no flow is set or the page no longer exists.
QCoro::Task<> runDelete(QPointer<QWidget> context, Asset asset, std::function<void()> onDeleted)
{
    if (!deleteFlow() || !context)
        co_return;
    const bool deleted = co_await deleteFlow()(context, std::move(asset));
    if (deleted && onDeleted)
        onDeleted();
}

} // namespace

void setAssetDeleteFlow(AssetDeleteFlow flow)
{
    deleteFlow() = std::move(flow);
}

// The rows come in a fixed order. Creation time and the counted flag are always present; bank,
// initial amount and remark appear only when the asset has them.
QList<AssetInfoRow> assetInfoRows(const Asset &asset)
{
    QList<AssetInfoRow> rows;
    const QString bank = asset.extra ? asset.extra->bank.value_or(QString()) : QString();
    // Other stype values get no bank row, even if a bank name is stored.
    if ((asset.stype == 12 || asset.stype == 21) && !bank.isEmpty())
        rows.append({ AssetInfoRow::Kind::bank, S::common_bank(), bank });
    // Tests whether an amount is present, not its value, so an initial amount of zero still gets a
    // row.
    if (asset.extra && asset.extra->initmoney) {
        // The currency sign is looked up only while multi-currency is on; an asset without a
        // currency then takes the base currency's.
        const QString sign = CurrencyHelper::isMultiCurrencyOpen()
            ? CurrencyHelper::getCurrencySign(asset.currency.value_or(CurrencyHelper::baseCurrency()))
            : QString();
        rows.append({ AssetInfoRow::Kind::initial, S::asset_init_value(),
            formatMoney(*asset.extra->initmoney, -1, sign) });
    }
    rows.append({ AssetInfoRow::Kind::created, S::common_create_time(), time2Date(asset.createtime) });
    // Exactly 1 reads as yes; any other value reads as no.
    rows.append({ AssetInfoRow::Kind::counted, S::account_in_count(),
        asset.incount == 1 ? S::common_yes() : S::common_no() });
    if (!asset.remark.value_or(QString()).isEmpty())
        rows.append({ AssetInfoRow::Kind::remark, S::remark(), *asset.remark });
    return rows;
}

AssetInfoBodyV2::AssetInfoBodyV2(Asset asset, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("asset_info_body"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    const QFont font = currentTheme().text(TextRole::BodyMedium).font();
    for (const AssetInfoRow &r : assetInfoRows(asset)) {
        QWidget *row = nullptr;
        if (r.kind == AssetInfoRow::Kind::remark) {
            auto *tap = new DVTappable();
            tap->setSemantics(QStringLiteral("asset_info_remark"), r.label + QStringLiteral("，") + r.value);
            // The handler runs long after this loop, when the temporary list behind r is gone, so
            // it needs its own copy of the text.
            const QString remark = r.value;
            tap->setOnTap([remark] { copyToClipboard(remark); });
            row = tap;
        } else {
            row = new QWidget();
        }
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 14, 0, 14);
        line->setSpacing(12);
        auto *label = new QLabel(r.label);
        label->setFont(font);
        auto *value = new QLabel(r.value);
        value->setObjectName(QStringLiteral("asset_info_value"));
        value->setFont(font);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        if (r.kind == AssetInfoRow::Kind::remark) {
            // The labels cover most of the row; letting mouse events through them is what makes a
            // press on the text reach the tappable row.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            value->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        line->addWidget(label);
        // The value takes all the remaining width, so it can align right and wrap when long.
        line->addWidget(value, 1);
        column->addWidget(row);
    }
}

QCoro::Task<> showAssetInfoSheetV2(QWidget *context, Asset asset, std::function<void()> onDeleted)
{
    QPointer<QWidget> ctx = context;
    // The builder keeps a guarded pointer to the page rather than the raw one, because the delete
    // handler made inside it may run much later.
    std::function<QWidget *()> builder = [ctx, asset, onDeleted]() -> QWidget * {
        auto *holder = new QWidget();
        DVBtnV2WhiteOptions danger;
        danger.isDanger = true;
        danger.semanticsIdentifier = QStringLiteral("asset_info_delete");
        QPointer<QWidget> self = holder;
        auto *del = DVBtnV2::secondaryWhite(
            S::common_delete(),
            [self, ctx, asset, onDeleted] {
                // Close first, so the deletion dialogs show over the page.
                if (self)
                    closeRouteOf(self);
                // Uses the page as context, not the holder, which is closing by now; runDelete
                // checks that the page still exists.
                fireAndForget(runDelete(ctx, asset, onDeleted), "AssetHelper.showDeleteConfirmDialog");
            },
            danger);
        DVBottomSheetV2::Options o;
        o.title = S::asset_detail_title();
        o.headerActions = { del };
        o.child = new AssetInfoBodyV2(asset);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DVBottomSheetV2(std::move(o)));
        holder->setObjectName(QStringLiteral("asset_info_sheet"));
        return holder;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("asset_info_sheet");
    co_await showSheetV2(context, std::move(builder), std::move(options));
}
