#pragma once

// The saving-plan pages by name. Editors take "plan" (a SavingPlan, edit
// mode) or "mode" (the SavingsMode's name, a new plan); the deposit page
// takes "plan" and optionally "transaction" (a planned SavingTransaction).
void registerSavingPlanRoutes();
