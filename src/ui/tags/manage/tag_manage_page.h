#pragma once

#include "common/records/tag.h"
#include "core/home_page/home_switch_providers.h"
#include "core/tags/tag_manage_presenter.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class DVRefreshAppBarButton;
class DVRefreshIndicator;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;
class SegmentedTitle;
class TagEditPresenter;
class FloatingPillActionItemV2;

// The tags in use: the tag switch card, one card per group with its tags,
// pull-to-refresh and the floating bar that adds a tag or a group.
class TagListPage : public QWidget, public TagManageView {
    Q_OBJECT
public:
    explicit TagListPage(QWidget *parent = nullptr);
    ~TagListPage() override;

    void onGetDataFromCache(QList<TagGroup> groups) override;
    void onGetDataFromApi(QList<TagGroup> groups) override;
    QCoro::Task<> refreshForce();
    const QList<TagGroup> &groups() const { return _groups; }
    bool tagBusy() const { return _tagBusy; }
    bool groupBusy() const { return _groupBusy; }

    void _toggleBillTagSwitch();
    void _showTagOption(const Tag &tag);
    void _showGroupOption(const TagGroup &group);
    QCoro::Task<> _addNewTag(std::optional<TagGroup> group);
    QCoro::Task<> _doEditTag(Tag tag);
    QCoro::Task<> _doChangeTagGroup(Tag tag);
    // True when the tag is stored; false when it was refused (and said why).
    QCoro::Task<bool> _doAddNewTag(std::optional<QString> groupId, QString name, std::optional<QString> color,
        std::optional<Tag> editTag, bool showLoadingDialog);
    QCoro::Task<> _onSubmitGroup(std::optional<TagGroup> group);
    QCoro::Task<> _doAddNewGroup(std::optional<TagGroup> group, QString name);
    QCoro::Task<> _onDeleteGroup(TagGroup group);
    QCoro::Task<> _onArchiveTag(Tag tag);
    QCoro::Task<> _onDeleteTag(Tag tag);

private:
    void rebuild();
    void openSort(std::optional<QString> groupId, bool groups);

    TagManagePresenterImpl *_presenter;
    TagEditPresenter *_edit;
    QList<TagGroup> _groups;
    bool _tagBusy = false;
    bool _groupBusy = false;
    SwitchProvider &_switch;
    std::unique_ptr<SwitchProvider::Watch> _watch;
    QScrollArea *_scroll = nullptr;
    QVBoxLayout *_rows = nullptr;
    QWidget *_rowsHost = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    QWidget *_bar = nullptr;
    FloatingPillActionItemV2 *_addTag = nullptr;
    FloatingPillActionItemV2 *_addGroup = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// The archived tags, by group; each can be edited, deleted or restored.
class ArchiveTagPage : public QWidget, public TagManageView {
    Q_OBJECT
public:
    explicit ArchiveTagPage(QWidget *parent = nullptr);

    void onGetDataFromCache(QList<TagGroup> groups) override;
    void onGetDataFromApi(QList<TagGroup>) override { }
    bool empty() const { return _empty; }
    const QList<TagGroup> &groups() const { return _groups; }

    void _showTagOption(const Tag &tag);
    QCoro::Task<> _doArchiveTag(Tag tag);
    QCoro::Task<> _doEditTag(Tag tag);
    QCoro::Task<bool> submitEdited(Tag tag, QString name, std::optional<QString> color);
    QCoro::Task<> _onDeleteTag(Tag tag);

private:
    void rebuild();

    TagManagePresenterImpl *_presenter;
    TagEditPresenter *_edit;
    QList<TagGroup> _groups;
    bool _empty = true;
    QStackedLayout *_stack = nullptr;
    QVBoxLayout *_rows = nullptr;
    QWidget *_rowsHost = nullptr;
};

// The tag management page: the tags in use and the archived ones in two
// tabs under a segmented title, with the refresh and help actions.
class TagManagePage : public QWidget {
    Q_OBJECT
public:
    // `initialIndex` 1 opens on the archived tags.
    explicit TagManagePage(int initialIndex = 0, QWidget *parent = nullptr);

    int selectedIndex() const { return _selected; }
    void select(int index);
    TagListPage *tagList() const { return _list; }
    ArchiveTagPage *archive() const { return _archive; }

private:
    int _selected = 0;
    SegmentedTitle *_segments = nullptr;
    QStackedWidget *_pages = nullptr;
    DVRefreshAppBarButton *_refresh = nullptr;
    TagListPage *_list = nullptr;
    ArchiveTagPage *_archive = nullptr;
};
