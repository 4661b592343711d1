/*
 * Turns the feedback service's JSON into typed records and back. Small helpers split keys into
 * required and optional ones and read nested objects and lists; the record readers are built on
 * them and call one another for inner parts, so a page reads its main comments, a main comment
 * reads its author and replies, and a reply reads its attachments. A bad value at any depth raises
 * an exception that nothing here catches, so a caller gets a complete record or none. Writers
 * follow the same nesting in the other direction. Nothing is remembered between calls.
 */
#include "services/fabletrove/fabletrove_models.h"

#include "common/json/json_field.h"

namespace {

// Record name handed to the shared field readers. One name serves for all the records, so it
// doesn't tell which kind of record failed.
constexpr const char *kRec = "feedback record";

// Looks up a key and folds "absent" and "null" into one result, nullptr, so callers need a single
// test. The pointer refers into j and is valid only while j lives unchanged. A j that isn't an
// object throws, because there would be nothing to search.
const Json *field(const Json &j, const char *key)
{
    if (!j.is_object())
        throw JsonFormatError(QStringLiteral("expected an object for %1").arg(QLatin1String(key)));
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

// Never returns, and callers depend on that: reqObject and listOf go straight on to use the value
// after their check. For key "author" and kind "an object" the text reads "author must be an
// object".
[[noreturn]] void wrongKind(const char *key, const char *kind)
{
    throw JsonFormatError(QStringLiteral("%1 must be %2").arg(QLatin1String(key), QLatin1String(kind)));
}

// Tries the form with milliseconds first and the plain ISO form only if that gives an invalid
// date. An invalid QDateTime never leaves this function; text that fits neither form, the empty
// string included, throws with the key's name.
QDateTime parseDate(const QString &text, const char *key)
{
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid())
        wrongKind(key, "an ISO-8601 date-time");
    return d;
}

QDateTime reqDate(const Json &j, const char *key)
{
    return parseDate(reqText(j, key, kRec), key);
}

// An invalid date, such as the one in a default-built record, is written as null. Milliseconds are
// always written, so a time read as 12:30:05 goes out as 12:30:05.000. Reading a null back through
// reqDate fails, so a record needs real dates to survive a round trip.
Json dateJson(const QDateTime &d)
{
    return d.isValid() ? Json(toStd(d.toString(Qt::ISODateWithMs))) : Json(nullptr);
}

// Unset becomes null, while an empty text stays an empty text; the two must not be merged, or a
// reader could no longer tell them apart.
Json textJson(const std::optional<QString> &v)
{
    return v ? Json(toStd(*v)) : Json(nullptr);
}

Json numberJson(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

// A null counts as missing here, not as a wrong kind, because field returns nullptr for both. The
// result is a reference into j, so j must outlive its use.
const Json &reqObject(const Json &j, const char *key)
{
    const Json *v = field(j, key);
    if (!v)
        throw MissingKeysError(QStringLiteral("feedback record"), { QString::fromLatin1(key) });
    if (!v->is_object())
        wrongKind(key, "an object");
    return *v;
}

// Absent or null gives nullptr, but a value of another kind still throws: optional means the key
// may be left out, not that it may hold something else.
const Json *optObject(const Json &j, const char *key)
{
    const Json *v = field(j, key);
    if (v && !v->is_object())
        wrongKind(key, "an object");
    return v;
}

// Reads the elements in order through T::fromJson. One bad element throws out of the loop and the
// whole list is lost; there is no skipping of single entries. T needs a static fromJson.
template<typename T> std::vector<T> listOf(const Json &v, const char *key)
{
    if (!v.is_array())
        wrongKind(key, "a list");
    std::vector<T> out;
    out.reserve(v.size());
    for (const Json &e : v)
        out.push_back(T::fromJson(e));
    return out;
}

// Keeps "no list" apart from "empty list": an absent or null key gives nullopt, while [] gives a
// vector with no elements. listJson writes the same two cases back as null and [].
template<typename T> std::optional<std::vector<T>> optList(const Json &j, const char *key)
{
    const Json *v = field(j, key);
    return v ? std::optional<std::vector<T>>(listOf<T>(*v, key)) : std::nullopt;
}

template<typename T> Json listJson(const std::optional<std::vector<T>> &v)
{
    if (!v)
        return nullptr;
    Json a = Json::array();
    for (const T &e : *v)
        a.push_back(e.toJson());
    return a;
}

// Only a missing or null object gives nullopt. An object that is there but incomplete makes
// T::fromJson throw, and that ends the reading of the enclosing record too.
template<typename T> std::optional<T> optRecord(const Json &j, const char *key)
{
    const Json *v = optObject(j, key);
    return v ? std::optional<T>(T::fromJson(*v)) : std::nullopt;
}

template<typename T> Json recordJson(const std::optional<T> &v)
{
    return v ? v->toJson() : Json(nullptr);
}

// Exact, case-sensitive search: "PENDING" matches in kStatus, "pending" does not. An unknown name
// gives nullopt, and each caller decides whether to fall back or to throw. The table size is
// deduced, so a new row needs no change here.
template<typename E, size_t N>
std::optional<E> byWireName(const QString &name, const std::pair<E, const char *> (&table)[N])
{
    for (const auto &[e, n] : table)
        if (name == QLatin1String(n))
            return e;
    return std::nullopt;
}

// The reverse search, by enumerator. The empty text is reached only for a value with no row, so a
// new enumerator needs a row in its table, or it would be written as an empty string.
template<typename E, size_t N> QString wire(E v, const std::pair<E, const char *> (&table)[N])
{
    for (const auto &[e, n] : table)
        if (e == v)
            return QString::fromLatin1(n);
    return {};
}

// Each row carries its own enumerator, so the order of rows in these three tables is free. The
// texts are what goes over the wire and must match the service exactly.
const std::pair<FeedbackStatus, const char *> kStatus[] = { { FeedbackStatus::pending, "PENDING" },
    { FeedbackStatus::inProgress, "IN_PROGRESS" }, { FeedbackStatus::resolved, "RESOLVED" },
    { FeedbackStatus::hidden, "HIDDEN" }, { FeedbackStatus::deleted, "DELETED" } };
const std::pair<FeedbackType, const char *> kType[] = { { FeedbackType::advice, "ADVICE" },
    { FeedbackType::error, "ERROR" }, { FeedbackType::ask, "ASK" }, { FeedbackType::help, "HELP" },
    { FeedbackType::notice, "NOTICE" }, { FeedbackType::other, "OTHER" } };
const std::pair<FileType, const char *> kFile[]
    = { { FileType::IMG, "IMG" }, { FileType::VID, "VID" }, { FileType::DOC, "DOC" },
          { FileType::TXT, "TXT" }, { FileType::FREF, "FREF" }, { FileType::CREF, "CREF" } };
// Unlike the tables above, these two arrays are indexed by the enum's integer value. Their order
// and length must follow the enum declarations, or enumText would give the wrong name or read past
// the end.
const char *kStatusNames[] = { "pending", "inProgress", "resolved", "hidden", "deleted" };
const char *kTypeNames[] = { "advice", "error", "ask", "help", "notice", "other" };

} // namespace

QString wireName(FeedbackStatus v)
{
    return wire(v, kStatus);
}
QString wireName(FeedbackType v)
{
    return wire(v, kType);
}
QString wireName(FileType v)
{
    return wire(v, kFile);
}
// Gives the enumerator's own spelling, not the wire text: inProgress has value 1, picks
// kStatusNames[1] and yields "FeedbackStatus.inProgress", where wireName yields "IN_PROGRESS".
QString enumText(FeedbackStatus v)
{
    return QStringLiteral("FeedbackStatus.") + QLatin1String(kStatusNames[int(v)]);
}
QString enumText(FeedbackType v)
{
    return QStringLiteral("FeedbackType.") + QLatin1String(kTypeNames[int(v)]);
}
// Needs no name array of its own, since the file types' wire texts are spelled like their
// enumerators: IMG gives "FileType.IMG".
QString enumText(FileType v)
{
    return QStringLiteral("FileType.") + wireName(v);
}

// Filled by position. username and avatar have the same type, so swapping those members in the
// struct would compile and silently swap their values here.
Author Author::fromJson(const Json &j)
{
    return Author { reqText(j, "id", kRec), optText(j, "username", kRec), optText(j, "avatar", kRec) };
}

Json Author::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["username"] = textJson(username);
    j["avatar"] = textJson(avatar);
    return j;
}

// The four app fields are required and the device fields and market are optional. A client
// description that lacks, say, appPackage therefore fails the feedback or comment that contains
// it.
ClientInfo ClientInfo::fromJson(const Json &j)
{
    ClientInfo c;
    c.appVersionCode = reqInt(j, "appVersionCode", kRec, Leniency::FloatToInt);
    c.appVersionName = reqText(j, "appVersionName", kRec);
    c.appPackage = reqText(j, "appPackage", kRec);
    c.appType = reqText(j, "appType", kRec);
    c.appMarket = optText(j, "appMarket", kRec);
    c.deviceModel = optText(j, "deviceModel", kRec);
    c.deviceBrand = optText(j, "deviceBrand", kRec);
    c.deviceSysVersion = optText(j, "deviceSysVersion", kRec);
    c.deviceSysVersionInt = optText(j, "deviceSysVersionInt", kRec);
    return c;
}

Json ClientInfo::toJson() const
{
    Json j = Json::object();
    j["appVersionCode"] = appVersionCode;
    j["appVersionName"] = toStd(appVersionName);
    j["appPackage"] = toStd(appPackage);
    j["appType"] = toStd(appType);
    j["appMarket"] = textJson(appMarket);
    j["deviceModel"] = textJson(deviceModel);
    j["deviceBrand"] = textJson(deviceBrand);
    j["deviceSysVersion"] = textJson(deviceSysVersion);
    j["deviceSysVersionInt"] = textJson(deviceSysVersionInt);
    return j;
}

// Also filled by position with two members of one type, so the order must stay as declared. Both
// may be unset, which differs from a stored 0.
FeedbackMark FeedbackMark::fromJson(const Json &j)
{
    return FeedbackMark { optInt(j, "isAdmin", kRec, Leniency::FloatToInt),
        optInt(j, "isAdminReply", kRec, Leniency::FloatToInt) };
}

Json FeedbackMark::toJson() const
{
    Json j = Json::object();
    j["isAdmin"] = numberJson(isAdmin);
    j["isAdminReply"] = numberJson(isAdminReply);
    return j;
}

Attachment Attachment::fromJson(const Json &j)
{
    Attachment a;
    a.fileName = reqText(j, "fileName", kRec);
    a.fileUrl = optText(j, "fileUrl", kRec);
    const QString type = reqText(j, "fileType", kRec);
    const auto ft = byWireName(type, kFile);
    // An unknown file type throws, where an unknown feedback status or type falls back to a
    // default. The exception passes through optList, so one such attachment fails the record that
    // holds it.
    if (!ft)
        throw JsonFormatError(QStringLiteral("unknown file type %1").arg(type));
    a.fileType = *ft;
    a.referencedId = optText(j, "referencedId", kRec);
    // Reads a full nested feedback, which may have attachments with references of their own. The
    // recursion goes as deep as the JSON does.
    if (const Json *f = optObject(j, "referencedFeedback"))
        a.referencedFeedback = std::make_shared<Feedback>(Feedback::fromJson(*f));
    return a;
}

Json Attachment::toJson() const
{
    Json j = Json::object();
    j["fileName"] = toStd(fileName);
    j["fileUrl"] = textJson(fileUrl);
    j["fileType"] = toStd(wireName(fileType));
    j["referencedId"] = textJson(referencedId);
    j["referencedFeedback"] = referencedFeedback ? referencedFeedback->toJson() : Json(nullptr);
    return j;
}

Feedback Feedback::fromJson(const Json &j)
{
    Feedback f;
    f.id = reqText(j, "id", kRec);
    f.content = reqText(j, "content", kRec);
    // The key must be there, but an unknown value is read as pending. The original text is not
    // kept, so toJson then writes "PENDING".
    f.status = byWireName(reqText(j, "status", kRec), kStatus).value_or(FeedbackStatus::pending);
    // Three cases: no type leaves the member unset, a known name gives its enumerator, and an
    // unknown name becomes other. Only the first is written back as null.
    if (const auto t = optText(j, "type", kRec))
        f.type = byWireName(*t, kType).value_or(FeedbackType::other);
    f.author = Author::fromJson(reqObject(j, "author"));
    f.pinned = optBool(j, "pinned", kRec).value_or(false);
    f.readCount = optInt(j, "readCount", kRec, Leniency::FloatToInt).value_or(0);
    f.commentCount = optInt(j, "commentCount", kRec, Leniency::FloatToInt).value_or(0);
    f.likeCount = optInt(j, "likeCount", kRec, Leniency::FloatToInt).value_or(0);
    f.liked = optBool(j, "liked", kRec).value_or(false);
    // The one flag here that defaults to true: a reply without the key leaves commenting open.
    f.allowComment = optBool(j, "allowComment", kRec).value_or(true);
    f.createdAt = reqDate(j, "createdAt");
    f.updatedAt = reqDate(j, "updatedAt");
    f.clientInfo = optRecord<ClientInfo>(j, "clientInfo");
    // Kept as raw JSON with its inner keys unchecked; only its being an object is enforced.
    if (const Json *c = optObject(j, "customInfo"))
        f.customInfo = *c;
    f.mark = optRecord<FeedbackMark>(j, "mark");
    f.attachments = optList<Attachment>(j, "attachments");
    return f;
}

Json Feedback::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["content"] = toStd(content);
    j["status"] = toStd(wireName(status));
    j["type"] = type ? Json(toStd(wireName(*type))) : Json(nullptr);
    j["author"] = author.toJson();
    j["pinned"] = pinned;
    j["readCount"] = readCount;
    j["commentCount"] = commentCount;
    j["likeCount"] = likeCount;
    j["liked"] = liked;
    j["allowComment"] = allowComment;
    j["createdAt"] = dateJson(createdAt);
    j["updatedAt"] = dateJson(updatedAt);
    j["clientInfo"] = recordJson(clientInfo);
    j["customInfo"] = customInfo ? *customInfo : Json(nullptr);
    j["mark"] = recordJson(mark);
    j["attachments"] = listJson(attachments);
    return j;
}

// Returns a changed copy and leaves this record as it was. The attachments are copied too, but
// their referencedFeedback pointers still share the same objects.
Feedback Feedback::copyWith(qint64 newCommentCount) const
{
    Feedback f = *this;
    f.commentCount = newCommentCount;
    return f;
}

// The display members for floors are not read and keep their initial values until the setters are
// called. Status stays plain text here, so a value unknown to FeedbackStatus survives unchanged.
Comment Comment::fromJson(const Json &j)
{
    Comment c;
    c.id = reqText(j, "id", kRec);
    c.content = reqText(j, "content", kRec);
    c.author = Author::fromJson(reqObject(j, "author"));
    c.parentId = optText(j, "parentId", kRec);
    c.parentUserName = optText(j, "parentUserName", kRec);
    c.parentUserId = optText(j, "parentUserId", kRec);
    c.pinned = optBool(j, "pinned", kRec).value_or(false);
    c.replyCount = optInt(j, "replyCount", kRec, Leniency::FloatToInt).value_or(0);
    c.totalReplyCount = optInt(j, "totalReplyCount", kRec, Leniency::FloatToInt).value_or(0);
    c.createdAt = reqDate(j, "createdAt");
    c.clientInfo = optRecord<ClientInfo>(j, "clientInfo");
    c.mark = optRecord<CommentMark>(j, "mark");
    c.attachments = optList<Attachment>(j, "attachments");
    c.status = optText(j, "status", kRec);
    c.feedbackId = optText(j, "feedbackId", kRec);
    return c;
}

Json Comment::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["content"] = toStd(content);
    j["author"] = author.toJson();
    j["parentId"] = textJson(parentId);
    j["parentUserName"] = textJson(parentUserName);
    j["parentUserId"] = textJson(parentUserId);
    j["pinned"] = pinned;
    j["replyCount"] = replyCount;
    j["totalReplyCount"] = totalReplyCount;
    j["createdAt"] = dateJson(createdAt);
    j["clientInfo"] = recordJson(clientInfo);
    j["mark"] = recordJson(mark);
    j["attachments"] = listJson(attachments);
    j["status"] = textJson(status);
    j["feedbackId"] = textJson(feedbackId);
    return j;
}

// Stricter than the other readers: the list, the three counters and both flags must all be
// present, since no defaults are supplied for them.
PagedReplies PagedReplies::fromJson(const Json &j)
{
    PagedReplies p;
    const Json *content = field(j, "content");
    if (!content)
        throw MissingKeysError(QStringLiteral("replies"), { QStringLiteral("content") });
    p.content = listOf<Comment>(*content, "content");
    p.currentPage = reqInt(j, "currentPage", kRec, Leniency::FloatToInt);
    p.totalPages = reqInt(j, "totalPages", kRec, Leniency::FloatToInt);
    p.totalElements = reqInt(j, "totalElements", kRec, Leniency::FloatToInt);
    p.hasNext = reqBool(j, "hasNext", kRec);
    p.hasPrevious = reqBool(j, "hasPrevious", kRec);
    return p;
}

Json PagedReplies::toJson() const
{
    Json j = Json::object();
    // Wrapped in an optional only to reuse listJson. The optional is always set, so an empty reply
    // list is written as [] and never as null, which fromJson would refuse.
    j["content"] = listJson(std::optional<std::vector<Comment>>(content));
    j["currentPage"] = currentPage;
    j["totalPages"] = totalPages;
    j["totalElements"] = totalElements;
    j["hasNext"] = hasNext;
    j["hasPrevious"] = hasPrevious;
    return j;
}

// The replies object is required even for a comment without replies; such a comment needs one with
// an empty content list.
MainCommentWithReplies MainCommentWithReplies::fromJson(const Json &j)
{
    MainCommentWithReplies m;
    m.id = reqText(j, "id", kRec);
    m.content = reqText(j, "content", kRec);
    m.author = Author::fromJson(reqObject(j, "author"));
    m.createdAt = reqDate(j, "createdAt");
    m.mark = optRecord<CommentMark>(j, "mark");
    m.status = optText(j, "status", kRec);
    m.clientInfo = optRecord<ClientInfo>(j, "clientInfo");
    m.attachments = optList<Attachment>(j, "attachments");
    m.replies = PagedReplies::fromJson(reqObject(j, "replies"));
    m.pinned = optBool(j, "pinned", kRec).value_or(false);
    return m;
}

Json MainCommentWithReplies::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["content"] = toStd(content);
    j["author"] = author.toJson();
    j["createdAt"] = dateJson(createdAt);
    j["mark"] = recordJson(mark);
    j["status"] = textJson(status);
    j["clientInfo"] = recordJson(clientInfo);
    j["attachments"] = listJson(attachments);
    j["replies"] = replies.toJson();
    j["pinned"] = pinned;
    return j;
}

// Checks the full shape of the page envelope but keeps only the elements and the last flag.
template<typename T> Page<T> Page<T>::fromJson(const Json &j)
{
    requireKeys(j, "page",
        { "content", "totalElements", "totalPages", "size", "number", "first", "last", "empty",
            "numberOfElements" });
    // Called for their checks alone, with the results dropped: a page whose counters have the
    // wrong kind is refused although the numbers aren't stored.
    for (const char *k : { "totalElements", "totalPages", "size", "number", "numberOfElements" })
        reqInt(j, k, kRec, Leniency::FloatToInt);
    for (const char *k : { "first", "empty" })
        reqBool(j, k, kRec);
    Page<T> p;
    // Indexing a const JSON object needs the key to exist, which is why requireKeys has to run
    // first.
    p.content = listOf<T>(j["content"], "content");
    p.last = reqBool(j, "last", kRec);
    return p;
}

// The body of Page::fromJson is only visible in this source, so its code must be generated here.
// Another element type needs its own line like this one, or linking fails.
template struct Page<MainCommentWithReplies>;

// Members not set here keep the initial values from the struct. The FAQ is off in this case,
// whereas a reply that merely omits faqEnabled turns it on.
ProjectConfig ProjectConfig::defaults()
{
    ProjectConfig c;
    c.feedbackPrompt = QStringLiteral("请描述您的问题或建议...");
    c.commentPrompt = QStringLiteral("请输入评论...");
    c.faqEnabled = false;
    return c;
}

// No key is required, so an empty object gives a usable configuration. The fallbacks repeat the
// struct's member initializers; a change to one has to be made in both places.
ProjectConfig ProjectConfig::fromJson(const Json &j)
{
    ProjectConfig c;
    c.feedbackPrompt = optText(j, "feedbackPrompt", kRec);
    c.commentPrompt = optText(j, "commentPrompt", kRec);
    c.feedbackEnabled = optBool(j, "feedbackEnabled", kRec).value_or(true);
    c.commentEnabled = optBool(j, "commentEnabled", kRec).value_or(true);
    c.feedbackAttachmentEnabled = optBool(j, "feedbackAttachmentEnabled", kRec).value_or(true);
    c.commentAttachmentEnabled = optBool(j, "commentAttachmentEnabled", kRec).value_or(true);
    c.guestFeedbackEnabled = optBool(j, "guestFeedbackEnabled", kRec).value_or(false);
    c.guestCommentEnabled = optBool(j, "guestCommentEnabled", kRec).value_or(false);
    c.feedbackMaxContentLength
        = optInt(j, "feedbackMaxContentLength", kRec, Leniency::FloatToInt).value_or(3000);
    c.commentMaxContentLength
        = optInt(j, "commentMaxContentLength", kRec, Leniency::FloatToInt).value_or(3000);
    c.maxAttachments = optInt(j, "maxAttachments", kRec, Leniency::FloatToInt).value_or(10);
    // 10485760 is 10 × 1024 × 1024.
    c.maxUploadFileSize = optInt(j, "maxUploadFileSize", kRec, Leniency::FloatToInt).value_or(10485760);
    c.faqEnabled = optBool(j, "faqEnabled", kRec).value_or(true);
    c.createdAt = optText(j, "createdAt", kRec);
    c.updatedAt = optText(j, "updatedAt", kRec);
    return c;
}

Json ProjectConfig::toJson() const
{
    Json j = Json::object();
    j["feedbackPrompt"] = textJson(feedbackPrompt);
    j["commentPrompt"] = textJson(commentPrompt);
    j["feedbackEnabled"] = feedbackEnabled;
    j["commentEnabled"] = commentEnabled;
    j["feedbackAttachmentEnabled"] = feedbackAttachmentEnabled;
    j["commentAttachmentEnabled"] = commentAttachmentEnabled;
    j["guestFeedbackEnabled"] = guestFeedbackEnabled;
    j["guestCommentEnabled"] = guestCommentEnabled;
    j["feedbackMaxContentLength"] = feedbackMaxContentLength;
    j["commentMaxContentLength"] = commentMaxContentLength;
    j["maxAttachments"] = maxAttachments;
    j["maxUploadFileSize"] = maxUploadFileSize;
    j["faqEnabled"] = faqEnabled;
    j["createdAt"] = textJson(createdAt);
    j["updatedAt"] = textJson(updatedAt);
    return j;
}

// Walks the JSON form, so a field added to toJson shows up here without further work.
QString ProjectConfig::toString() const
{
    const Json j = toJson();
    QStringList parts;
    for (auto it = j.begin(); it != j.end(); ++it) {
        QString v;
        // Texts are taken out with get, because dump would put JSON quotes around them. Numbers
        // and flags go through dump, giving forms such as "faqEnabled: true".
        if (it->is_null())
            v = QStringLiteral("null");
        else if (it->is_string())
            v = fromStd(it->get<std::string>());
        else
            v = fromStd(it->dump());
        // The first value gets no key, since the literal below already supplies "feedbackPrompt:
        // ". This relies on feedbackPrompt being the first entry of the walk.
        parts << (parts.isEmpty() ? QString() : QString::fromStdString(it.key()) + QStringLiteral(": ")) + v;
    }
    return QStringLiteral("ProjectConfig(feedbackPrompt: ") + parts.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

FaqItem FaqItem::fromJson(const Json &j)
{
    FaqItem f;
    f.id = reqText(j, "id", kRec);
    f.title = reqText(j, "title", kRec);
    f.answer = optText(j, "answer", kRec);
    f.url = optText(j, "url", kRec);
    f.keywords = optText(j, "keywords", kRec);
    // Read by hand because listOf needs elements with a fromJson. An absent or null key leaves
    // platforms unset, [] gives an empty list, and a single non-text element refuses the whole
    // item.
    if (const Json *p = field(j, "platforms")) {
        if (!p->is_array())
            wrongKind("platforms", "a list");
        QStringList list;
        for (const Json &e : *p) {
            if (!e.is_string())
                wrongKind("platforms", "a list of texts");
            list << fromStd(e.get<std::string>());
        }
        f.platforms = list;
    }
    f.sortOrder = optInt(j, "sortOrder", kRec, Leniency::FloatToInt).value_or(0);
    return f;
}

Json FaqItem::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["title"] = toStd(title);
    j["answer"] = textJson(answer);
    j["url"] = textJson(url);
    j["keywords"] = textJson(keywords);
    if (platforms) {
        Json a = Json::array();
        for (const QString &p : *platforms)
            a.push_back(toStd(p));
        j["platforms"] = a;
    } else {
        j["platforms"] = nullptr;
    }
    j["sortOrder"] = sortOrder;
    return j;
}

FaqListResponse FaqListResponse::fromJson(const Json &j)
{
    FaqListResponse r;
    r.version = reqText(j, "version", kRec);
    // An empty list is a valid answer; a missing or null one is an error. Entries stay in the
    // order received, as sortOrder is stored but not applied here.
    const Json *items = field(j, "items");
    if (!items)
        throw MissingKeysError(QStringLiteral("faq list"), { QStringLiteral("items") });
    r.items = listOf<FaqItem>(*items, "items");
    return r;
}

Json FaqListResponse::toJson() const
{
    Json j = Json::object();
    j["version"] = toStd(version);
    Json a = Json::array();
    for (const FaqItem &i : items)
        a.push_back(i.toJson());
    j["items"] = a;
    return j;
}
