#pragma once

#include "core/batch/batch_bills_fixture.h"
#include "core/batch/bill_batch_notifier.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QTest>

#include <memory>

// The scratch database and server behind a window with a navigator and the
// app's named routes, for driving the batch, reimbursement and refund screens.
class BatchUiFixture : public BatchBillsFixture {
protected:
    void SetUp() override
    {
        BatchBillsFixture::SetUp();
        NamedRoutes::resetForTest();
        registerAppRoutes();
        ThemeState::instance().setThemeId(kThemeIdLight);
        billBatchProvider().resetForTest();
        host = std::make_unique<QWidget>();
        host->resize(420, 760);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(0, 0, 420, 760));
        home = new QWidget();
        nav->pushPage(home, "/");
        host->show();
    }
    void TearDown() override
    {
        billBatchProvider().resetForTest();
        host.reset();
        pumpEvents(5);
        NamedRoutes::resetForTest();
        BatchBillsFixture::TearDown();
    }

    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 8000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (done())
                return true;
            QTest::qWait(10);
        }
        return done();
    }

    template<typename T = QWidget> T *find(const QString &name) const { return nav->findChild<T *>(name); }
    QString topName() const { return nav->top() ? nav->top()->name() : QString(); }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *home = nullptr;
};
