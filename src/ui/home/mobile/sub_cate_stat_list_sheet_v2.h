#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/filter/currency_filter.h"
#include "core/home_page/sub_category_stat_parts.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class CategoryStatWidget;

// The sheet that splits a category's figure into its own part and its
// sub-categories: a share pie on top, one ranking row per part. A tap on a
// row hands the part back; the header button opens the category's own
// statistics page. It reads nothing: the caller's statistics are all it shows.
class SubCateStatListSheetV2 : public QWidget {
    Q_OBJECT
public:
    using ItemClick = std::function<void(const CategoryStat &, int)>;

    SubCateStatListSheetV2(CategoryStat categoryStat, int colorIndex, ItemClick onItemClick,
        std::optional<CurrencyFilter> currencyFilter, bool showMoM, QWidget *parent = nullptr);

    const SubCategoryStatParts &parts() const { return _parts; }
    QString titleText() const;
    QList<CategoryStatWidget *> rows() const { return _rows; }
    QWidget *pie() const { return _pie; }
    QWidget *emptyHint() const { return _empty; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CategoryStat _categoryStat;
    int _colorIndex;
    ItemClick _onItemClick;
    std::optional<CurrencyFilter> _currency;
    bool _showMoM;
    SubCategoryStatParts _parts;
    QList<CategoryStatWidget *> _rows;
    QWidget *_pie = nullptr;
    QWidget *_empty = nullptr;
    QLabel *_title = nullptr;
};
