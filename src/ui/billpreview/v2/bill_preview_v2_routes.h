#pragma once

// The named route of the second-generation detail sheet: "BillPreviewSheetV2"
// with "bill", and optionally "showLinkedBills" and "showActions" (both true
// when left out).
void registerBillPreviewV2Routes();
