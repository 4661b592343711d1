#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"

#include "generated/l10n/s.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/currency/moneysetsheet/currency_convert_item_delegate.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/kit_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

CurrencySetDetailSheet::CurrencySetDetailSheet(QString title, QString subTitle,
    std::function<void(const QString &)> onChoose, std::optional<CurrencyMoneyMap> totals,
    CurrencyPriceMap priceMap, QWidget *parent)
    : QWidget(parent)
    , _list(new QListView(this))
    , _empty(new QLabel(S::common_no_data(), this))
    , _model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("currency_set_detail_sheet"));
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 8, 16, 8);
    auto *titles = new QVBoxLayout();
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setFont(TextStyle { 18, 600, {} }.font());
    bindThemePalette(titleLabel, { { QPalette::WindowText, roleColor(ColorRole::PrimaryTextV2) } });
    auto *subLabel = new QLabel(subTitle, this);
    subLabel->setFont(TextStyle { 12, 400, {} }.font());
    bindThemePalette(subLabel, { { QPalette::WindowText, roleColor(ColorRole::TertiaryTextV2) } });
    titles->addWidget(titleLabel);
    titles->addWidget(subLabel);
    header->addLayout(titles, 1);
    auto *rate = DVButtonV2::label(
        S::currency_price(), [this] { CurrencyManagePage::show(this); }, DVButtonV2Size::h28);
    rate->setObjectName(QStringLiteral("currency_set_detail_rate"));
    header->addWidget(rate, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Codes in map order; a code without a total shows 0.
    if (totals)
        for (const auto &[code, total] : *totals) {
            auto *item = new QStandardItem();
            const CurrencyConvertRowData row = currencyConvertRow(code, total, priceMap);
            item->setData(QVariant::fromValue(row), CurrencyConvertItemDelegate::RowRole);
            item->setData(row.code + QLatin1Char(' ') + row.detail, Qt::AccessibleTextRole);
            item->setData(code, Qt::UserRole + 2);
            item->setEditable(false);
            _model->appendRow(item);
        }
    _list->setObjectName(QStringLiteral("currency_set_detail_list"));
    _list->setModel(_model);
    _list->setItemDelegate(new CurrencyConvertItemDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    connect(_list, &QListView::clicked, this, [onChoose](const QModelIndex &i) {
        if (onChoose)
            onChoose(i.data(Qt::UserRole + 2).toString());
    });
    _empty->setObjectName(QStringLiteral("currency_set_detail_empty"));
    _empty->setAlignment(Qt::AlignCenter);
    bindThemePalette(_empty, { { QPalette::WindowText, roleColor(ColorRole::TertiaryTextV2) } });
    column->addWidget(_list, 1);
    column->addWidget(_empty, 1);
    _list->setVisible(_model->rowCount() > 0);
    _empty->setVisible(_model->rowCount() == 0);
}

bool CurrencySetDetailSheet::emptyHintShown() const
{
    return !_empty->isHidden();
}

void CurrencySetDetailSheet::show(QWidget *context, QString title, QString subTitle,
    std::optional<CurrencyMoneyMap> totals, CurrencyPriceMap priceMap)
{
    auto *sheet = new CurrencySetDetailSheet(
        std::move(title), std::move(subTitle), [](const QString &) {}, std::move(totals),
        std::move(priceMap));
    OverlayOptions o;
    o.routeName = QStringLiteral("currency_set_detail_sheet");
    o.contentPaintsPanel = true;
    pushOverlay(context, OverlayKind::Sheet, sheet, o);
}

void CurrencySetDetailSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cardBgColorV2(currentTheme()));
    const double r = KitStyles::kSheetRadius;
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
}
