#pragma once

#include "ui/home/duties/home_page_duties.h"

// The duties' view of the displayed period, wired to the shared holders.
HomePageDuties::PeriodHooks homePeriodHooks();
