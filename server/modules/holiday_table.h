#pragma once

#include "common/json/json.h"

struct ServerConfig;

// The holiday calendar by year: the bundled years, then those of the
// owner's `holidays_file`, which win year by year.
Json holidayTable(const ServerConfig &config);
