#pragma once

#include "common/records/tag.h"
#include "core/presenter/presenter.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// The changes of the tag management pages: tags (add, edit, move, archive,
// restore, delete), groups (add, rename, delete) and their order. Each is
// made on the server first and written locally once accepted, even when the
// page has closed meanwhile (core/write/write_service.h); then every tag list
// reloads. A refusal changes nothing locally.
class TagEditPresenter : public Presenter {
public:
    explicit TagEditPresenter(QObject *parent = nullptr);

    // A tag of the user with exactly this name in this group (none: no
    // group, where no lookup ever matches).
    QCoro::Task<Result<bool>> tagExists(QString name, std::optional<QString> groupId);
    QCoro::Task<Result<bool>> groupExists(QString name);
    // The user's stored groups in their order, without `leftOut`.
    QCoro::Task<Result<QList<TagGroup>>> groups(QSet<QString> leftOut = {});
    // The tags of every status in one group (none or "": the ungrouped ones).
    QCoro::Task<Result<QList<Tag>>> tagsOfGroup(std::optional<QString> groupId);

    // `tagId` none adds a tag.
    QCoro::Task<Result<Tag>> submitTag(std::optional<QString> tagId, std::optional<QString> groupId,
        QString name, std::optional<QString> color);
    // `groupId` none adds a group.
    QCoro::Task<Result<TagGroup>> submitGroup(std::optional<QString> groupId, QString name);
    QCoro::Task<Done> deleteGroup(TagGroup group);
    // Archives a tag in use or restores an archived one: the server flips it.
    QCoro::Task<Result<Tag>> archiveTag(QString tagId);
    // From the tag list the bill lists are told to reload too.
    QCoro::Task<Done> deleteTag(QString tagId, bool fromTagList);
    QCoro::Task<Done> reorderTags(QStringList ids);
    QCoro::Task<Done> reorderGroups(QStringList ids);

    // The "tagon" switch: flipped at once for every screen, stored, and sent
    // when signed in. Signed out it says "log in first" and answers false.
    static bool toggleBillTagSwitch();
};
