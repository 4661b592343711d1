#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QString>
#include <optional>
#include <vector>

// The detail page's comments as one list: each main comment followed by the
// replies shown under it.
namespace CommentFloors {
inline bool isMain(const Comment &c)
{
    return !c.parentId || c.parentId->isEmpty();
}

// One page of floors from the service, flattened in the order received.
std::vector<Comment> flatten(const Page<MainCommentWithReplies> &page);

// Places a comment the user just sent. A main comment goes to the end with
// the oldest-first sort, to the top otherwise; a reply goes to the end of its
// root's floor whatever the sort. Returns false when its floor is not in the
// list (it shows after the next reload).
bool insertNew(
    std::vector<Comment> &list, Comment comment, const std::optional<QString> &parentId, const QString &sort);

// The text shown for a comment: a reply that answers another reply (not the
// main comment) and another user is prefixed with whom it answers.
QString displayContent(const Comment &c);
} // namespace CommentFloors
