/*
 * Fills a list sheet with the accounts that share a credit limit and draws them as rows of the
 * account list. Data comes from loadFromDB; onGetData turns it into _rows and then hands the list
 * to the base class. The height, paint and label hooks read _rows by index, so it has to stay in
 * step with that list, one row per account.
 */
#include "ui/asset/detail/shared_limit_asset_list_sheet.h"

#include "asset/asset_stat.h"
#include "core/async/fire_and_forget.h"
#include "core/records/local_records.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_list_delegate.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QPainter>

namespace {
AbsListSheetOptions sharedLimitOptions()
{
    AbsListSheetOptions o;
    o.title = S::account_credit_limit_shared_list_title();
    o.isV2 = true;
    o.semanticsIdentifier = QStringLiteral("shared_limit_sheet");
    return o;
}
} // namespace

SharedLimitAssetListSheet::SharedLimitAssetListSheet(Asset card, QWidget *parent)
    : AbsListSheetWidget<Asset>(sharedLimitOptions(), std::nullopt, parent)
    , _card(std::move(card))
{
}

void SharedLimitAssetListSheet::show(QWidget *context, Asset card)
{
    // The builder holds its own copy of the card, so it does not depend on show still running when
    // the sheet is built.
    std::function<QWidget *()> builder
        = [card]() -> QWidget * { return new SharedLimitAssetListSheet(card); };
    SheetV2Options options;
    options.routeName = QStringLiteral("SharedLimitAssetListSheet");
    fireAndForget(showSheetV2(context, std::move(builder), std::move(options)).then([](const QVariant &) {}),
        "SharedLimitAssetListSheet.show");
}

// A failed read and a read without a list both end as an empty list, so the result does not tell
// them apart from having no cards.
QCoro::Task<std::optional<QList<Asset>>> SharedLimitAssetListSheet::loadFromDB()
{
    const Result<std::optional<std::vector<Asset>>> cards = co_await LocalRecords::sharedLimitAccounts(_card);
    if (!cards || !cards.value())
        co_return QList<Asset>();
    co_return QList<Asset>(cards.value()->begin(), cards.value()->end());
}

// The answer is no whatever the local list holds, as loadFromAPI has only an empty list to offer.
QCoro::Task<bool> SharedLimitAssetListSheet::needRefresh(std::optional<QList<Asset>>)
{
    co_return false;
}

QCoro::Task<std::optional<QList<Asset>>> SharedLimitAssetListSheet::loadFromAPI()
{
    co_return QList<Asset>();
}

void SharedLimitAssetListSheet::onGetData(std::optional<QList<Asset>> list)
{
    // The rows of the account list for these cards, kept in the loader's order.
    _rows.clear();
    if (list) {
        // The model keeps a pointer to stat, so stat is declared first and outlives it. Both end
        // with this block, which is why the rows are copied out.
        AssetStat stat;
        AssetStatOptions options;
        options.sortByType = false;
        stat.setAssetList(std::vector<Asset>(list->begin(), list->end()), -1, false, false, options);
        AssetListModel model;
        model.setStat(&stat);
        model.setToday(QDate::currentDate());
        model.rebuild();
        // Looking rows up by id undoes the model's own order: accounts 7, 3 stay 7, 3 even if the
        // model lists 3 first. An account without a model row gets a default row, which keeps the
        // indexes aligned.
        QHash<qint64, AssetListRow> byId;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.rowAt(r).kind == AssetListRow::Account)
                byId.insert(model.rowAt(r).assetId, model.rowAt(r));
        for (const Asset &a : *list) {
            AssetListRow row = byId.value(a.assetId);
            row.topDivider = true;
            row.lastInGroup = false;
            row.slideActions.clear();
            _rows << row;
        }
    }
    // This comes last because it moves the list away, and because the item hooks need _rows filled
    // by then.
    AbsListSheetWidget<Asset>::onGetData(std::move(list));
}

// The index has to be within _rows; unlike the item hooks below, this does no range check.
const AssetListRow &SharedLimitAssetListSheet::rowAt(int index) const
{
    return _rows.at(index);
}

int SharedLimitAssetListSheet::itemHeight(int index, int) const
{
    if (index < 0 || index >= _rows.size())
        return 0;
    return assetRowHeight(_rows.at(index), assetRowStyle(currentTheme()));
}

void SharedLimitAssetListSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    if (index >= 0 && index < _rows.size())
        paintAssetRow(p, rect, _rows.at(index), assetRowStyle(currentTheme()));
}

QString SharedLimitAssetListSheet::itemLabel(int index) const
{
    return index >= 0 && index < _rows.size() ? _rows.at(index).a11yLabel : QString();
}
