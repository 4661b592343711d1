#pragma once

#include "core/network/abs_request.h"

#include <QList>

#include <functional>

// One inner code of a 8888 reply and the page's own reaction to it.
struct ErrorCodeHandler {
    int first = 0;
    std::function<void(const QString &message)> second;
};

// An `onRequestError` that takes over the listed inner codes of a 8888
// reply (message display and forced sign-out alike); others keep the
// default handling.
AbsRequest::ErrorCallback buildOnRequestErrorMultiple(QList<ErrorCodeHandler> pairs);
AbsRequest::ErrorCallback buildOnRequestErrorWithExtraMsg(
    int code, std::function<void(const QString &)> handler);
