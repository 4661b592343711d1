/*
 * Provides the instantiation definitions for the header's extern template declarations; a type
 * declared there needs its line here to link.
 */
#include "core/coro/task_instantiations.h"

template class QCoro::Task<void>;
template class QCoro::Task<bool>;
template class QCoro::Task<int>;
template class QCoro::Task<nlohmann::ordered_json>;
template class QCoro::detail::TaskPromise<bool>;
template class QCoro::detail::TaskPromise<int>;
template class QCoro::detail::TaskPromise<nlohmann::ordered_json>;
