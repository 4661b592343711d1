#pragma once

// The most used coroutine tasks are compiled once, in task_instantiations.cpp;
// every other file links against that copy instead of generating its own.
#include "common/json/json_instantiations.h"

#include <QCoro/QCoroTask>

extern template class QCoro::Task<void>;
extern template class QCoro::Task<bool>;
extern template class QCoro::Task<int>;
extern template class QCoro::Task<nlohmann::ordered_json>;
extern template class QCoro::detail::TaskPromise<bool>;
extern template class QCoro::detail::TaskPromise<int>;
extern template class QCoro::detail::TaskPromise<nlohmann::ordered_json>;
