/*
 * Holds the state of the page that submits categories: what was passed in, the icon groups, the
 * search results and the current choice. Whether it edits or adds under a parent follows from
 * which optional the constructor got, while multiple selection is a flag switched at run time
 * through setMultiple. Loading and submitting are coroutines, so the accessors may be read between
 * their steps and show the state of that moment.
 */
#pragma once

#include "common/records/category.h"
#include "ui/category/submit/category_icon_grid.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class CategoryIconPresenter;
class DVSwitchV2;
class ManagePresenter;
class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class QStandardItemModel;
class ServerUnreachableNotice;

// Creates a root, a subcategory (under `parent`), several at once from the
// icon library, or edits one category's name and icon.
class CategorySubmitPage : public QWidget {
    Q_OBJECT
public:
    CategorySubmitPage(std::optional<qint64> bookId, int type, std::optional<Category> category,
        std::optional<Category> parent, QWidget *parent_ = nullptr);

    // Both answers come from the optionals themselves, so no separate flag can disagree with the
    // data. They are independent: a page given both says true to both.
    bool isEdit() const { return _category.has_value(); }
    bool isSubCategory() const { return _parent.has_value(); }
    bool multiple() const { return _multiple; }
    // The type a save sends: the edited category's, else the parent's, else the page's.
    int submitType() const;
    // The list getters return references into the page, so a caller that needs a stable list, or
    // outlives the page, must copy.
    const QList<CategoryIconGroup> &iconGroups() const { return _groups; }
    const QList<CategoryIcon> &selection() const { return _selection; }
    std::optional<QString> chosenIcon() const { return _chosenIcon; }
    QLineEdit *nameField() const { return _name; }
    QLineEdit *searchField() const { return _search; }
    CategoryIconModel *iconModel() const { return _iconModel; }
    QListView *iconGrid() const { return _grid; }

    QCoro::Task<> _initData();
    QCoro::Task<> _refreshData();
    void _onGetData(const QList<CategoryIcon> &list);
    void _onSearchChanged();
    void _onClickItem(const CategoryIcon &icon);
    void setMultiple(bool on, bool withTips);
    QCoro::Task<> _onSubmit();

private:
    QCoro::Task<> _submitMultipleCategory();
    void _showRepeat(const Json &repeats);
    void showGroup(int index);
    void refreshPanel();
    void updateChosenIcon();

    std::optional<qint64> _bookId;
    int _type;
    std::optional<Category> _category;
    std::optional<Category> _parent;
    QList<CategoryIconGroup> _groups;
    int _chosenGroup = 0;
    std::optional<QString> _chosenIcon;
    std::optional<CategoryIcon> _chosenRecord;
    bool _searching = false;
    QList<CategoryIcon> _results;
    bool _multiple = false;
    QList<CategoryIcon> _selection;
    // These two have no default here, unlike the widget pointers below, so the constructor must
    // set them before anything reads them.
    ManagePresenter *_presenter;
    CategoryIconPresenter *_icons;

    DVSwitchV2 *_multipleSwitch = nullptr;
    QWidget *_nameRow = nullptr;
    QLabel *_parentHint = nullptr;
    QLineEdit *_name = nullptr;
    ServerUnreachableNotice *_unreachable = nullptr;
    QWidget *_iconPreview = nullptr;
    QWidget *_iconHeader = nullptr;
    QStackedLayout *_panelStack = nullptr;
    QLineEdit *_search = nullptr;
    QListView *_groupList = nullptr;
    QStandardItemModel *_groupModel = nullptr;
    QListView *_grid = nullptr;
    CategoryIconModel *_iconModel = nullptr;
    CategoryIconDelegate *_iconDelegate = nullptr;
};
