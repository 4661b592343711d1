/*
 * Plain value records for feedback items, comments, project settings and FAQ entries. A static
 * fromJson builds a record from a reply and toJson writes it out again; callers may also fill the
 * members themselves. Optional members keep "not given" apart from an empty text, an empty list or
 * a zero, while the others start from a default. Comment lists nest: a Page holds main comments,
 * and each of those holds one PagedReplies of Comment. Feedback and Attachment can contain one
 * another, which is why one side holds a pointer.
 */
#pragma once

#include "common/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Records of the feedback service. Readers throw JsonFormatError when a
// required key is missing or has the wrong kind; writers write every field in
// table order, nulls included.

enum class FeedbackStatus { pending, inProgress, resolved, hidden, deleted };
// The enumerators of this type and of FeedbackStatus serve as array indexes in enumText. Adding or
// moving one means changing the matching name array and wire table as well.
enum class FeedbackType { advice, error, ask, help, notice, other };
enum class FileType { IMG, VID, DOC, TXT, FREF, CREF };

// The service's spelling, as used in the JSON; enumText gives the enumerator's spelling instead.
// For FeedbackType::advice the wire name is "ADVICE".
QString wireName(FeedbackStatus v);
QString wireName(FeedbackType v);
QString wireName(FileType v);
// "FeedbackType.advice"
QString enumText(FeedbackStatus v);
QString enumText(FeedbackType v);
QString enumText(FileType v);

// Author::fromJson fills the members by position, so their order matters.
struct Author {
    QString id;
    std::optional<QString> username;
    std::optional<QString> avatar;
    static Author fromJson(const Json &j);
    Json toJson() const;
};

struct ClientInfo {
    qint64 appVersionCode = 0;
    QString appVersionName;
    QString appPackage;
    QString appType;
    std::optional<QString> appMarket;
    std::optional<QString> deviceModel;
    std::optional<QString> deviceBrand;
    std::optional<QString> deviceSysVersion;
    std::optional<QString> deviceSysVersionInt;
    static ClientInfo fromJson(const Json &j);
    Json toJson() const;
};

// Marks of a feedback item or comment: 1 means yes.
struct FeedbackMark {
    std::optional<qint64> isAdmin;
    std::optional<qint64> isAdminReply;
    static FeedbackMark fromJson(const Json &j);
    Json toJson() const;
};
using CommentMark = FeedbackMark;

// Declared ahead because Attachment refers to Feedback before its definition.
struct Feedback;

struct Attachment {
    QString fileName;
    std::optional<QString> fileUrl;
    FileType fileType = FileType::IMG;
    std::optional<QString> referencedId;
    // Null when nothing is referenced. A pointer is needed since Feedback is still incomplete here
    // and itself contains attachments. Copies of an attachment share the same Feedback, so a
    // change through one is seen by all.
    std::shared_ptr<Feedback> referencedFeedback;
    static Attachment fromJson(const Json &j);
    Json toJson() const;
};

struct Feedback {
    QString id;
    QString content;
    FeedbackStatus status = FeedbackStatus::pending;
    // Unset means the service named no type; a name it sent that isn't known is stored as other.
    std::optional<FeedbackType> type;
    Author author;
    bool pinned = false;
    qint64 readCount = 0;
    qint64 commentCount = 0;
    qint64 likeCount = 0;
    bool liked = false;
    bool allowComment = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<ClientInfo> clientInfo;
    // Free-form JSON; when read from a reply it is an object or unset.
    std::optional<Json> customInfo;
    std::optional<FeedbackMark> mark;
    // Unset and empty are different states, written as null and [].
    std::optional<std::vector<Attachment>> attachments;

    static Feedback fromJson(const Json &j);
    Json toJson() const;
    Feedback copyWith(qint64 newCommentCount) const;
};

struct Comment {
    QString id;
    QString content;
    Author author;
    std::optional<QString> parentId;
    std::optional<QString> parentUserName;
    std::optional<QString> parentUserId;
    bool pinned = false;
    qint64 replyCount = 0;
    qint64 totalReplyCount = 0;
    QDateTime createdAt;
    std::optional<ClientInfo> clientInfo;
    std::optional<CommentMark> mark;
    std::optional<std::vector<Attachment>> attachments;
    std::optional<QString> status;
    std::optional<QString> feedbackId;

    // Display state of floors, not part of the JSON.
    bool hasMoreReplies = false;
    // Together with hasMoreReplies this is set through setMainCommentProps. A copy of the comment
    // carries it along, but a trip through JSON resets it.
    int loadedReplyCount = 0;
    std::optional<QString> rootCommentId;
    bool isLastReply = false;
    void setMainCommentProps(bool hasMore, int loaded)
    {
        hasMoreReplies = hasMore;
        loadedReplyCount = loaded;
    }
    // Leaves the main comment's two members alone, so the setters can be called in either order.
    void setSubCommentProps(std::optional<QString> root, bool last)
    {
        rootCommentId = std::move(root);
        isLastReply = last;
    }

    static Comment fromJson(const Json &j);
    Json toJson() const;
};

// One page of the replies under a main comment. Its end is told by hasNext being false, the
// opposite sense to Page::last.
struct PagedReplies {
    std::vector<Comment> content;
    qint64 currentPage = 0;
    qint64 totalPages = 0;
    qint64 totalElements = 0;
    bool hasNext = false;
    bool hasPrevious = false;
    static PagedReplies fromJson(const Json &j);
    Json toJson() const;
};

struct MainCommentWithReplies {
    QString id;
    QString content;
    Author author;
    QDateTime createdAt;
    std::optional<CommentMark> mark;
    std::optional<QString> status;
    std::optional<ClientInfo> clientInfo;
    std::optional<std::vector<Attachment>> attachments;
    PagedReplies replies;
    bool pinned = false;
    static MainCommentWithReplies fromJson(const Json &j);
    Json toJson() const;
};

// Only fromJson's declaration is here, so it can be used just for element types instantiated in
// the source file.
template<typename T> struct Page {
    std::vector<T> content;
    bool last = false;
    static Page fromJson(const Json &j);
};

struct ProjectConfig {
    std::optional<QString> feedbackPrompt;
    std::optional<QString> commentPrompt;
    bool feedbackEnabled = true;
    bool commentEnabled = true;
    bool feedbackAttachmentEnabled = true;
    bool commentAttachmentEnabled = true;
    bool guestFeedbackEnabled = false;
    bool guestCommentEnabled = false;
    // These initial values apply to defaults() and to hand-built objects; fromJson carries its own
    // copies for absent keys, which must stay equal.
    qint64 feedbackMaxContentLength = 3000;
    qint64 commentMaxContentLength = 3000;
    qint64 maxAttachments = 10;
    qint64 maxUploadFileSize = 10485760;
    bool faqEnabled = true;
    // Kept as the text received and not parsed, so an odd date can't make the configuration
    // unreadable, unlike the dates of Feedback and Comment.
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    // What the screens use with neither a reply nor a cached copy.
    static ProjectConfig defaults();
    static ProjectConfig fromJson(const Json &j);
    Json toJson() const;
    QString toString() const;
};

struct FaqItem {
    QString id;
    QString title;
    std::optional<QString> answer;
    std::optional<QString> url;
    std::optional<QString> keywords;
    std::optional<QStringList> platforms;
    qint64 sortOrder = 0;
    static FaqItem fromJson(const Json &j);
    Json toJson() const;
};

struct FaqListResponse {
    QString version;
    std::vector<FaqItem> items;
    static FaqListResponse fromJson(const Json &j);
    Json toJson() const;
};

// Tells including files not to generate this instantiation themselves and to link to the one in
// the source file.
extern template struct Page<MainCommentWithReplies>;
