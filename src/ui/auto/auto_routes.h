#pragma once

// The pages of automatic bookkeeping, by route name:
//   kSettings   the automation settings page (also the "auto_record" link);
//   kLogs       the recognition logs;
//   kLogDetail  {"billId": int, "log": the log's row map as JSON text};
//   kAiSettings {"usage": the month's quota map, or none}.
namespace AutoRoutes {
inline constexpr const char *kSettings = "AutoRecordSettingsPage";
inline constexpr const char *kLogs = "AutoBillLogPage";
inline constexpr const char *kLogDetail = "AutoBillLogDetailPage";
inline constexpr const char *kAiSettings = "ShortcutsAiSettingPage";
} // namespace AutoRoutes

void registerAutoRoutes();
