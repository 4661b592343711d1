/*
 * Flattens a service page of main comments and their replies into one list, then edits and reads
 * that list in place. A floor is a main comment plus the entries after it up to the next main
 * comment, and an empty parentId is the sole boundary between floors. Inserting relies on that
 * order and keeps the last-reply flag on the end of the floor it changes.
 */
#include "core/feedback/comment_floors.h"

namespace CommentFloors {

std::vector<Comment> flatten(const Page<MainCommentWithReplies> &page)
{
    std::vector<Comment> out;
    for (const MainCommentWithReplies &m : page.content) {
        Comment main;
        main.id = m.id;
        main.content = m.content;
        main.author = m.author;
        main.pinned = m.pinned;
        main.createdAt = m.createdAt;
        main.clientInfo = m.clientInfo;
        main.mark = m.mark;
        main.attachments = m.attachments;
        main.status = m.status;
        main.replyCount = m.replies.totalElements;
        main.totalReplyCount = m.replies.totalElements;
        main.setMainCommentProps(m.replies.hasNext, int(m.replies.content.size()));
        out.push_back(std::move(main));
        const size_t n = m.replies.content.size();
        for (size_t i = 0; i < n; ++i) {
            Comment reply = m.replies.content[i];
            // The flag goes to the last reply loaded here, even when hasNext says the service
            // holds more.
            reply.setSubCommentProps(m.id, i + 1 == n);
            out.push_back(std::move(reply));
        }
    }
    return out;
}

bool insertNew(
    std::vector<Comment> &list, Comment comment, const std::optional<QString> &parentId, const QString &sort)
{
    if (!parentId || parentId->isEmpty()) {
        comment.setMainCommentProps(false, 0);
        comment.isLastReply = false;
        if (sort == QLatin1String("created_asc"))
            list.push_back(std::move(comment));
        else
            list.insert(list.begin(), std::move(comment));
        return true;
    }

    QString rootId = *parentId;
    bool foundMain = false;
    for (const Comment &c : list)
        if (isMain(c) && c.id == *parentId) {
            foundMain = true;
            break;
        }
    // The parent may itself be a reply, and replies nest only one level, so its floor's main
    // comment becomes the root. In [M1, R1, R2, M2] with parent R2, j runs 2, 1, 0 and stops at
    // M1.
    if (!foundMain) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].id != *parentId)
                continue;
            for (size_t j = i + 1; j-- > 0;)
                if (isMain(list[j])) {
                    rootId = list[j].id;
                    break;
                }
            break;
        }
    }

    size_t root = list.size();
    for (size_t i = 0; i < list.size(); ++i)
        if (isMain(list[i]) && list[i].id == rootId) {
            root = i;
            break;
        }
    if (root == list.size())
        return false;

    size_t end = root + 1;
    while (end < list.size() && !isMain(list[end]))
        ++end;
    // Without replies, end - 1 is the main comment itself, which must not be touched.
    if (end > root + 1)
        list[end - 1].isLastReply = false;
    list[root].loadedReplyCount += 1;
    comment.setSubCommentProps(rootId, true);
    list.insert(list.begin() + std::ptrdiff_t(end), std::move(comment));
    return true;
}

QString displayContent(const Comment &c)
{
    if (isMain(c) || !c.parentUserName)
        return c.content;
    if (c.parentUserId && *c.parentUserId == c.author.id)
        return c.content;
    // If either id is absent the reply can't be shown to answer the main comment, so it gets the
    // prefix.
    if (c.rootCommentId && c.parentId && *c.parentId == *c.rootCommentId)
        return c.content;
    return QStringLiteral("回复@") + *c.parentUserName + QStringLiteral(":") + c.content;
}

} // namespace CommentFloors
