#pragma once

#include "core/batch/batch_bills_fixture.h"
#include "core/batch/bill_batch_notifier.h"
#include "ui/navigator/nav_host.h"

// The scratch database and server behind a window with a navigator and the
// app's named routes, for driving the batch, reimbursement and refund screens.
class BatchUiFixture : public NavHost<BatchBillsFixture> {
protected:
    BatchUiFixture() { hostSize = QSize(420, 760); }
    void SetUp() override
    {
        NavHost<BatchBillsFixture>::SetUp();
        billBatchProvider().resetForTest();
    }
    void TearDown() override
    {
        billBatchProvider().resetForTest();
        NavHost<BatchBillsFixture>::TearDown();
    }
};
