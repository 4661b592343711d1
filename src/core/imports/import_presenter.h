#pragma once

#include "bean/asset.h"
#include "bean/import_pack.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

// What the user chose for one import.
struct ImportChoice {
    QString path;
    qint64 platformId = 0;
    qint64 bookId = -1; // -1: no book chosen
    qint64 assetId = -1; // -1: no account to link
};

// How one import ended.
struct ImportOutcome {
    enum class Kind {
        Parsed, // the server parsed the file: `pack` (may be none)
        TokenRefused, // no upload token (the request layer has told the user)
        UploadFailed, // the storage did not take the file
        Repeated, // the server has imported this file before (8001)
        Rejected, // the server refused it with its own text (8002): `message`
        Refused, // any other refusal (the request layer has told the user)
        Error, // a failure on the way: `message`
        Cancelled, // the page went away
    };
    Kind kind = Kind::Error;
    std::optional<ImportPack> pack {};
    QString message {};
};

// The import page's logic: the file check, the upload to object storage and
// the submission for parsing, plus the reads its rows need. Requests die
// with the presenter.
class ImportPresenter : public Presenter {
public:
    using Presenter::Presenter;

    // The largest accepted file and whether a size passes it.
    static qint64 maxFileSize();
    static bool fileSizeAccepted(qint64 bytes) { return bytes <= maxFileSize(); }
    // Source 66 links to subtype 13, 102 to 14; none for the others.
    static std::optional<int> bindAccountSubtype(std::optional<qint64> platformId);
    static constexpr int kRepeatCode = 8001;
    static constexpr int kRejectCode = 8002;

    // Token, upload, submission. `onUploaded` runs once, after the storage
    // confirmed the file.
    QCoro::Task<ImportOutcome> start(ImportChoice choice, std::function<void()> onUploaded);

    QCoro::Task<Result<QList<ImportPlatform>>> platforms();
    QCoro::Task<Result<int>> bookCount();
    // Every kept import of the user, in the server's order.
    QCoro::Task<Result<QList<ImportPack>>> packs();
    QCoro::Task<Result<std::vector<Asset>>> bindAccounts(int subtype);

    // The stored key, or none when the storage did not take the file.
    static QCoro::Task<std::optional<QString>> uploadFile(QString path, QString token);
};
