#pragma once

#include "common/records/record_services.h"
#include "core/core/bill/bill_entry_fixture.h"
#include "core/functions.h"
#include "database/bill_dao.h"
#include "ui/navigator/nav_host.h"

// The bill entry fixture (a signed-in user, accounts, a fresh database)
// behind a window with a navigator; pages of other features and toasts are
// recorded instead of shown.
class BillPreviewFixture : public NavHost<BillEntryFixture> {
public:
    struct Opened {
        QString page;
        QVariantMap params;
    };

    BillPreviewFixture()
    {
        hostSize = QSize(900, 700);
        appRoutes = false;
    }
    void SetUp() override
    {
        NavHost<BillEntryFixture>::SetUp();
        // Bill titles read the record texts; the keys stand for them here.
        if (!RecordServices::instance().text)
            RecordServices::instance().text = [](const QString &key) { return key; };
        // The pages of other features the sheet opens by name, recorded.
        for (RouteName name : { Routes::kSubmitBill, Routes::kRefundSubmit, Routes::kAppendDebt,
                 Routes::kSingleStat, Routes::kRepeatTaskTab, Routes::kAssetDetail }) {
            const QString page = name;
            NamedRoutes::define(name, [this, page](const QVariantMap &params) {
                opened.push_back({ page, params });
                return pageRoute(page, new QWidget());
            });
        }
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        NamedRoutes::resetForTest();
        NavHost<BillEntryFixture>::TearDown();
    }

    // Through the entry rules, an expense of 30 from account A (100); the
    // row as stored, with its linked bills.
    void enterExpenseOf30(std::optional<Bill> *stored)
    {
        auto entry = open();
        entry->onChooseAsset(Bill::Spend, accountRecord(A));
        amount(*entry, QStringLiteral("30"));
        ASSERT_TRUE(entry->onSave(false));
        ASSERT_TRUE(finish(*entry));
        ASSERT_DOUBLE_EQ(balance(A), 70);
        *stored = awaitTask(BillDao().findById(lastSaved->id, true, true));
        ASSERT_TRUE(stored->has_value());
    }
    // Confirms the delete dialog that the sheet opened.
    void confirmDelete()
    {
        ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
        tap(find(QStringLiteral("confirm_delete_button")));
    }

    std::vector<Opened> opened;
    QStringList shown;
};
