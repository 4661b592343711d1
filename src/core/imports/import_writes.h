#pragma once

#include "core/network/parser/result_parsers.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>

// The server-side steps of an import that outlive the page that asked for
// them: keeping or discarding a parsed pack, and deleting a kept pack with
// its bills.
class ImportWrites {
public:
    // Confirms (`keep`) or discards the pack; the categories the server made
    // are stored either way. A kept pack refreshes the accounts and starts a
    // sync, which brings its bills.
    static QCoro::Task<Result<ImportResult>> confirm(qint64 packId, bool keep);
    // Deletes the pack on the server, then exactly its bills here in one
    // statement, then tells the bill lists.
    static QCoro::Task<Done> deletePack(qint64 packId);
};
