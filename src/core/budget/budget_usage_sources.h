#pragma once

// Connects the budget table's usage figures to the bill table and the
// statistics item: which bills a book's or a category's budget counts and
// how much each one spends in budget mode. Called once by the start-up wiring.
void installBudgetUsageSources();
