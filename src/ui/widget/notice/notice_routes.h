#pragma once

// Defines "UpgradeInfoDialog": the version history in a tall sheet.
void registerNoticeRoutes();
