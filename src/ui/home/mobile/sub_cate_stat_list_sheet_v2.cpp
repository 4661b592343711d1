/*
 * Builds a sheet that breaks one category's statistic into its parts: a header with a title and a
 * statistics button, then a scrolling card with a pie and one row per part. The constructor does
 * nearly all the work from _parts, which is computed once, so the contents are fixed for the life
 * of the sheet. Row taps go out through the caller's callback, while the header button pushes a
 * route itself. Pie and rows share the same type, total and starting colour index.
 */
#include "ui/home/mobile/sub_cate_stat_list_sheet_v2.h"

#include "generated/l10n/s.h"
#include "ui/navigator/named_routes.h"
#include "ui/statistics/pie/category_pie_chart_wrapper.h"
#include "ui/statistics/ranking/category_stat_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/styles/colors_v2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace subcatesheet {
// The rounded card on the sheet's list colour that holds the pie and rows.
class ListCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(SheetV2Colors::sheetListV2Bg(currentTheme()));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};
} // namespace subcatesheet

// _parts is built from the member _categoryStat, as the parameter has been moved from by then.
// Members are initialised in the order they are declared, so _categoryStat must be declared ahead
// of _parts.
SubCateStatListSheetV2::SubCateStatListSheetV2(CategoryStat categoryStat, int colorIndex,
    ItemClick onItemClick, std::optional<CurrencyFilter> currencyFilter, bool showMoM, QWidget *parent)
    : QWidget(parent)
    , _categoryStat(std::move(categoryStat))
    , _colorIndex(colorIndex)
    , _onItemClick(std::move(onItemClick))
    , _currency(std::move(currencyFilter))
    , _showMoM(showMoM)
    , _parts(SubCategoryStatParts::build(_categoryStat))
{
    setObjectName(QStringLiteral("sub_cate_stat_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);

    // Header: bold title, then the statistics button.
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 20, 20, 20);
    headerRow->setSpacing(8);
    // titleText counts the items in _parts, which is already filled when the constructor body
    // runs.
    _title = new QLabel(titleText());
    _title->setObjectName(QStringLiteral("sub_cate_stat_title"));
    // Used once now and again on each theme change, because both the font and the style sheet hold
    // fixed copies of theme values.
    const auto applyTitle = [this] {
        QFont f = currentTheme().font(TextRole::TitleLarge);
        f.setPixelSize(17);
        f.setWeight(QFont::Bold);
        _title->setFont(f);
        // HexArgb writes the alpha as well, as #AARRGGBB, so a translucent text colour keeps its
        // opacity in the style sheet.
        _title->setStyleSheet(
            QStringLiteral("color: %1;").arg(primaryTextColorV2(currentTheme()).name(QColor::HexArgb)));
    };
    applyTitle();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, applyTitle);
    headerRow->addWidget(_title, 1);
    DVBtnV2::WhiteOptions w;
    w.semanticsIdentifier = QStringLiteral("sub_cate_stat_button");
    // The lambda below holds its own copy of the category. A statistic without one still shows the
    // button, but tapping it does nothing.
    const std::optional<Category> category = _categoryStat.category;
    auto *stat = DVBtnV2::secondaryWhite(
        S::stat_title(),
        [this, category] {
            if (category)
                NamedRoutes::push(Routes::kSingleStat,
                    { { QStringLiteral("category"), QVariant::fromValue(*category) } }, this);
        },
        w);
    headerRow->addWidget(stat);
    column->addWidget(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sub_cate_stat_list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *holderBox = new QVBoxLayout(holder);
    holderBox->setContentsMargins(10, 0, 10, 0);
    auto *card = new subcatesheet::ListCard;
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    holderBox->addWidget(card);
    // The stretch takes up spare height, so a card with few rows keeps its natural size at the top
    // instead of being pulled down the sheet.
    holderBox->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    const int type = SubCategoryStatParts::typeOf(_categoryStat);
    // The whole category's value serves as the total for the pie and for each row, so their shares
    // are measured against the same amount.
    const double total = _categoryStat.getValue();
    if (!_parts.pieStats.empty()) {
        auto *pieRow = new QWidget;
        auto *pieBox = new QVBoxLayout(pieRow);
        pieBox->setContentsMargins(0, 12, 0, 22);
        // The pie gets the same starting colour index as the rows below, which count up from it.
        _pie = CategoryPieChartWrapper::buildCategoryPieChart(
            this, _parts.pieStats, type, total, 1.5, _colorIndex);
        _pie->setMaximumHeight(210);
        pieBox->addWidget(_pie);
        rows->addWidget(pieRow);
    }
    for (int i = 0; i < int(_parts.items.size()); ++i) {
        const CategoryStat &part = _parts.items[size_t(i)];
        CategoryStatWidget::Fields f;
        f.stat = part;
        f.type = type;
        f.value = SubCategoryStatParts::partValue(part);
        f.total = total;
        // Colours continue from the index the sheet was opened with: for a _colorIndex of 3 the
        // first three rows get 3, 4 and 5.
        f.index = i + _colorIndex;
        f.isLast = i == int(_parts.items.size()) - 1;
        // The index passed by the row is dropped and the captured i is used, so the callback
        // receives the position within this sheet, counted from 0, and not the shifted colour
        // index. An empty callback is allowed and makes the tap do nothing.
        f.onTap = [this, i](const CategoryStat &tapped, int) {
            if (_onItemClick)
                _onItemClick(tapped, i);
        };
        f.currencyFilter = _currency;
        f.showMoM = _showMoM;
        f.bgColor = SheetV2Colors::sheetListV2Bg(currentTheme());
        // f is moved into the row, so its fields must all be set before this point; each pass of
        // the loop starts with a fresh one.
        auto *row = new CategoryStatWidget(std::move(f));
        row->setObjectName(QStringLiteral("sub_cate_stat_row_%1").arg(i));
        _rows.append(row);
        rows->addWidget(row);
    }
    // With no items the loop above adds no rows, and this label with its minimum height keeps the
    // card from shrinking to nothing.
    if (_parts.items.empty()) {
        auto *empty = new QLabel(S::common_no_data());
        empty->setObjectName(QStringLiteral("sub_cate_stat_empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(120);
        empty->setStyleSheet(
            QStringLiteral("color: %1;").arg(tertiaryTextColorV2(currentTheme()).name(QColor::HexArgb)));
        _empty = empty;
        rows->addWidget(empty);
    }
}

QString SubCateStatListSheetV2::titleText() const
{
    return SubCategoryStatParts::title(_categoryStat, int(_parts.items.size()));
}

QSize SubCateStatListSheetV2::sizeHint() const
{
    return { 420, 560 };
}

void SubCateStatListSheetV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole sheet with the header colour; the list card then paints its own colour over
    // its part.
    p.fillRect(rect(), SheetV2Colors::sheetHeaderV2Bg(currentTheme()));
}
