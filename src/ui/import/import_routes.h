#pragma once

// The import page, its source sheet, preview, records and pack bills.
void registerImportRoutes();
