#pragma once

#include "bean/record_services.h"
#include "core/core/bill/bill_entry_fixture.h"
#include "core/functions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QTest>

#include <functional>
#include <memory>

// The bill entry fixture (a signed-in user, accounts, a fresh database)
// behind a window with a navigator; pages of other features and toasts are
// recorded instead of shown.
class BillPreviewFixture : public BillEntryFixture {
public:
    struct Opened {
        QString page;
        QVariantMap params;
    };

    void SetUp() override
    {
        BillEntryFixture::SetUp();
        // Bill titles read the record texts; the keys stand for them here.
        if (!RecordServices::instance().text)
            RecordServices::instance().text = [](const QString &key) { return key; };
        ThemeState::instance().setThemeId(kThemeIdLight);
        host = std::make_unique<QWidget>();
        host->resize(900, 700);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(0, 0, 900, 700));
        home = new QWidget();
        nav->pushPage(home, "/");
        host->show();
        // The pages of other features the sheet opens by name, recorded.
        for (const char *name : { "SubmitBillPage", "RefundSubmitPage", "AppendDebtPage", "SingleStatPage",
                 "RepeatTaskTabPage", "AssetDetailPage", "ImagePreviewPage" }) {
            const QString page = QString::fromLatin1(name);
            NamedRoutes::define(page, [this, page](const QVariantMap &params) {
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
        host.reset();
        pumpEvents(5);
        BillEntryFixture::TearDown();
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
    template<typename T = QWidget> T *find(const QString &name = QString()) const
    {
        return nav->findChild<T *>(name);
    }
    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *home = nullptr;
    std::vector<Opened> opened;
    QStringList shown;
};
