/*
 * Brings a test to the labs page by clicks in the app's own window and gives it the tools to act
 * there. SetUp seeds a book, counts the currency list requests that reach the peer server and
 * records toasts. A test then calls startApp, openLabs and tapLabsRow in that order, since the
 * later steps look for widgets the earlier ones bring up. The finders return null while a widget
 * is absent, which lets waitFor poll them.
 */
#pragma once

#include "../main/app_flow_fixture.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/settings/labs/sync_reset.h"
#include "database/image_upload_trace_dao.h"
#include "generated/l10n/s.h"
#include "peer/local_http_proxy.h"
#include "ui/home/home_page.h"
#include "ui/home/side/left_side_item_widget.h"
#include "ui/home/side/pc_left_side.h"
#include "ui/settings/labs/image_upload_analysis_page.h"
#include "ui/settings/labs/labs_page.h"
#include "ui/settings/labs/proxy_settings_page.h"
#include "ui/settings/settings_page.h"
#include "ui/v2/components/input_v2.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

// The app in a desktop window, signed in, reaching the labs page the way a
// person does: the settings in the left navigation, then its labs row.
class LabsFlowFixture : public AppFlowFixture {
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        // The host sets and the location are cached per process: start from
        // the shipped ones, and leave none of this test's choices behind.
        ServerHostConfig::resetForTest();
        seedBook();
        setToastSink([this](const ToastRequest &r) { shownToasts << r.text; });
        // The proxy test's request ends here: the count tells one that got through a proxy from
        // one that was refused on the way.
        server.route("/clientweb/currencylist", [this](const PeerRequest &) {
            ++currencyHits;
            return PeerResponse::json(Json { { "ec", 200 }, { "data", Json::array() } });
        });
    }
    HomePage *home() const { return window->findChild<HomePage *>(); }
    SettingsPageContent *settings() const { return window->findChild<SettingsPageContent *>(); }
    LabsPage *labs() const { return window->findChild<LabsPage *>(); }
    // Null when the page is closed, its column is not built or the row is not in it, so a null
    // alone does not prove that the page dropped the row.
    QWidget *labsRow(const QString &id) const
    {
        LabsPage *page = labs();
        return page && page->column() ? page->column()->findChild<QWidget *>(id) : nullptr;
    }
    // Needs the home page with its left navigation on screen. The assertions leave just this
    // method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void openLabs()
    {
        for (LeftSideItemWidget *item : home()->leftSide()->items())
            if (item->key() == HomeNavKey::settings)
                tap(item);
        ASSERT_TRUE(waitFor([&] {
            SettingsPageContent *s = settings();
            return s && s->loaded() && s->column() && s->column()->findChild<QWidget *>("settings_labs");
        }));
        QWidget *row = settings()->column()->findChild<QWidget *>(QStringLiteral("settings_labs"));
        settings()->scrollArea()->ensureWidgetVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));
        // The proxy row stands for the whole page here because it is present signed in or signed
        // out.
        ASSERT_TRUE(waitFor([&] { return labsRow(QStringLiteral("labs_proxy_row")) != nullptr; }));
    }
    void tapLabsRow(const QString &id)
    {
        ASSERT_TRUE(waitFor([&] { return labsRow(id) != nullptr; })) << id.toStdString();
        QWidget *r = labsRow(id);
        labs()->findChild<QScrollArea *>()->ensureWidgetVisible(r);
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(30, r->height() / 2));
    }
    // Goes through key events because setText would pass by the field's validator. The old text is
    // removed first, so an empty text leaves an empty field.
    static void typeInto(DVInputV2 *field, const QString &text)
    {
        QLineEdit *edit = field->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    QString proxyResultText() const
    {
        auto *label = find<QLabel>(QStringLiteral("proxy_test_result"));
        return label ? label->text() : QString();
    }

    void TearDown() override
    {
        // The sink holds this fixture's pointer and must be gone before the fixture is.
        setToastSink({});
        AppFlowFixture::TearDown();
        ServerHostConfig::resetForTest();
    }
    // Once the app's own sink is in place, toasts come here.
    void recordToasts()
    {
        setToastSink([this](const ToastRequest &r) { shownToasts << r.text; });
    }

    std::atomic<int> currencyHits { 0 };
    QStringList shownToasts;
};
