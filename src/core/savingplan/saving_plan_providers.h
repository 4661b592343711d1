#pragma once

#include "core/tags/tag_providers.h"

#include <QString>

// The reload counters of the saving-plan pages, kept for the process: the
// plan list, and per plan the detail page and its deposit check.
CounterProvider &refreshSavingHomeProvider();
CounterProvider &refreshSavingDetailProvider(const QString &planId);
CounterProvider &savingDepositProvider(const QString &planId);
