#pragma once

// The scheduled-bill pages: the recurring and instalment tab page, the
// repeat task editor and the bill records of a task.
void registerCycleRoutes();
