#pragma once

// The routes of the bill detail screens, defined once at start-up:
// "BillPreviewSheet" (args "bill") and
// "BaoxiaoPackDetailPage" (args "bill": the pack row).
void registerBillPreviewRoutes();
