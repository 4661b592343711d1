#pragma once

// The batch modify and delete pages, the reimbursement page and the refund
// page, opened by name.
void registerBillBatchRoutes();
