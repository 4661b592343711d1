/*
 * Puts chainable setters on top of AbsRequest. The setters return the CommonRequest itself, so the
 * fields, header and callback of a request can be written as one expression after the module and
 * action are given.
 */
#pragma once

#include "core/network/abs_request.h"

// A request with the setters of the common form fields.
class CommonRequest : public AbsRequest {
public:
    CommonRequest(const QString &module, const QString &action) { path(module, action); }

    // Hides the base method so that a chain keeps the derived type. The explicit AbsRequest:: is
    // needed, as an unqualified call would come back here and recurse.
    template<typename V> CommonRequest &param(const QString &name, const V &value)
    {
        AbsRequest::param(name, value);
        return *this;
    }
    template<typename V> CommonRequest &value(const V &v) { return param(QStringLiteral("v"), v); }
    template<typename V> CommonRequest &userId(const V &id) { return param(QStringLiteral("uid"), id); }
    template<typename V> CommonRequest &bookId(const V &id) { return param(QStringLiteral("bookid"), id); }
    template<typename V> CommonRequest &type(const V &t) { return param(QStringLiteral("t"), t); }
    template<typename V> CommonRequest &dataId(const V &id) { return param(QStringLiteral("did"), id); }
    // Fixed at 0; a caller that wants another page passes "page" through param.
    CommonRequest &pageIndex() { return param(QStringLiteral("page"), 0); }
    CommonRequest &header(qint64 timeZoneOffsetSec)
    {
        AbsRequest::header(timeZoneOffsetSec);
        return *this;
    }
    CommonRequest &setSilent(bool v)
    {
        AbsRequest::setSilent(v);
        return *this;
    }
    CommonRequest &setOnRequestError(ErrorCallback callback)
    {
        AbsRequest::setOnRequestError(std::move(callback));
        return *this;
    }
};
