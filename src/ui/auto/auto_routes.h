#pragma once

// The pages of automatic bookkeeping, by route name:
//   Routes::kAutoRecordSettings the automation settings page (also the "auto_record" link);
//   Routes::kAutoBillLog        the recognition logs;
//   Routes::kAutoBillLogDetail  {"billId": int, "log": the log's row map as JSON text};
//   Routes::kShortcutsAiSetting {"usage": the month's quota map, or none}.

void registerAutoRoutes();
