#pragma once

#include "core/database/db_error.h"

#include <functional>

// Trouble with the database file that the user must hear about, whichever
// statement ran into it: a broken file (the repair offer) or a file of a
// newer app version (a notice; the file is left alone). Reports come from
// the database thread; the handler runs on the application's thread, at
// most once per kind and run, and the start-up check shares the one offer.
class DbAlerts {
public:
    enum class Alert { Damaged, NewerVersion };

    // Without a handler reports are dropped and nothing is claimed.
    static void setHandler(std::function<void(Alert)> handler);
    // Any thread; an error of another kind is ignored.
    static void report(const DbError &error);
    // Takes the run's one repair offer; false when it was taken before.
    static bool claimRepairOffer();
    static void resetForTest();
};
