/*
 * Explicitly instantiates nlohmann's ordered-JSON templates and several QCoro task templates, so
 * their member code is generated in this translation unit and other units that declare them extern
 * can link to it instead of generating their own.
 */
#include "core/json/json_instantiations.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::ordered_map<std::string, nlohmann::ordered_json>;
template class std::vector<nlohmann::ordered_json>;
template class nlohmann::detail::iter_impl<const nlohmann::ordered_json>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;
template class nlohmann::detail::json_ref<nlohmann::ordered_json>;

template class QCoro::Task<void>;
template class QCoro::Task<bool>;
template class QCoro::Task<int>;
template class QCoro::Task<nlohmann::ordered_json>;
template class QCoro::detail::TaskPromise<bool>;
template class QCoro::detail::TaskPromise<int>;
template class QCoro::detail::TaskPromise<nlohmann::ordered_json>;
