/*
 * Turns category operations into server requests. Each method opens a CommonRequest with a module
 * and an action, adds its form fields and posts it with the parser that fixes the result type. In
 * several methods an id of 0 or less leaves its field out, so the presence of a field is part of
 * the request's meaning. Nothing is kept between calls.
 */
#include "core/network/api/category_api.h"

#include "common/json/json_field.h"
#include "core/network/api/request_fields.h"

std::optional<CategoryDeleteCheck> CategoryDeleteCheckParser::parseFromJson(
    const std::optional<Json> &data) const
{
    // Missing data becomes a null Json and each number that is not read falls back to 0, so a
    // value is returned in either case: {"count": 3} gives count 3 and other 0.
    const Json d = data.value_or(Json());
    return CategoryDeleteCheck { optInt(d, "count", "reply", Leniency::Tolerant).value_or(0),
        optInt(d, "other", "reply", Leniency::Tolerant).value_or(0) };
}

QCoro::Task<APIResult<QList<Category>>> CategoryAPI::list(QString uid, qint64 bookId, int type) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("listv2"));
    r.userId(uid).bookId(bookId);
    // Only -1 is left out. Type 0 is a real filter, so a test for "above 0" would turn an expense
    // list into a list of all types.
    if (type != -1)
        r.type(type);
    return r.post(CateListParser());
}

QCoro::Task<APIResult<QList<CategoryIcon>>> CategoryAPI::iconList() const
{
    return CommonRequest(QStringLiteral("category"), QStringLiteral("iconlist")).post(CateIconListParser());
}

QCoro::Task<APIResult<Category>> CategoryAPI::submit(QString uid, std::optional<qint64> bookId,
    qint64 parentId, qint64 id, QString name, QString icon, int type) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("submitv2"));
    r.userId(uid).value(name).type(type).param(QStringLiteral("icon"), icon).bookId(bookId);
    // An id of 0 or -1 sends no data id, which marks the category as new.
    if (id > 0)
        r.dataId(id);
    if (parentId > 0)
        r.param(QStringLiteral("parentid"), parentId);
    return r.post(CategoryParser());
}

QCoro::Task<APIResult<QList<Category>>> CategoryAPI::submitMultiple(
    QString uid, std::optional<qint64> bookId, qint64 parentId, Json categories, int type) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("submitmultiple"));
    r.userId(uid).value(categories).type(type).bookId(bookId);
    if (parentId > 0)
        r.param(QStringLiteral("parentid"), parentId);
    return r.post(CateListParser());
}

QCoro::Task<APIResult<EmptyValue>> CategoryAPI::reorder(QString uid, QList<qint64> order) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("reorder2"));
    // The array keeps the order of the list, and that order is the whole message.
    r.userId(uid).value(idArray(order));
    return r.post(EmptyParser());
}

QCoro::Task<APIResult<Category>> CategoryAPI::moveSubCategory(QString uid, qint64 id, qint64 parentId) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("movesubcate"));
    // Unlike in changeLevel, the parent is sent whatever its value.
    r.userId(uid).dataId(id).param(QStringLiteral("parentid"), parentId);
    return r.post(CategoryParser());
}

QCoro::Task<APIResult<Category>> CategoryAPI::changeLevel(QString uid, qint64 id, qint64 parentId) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("changelevel"));
    r.userId(uid).dataId(id);
    // For parentId 0 only the user and the category id are sent.
    if (parentId > 0)
        r.param(QStringLiteral("parentid"), parentId);
    return r.post(CategoryParser());
}

QCoro::Task<APIResult<qint64>> CategoryAPI::deleteCategory(QString uid, qint64 id, qint64 newCateId) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("deletev2"));
    r.userId(uid).dataId(id);
    if (newCateId > 0)
        r.param(QStringLiteral("newcateid"), newCateId);
    return r.post(IntValueParser());
}

QCoro::Task<APIResult<CategoryDeleteCheck>> CategoryAPI::deleteCheck(QString uid, qint64 id) const
{
    CommonRequest r(QStringLiteral("category"), QStringLiteral("deletecheckv2"));
    r.userId(uid).dataId(QString::number(id));
    return r.post(CategoryDeleteCheckParser());
}
