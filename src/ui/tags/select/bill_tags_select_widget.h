#pragma once

#include "common/records/tag.h"
#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class TagFilterMatchModeWidget;
class TagGroupForSelectWidget;
class TagSearchWidget;
class TagSelectPresenter;
class QVBoxLayout;

struct BillTagsSelectOptions {
    bool fromFilter = false; // filters: status switch and match mode, no search, no "Manage"
    bool isFromSearch = false; // batch modify and export: status switch and search
    std::optional<TagMatchMode> initMatchMode;
    std::function<void(QList<Tag>)> onChanged;
    std::function<void(TagMatchMode)> onMatchModeChanged;
    std::function<void()> onSave;
};

// One segment of the normal / archived switch.
class TagStatusSegment : public DVTappable {
public:
    TagStatusSegment(int status, QString label, QWidget *parent = nullptr);
    int status() const { return _status; }
    QSize sizeHint() const override { return { 96, 30 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _status;
    QString _label;
};

// The body of the tag selection sheet: the user's groups with their tags as
// chips; a tap toggles a tag and reports the whole selection at once. The
// selection keeps tags the list does not show.
class BillTagsSelectWidget : public QWidget {
    Q_OBJECT
public:
    BillTagsSelectWidget(QList<Tag> initial, BillTagsSelectOptions options, QWidget *parent = nullptr);
    ~BillTagsSelectWidget() override;

    const QList<Tag> &selection() const { return _selection; }
    const QList<TagGroup> &groups() const { return _groups; }
    int total() const { return _total; }
    int foundCount() const { return _foundCount; }
    int status() const { return _status; }
    TagSearchWidget *search() const { return _search; }
    TagFilterMatchModeWidget *matchMode() const { return _matchMode; }
    QList<TagGroupForSelectWidget *> groupViews() const { return _groupViews; }

    // Adds the tag when it is not chosen, else removes it.
    void toggle(const Tag &tag);
    void setStatus(int status);
    QCoro::Task<> _loadData(QString keyword);

private:
    void _onGetData(QList<TagGroup> groups, QString keyword);
    void _selectTags();
    void rebuildGroups();
    QCoro::Task<> submitTag(QString name);

    BillTagsSelectOptions _o;
    QList<Tag> _selection;
    QList<TagGroup> _groups;
    int _total = 0;
    int _foundCount = 0;
    int _status = 1;
    TagMatchMode _initialMatchMode = TagMatchMode::any;
    TagSelectPresenter *_presenter = nullptr;
    TagSearchWidget *_search = nullptr;
    TagFilterMatchModeWidget *_matchMode = nullptr;
    QList<TagStatusSegment *> _segments;
    QVBoxLayout *_groupColumn = nullptr;
    QWidget *_closing = nullptr;
    QList<TagGroupForSelectWidget *> _groupViews;
};

// The sheet around the body: the title "Tags" with "Manage" (outside
// filters) and "Save". Built by showBillTagsSelectSheetV2; previews build it
// directly.
QWidget *buildBillTagsSelectSheet(QList<Tag> initial, BillTagsSelectOptions options);

// Opens the tag selection sheet over `context` and completes when it has
// closed. Results reach the caller only through the callbacks and the bill
// entry's selected tags.
QCoro::Task<> showBillTagsSelectSheetV2(
    QWidget *context, QList<Tag> initial, BillTagsSelectOptions options = {});
