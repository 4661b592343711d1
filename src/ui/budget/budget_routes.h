#pragma once

// The budget management page.
void registerBudgetRoutes();
