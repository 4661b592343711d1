/*
 * Builds and takes down the shared state that currency code reads: the session, the settings
 * store, the current database, the converter's flags and the toast sink. SetUp goes from the API
 * peer to the objects that depend on it, and TearDown releases them before the base fixture goes.
 * Tests fill the table with store, read it back with stored and find toast texts in shown.
 */
#pragma once

#include "bean/currency.h"
#include "core/database/database.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "currency/currency_convertor.h"
#include "database/currency_dao.h"
#include "peer/currency_peer.h"
#include "support/api_fixture.h"
#include "utils/money/dv_money_formatter.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A signed-in user against the API stand-in with its currency list, a fresh
// database and settings file, the base currency CNY and recorded toasts.
class CurrencyFixture : public ApiFixture {
public:
    // Goes through the same JSON parsing as a server reply. The parsed result is dereferenced
    // unchecked, so the values must form a valid item.
    static Currency row(const char *symbol, double baseprice, int iscommon = 0, int type = 1)
    {
        return *Currency::fromJson(CurrencyPeer::item(symbol, baseprice, iscommon, type));
    }

protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        currencies = std::make_unique<CurrencyPeer>(*peer);
        uid = signIn();
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        db = DBProvider::createForFile(dir.filePath(QStringLiteral("client.db")));
        scope = std::make_unique<DBProvider::Scope>(*db);
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        CurrencyConvertor::resetForTest();
        CurrencyConvertor::setLoadDelayForTest(0);
        DVMoneyFormatter::initFromNative();
        setToastSink([this](const ToastRequest &t) { shown << t.text; });
    }

    void TearDown() override
    {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        setToastSink(nullptr);
        CurrencyConvertor::resetForTest();
        // The scope was made from *db and is released first; the members are declared in the order
        // that gives the same result on destruction.
        scope.reset();
        db.reset();
        KV::resetForTest();
        currencies.reset();
        ApiFixture::TearDown();
    }

    void store(std::vector<Currency> rows) { awaitTask(CurrencyDao().saveAll(std::move(rows))); }

    std::vector<Currency> stored() { return awaitTask(CurrencyDao().listAll()); }

    QTemporaryDir dir;
    std::unique_ptr<CurrencyPeer> currencies;
    std::unique_ptr<DBProvider> db;
    std::unique_ptr<DBProvider::Scope> scope;
    QString uid;
    QStringList shown;
};
