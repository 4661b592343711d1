#pragma once

#include "core/search/more_filter_values.h"
#include "ui/search/base_filter_panel.h"

#include <functional>

class DVTappable;
class FilterOptionButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SelectTagsListTile;

// Every search criterion but the keyword, period, books, exact mode and
// order, edited in the panel's own working values. Only Confirm hands them
// to the page (as a copy); Reset restores the start values without telling
// the page. The panel lives as long as the page, so its choices survive
// closing and reopening.
class MoreFilterPanel : public BaseFilterPanel {
    Q_OBJECT
public:
    struct Fields {
        std::function<void(MoreFilterValues)> onConfirm;
        // The books of the page's book filter, read when needed.
        std::function<QList<Book>()> books;
    };
    MoreFilterPanel(
        BaseFilterPanel::Options base, Fields fields, const SearchCriteria &page, QWidget *parent = nullptr);

    const MoreFilterValues &values() const { return _v; }
    // The amount fields, as typing reports them.
    void setMinText(const QString &text);
    void setMaxText(const QString &text);
    void setAssets(QList<Asset> assets);
    void setCategories(std::optional<CategoriesFilter> categories);
    void confirm();
    void reset();
    // The rows that follow the user's switches and the sign-in.
    void refreshSections();
    QString assetsLabel() const;
    QString categoriesLabel() const;
    // The panel may take at most this height in its owner.
    void setMaxPanelHeight(int height);

private:
    struct Option {
        FilterOptionButton *button;
        std::function<bool()> selected;
        QString title;
        QString label;
        bool toggle;
    };
    QWidget *section(const QString &title, int above, int below);
    QGridLayout *grid(int columns);
    void addOption(QGridLayout *grid, int columns, const QString &title, const QString &label,
        std::function<bool()> selected, std::function<void()> tap, bool toggle = false,
        const QString &identifier = {});
    void refresh();
    void chooseAssets();
    void chooseCategories();

    Fields _f;
    MoreFilterValues _v;
    QList<Option> _options;
    QVBoxLayout *_col = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_assetsRow = nullptr;
    QLabel *_assetsLabel = nullptr;
    SelectTagsListTile *_tags = nullptr;
    QWidget *_tagsRow = nullptr;
    QLabel *_categoriesLabel = nullptr;
    QLineEdit *_min = nullptr;
    QLineEdit *_max = nullptr;
    DVTappable *_clearAmount = nullptr;
    QList<FilterOptionButton *> _flagButtons;
    int _maxHeight = 0;
};
