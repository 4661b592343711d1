#pragma once

#include "bean/book.h"
#include "bean/merge_book_result.h"
#include "core/presenter/presenter.h"

#include <QObject>
#include <QString>

#include <optional>

// The steps of merging one book into another, in order.
enum class MigrationStep { prepareSync = 0, selectTarget = 1, migrating = 2, completed = 3 };

// Where the check for bills still waiting to be pushed stands.
struct PrepareSyncState {
    enum class Kind { Checking, Syncing, Passed, HasUnsyncedBills, Failed };
    Kind kind = Kind::Checking;
    QString message; // Failed only
    bool operator==(const PrepareSyncState &) const = default;
};

// Where the merge request and the pull after it stand.
struct MigratingState {
    enum class Kind { Submitting, SyncingTargetBook, Failed, DoneButSyncFailed };
    Kind kind = Kind::Submitting;
    QString message; // the failures only
    // The merge failed at this step: "submit" (the server refused it) or
    // "store" (the local clean-up after it); empty otherwise.
    QString failedStep;
    // A merge that reached no server: the address tried. Nothing was sent,
    // so the page says that rather than that some bills were left behind.
    std::optional<QString> unreachable;
    bool operator==(const MigratingState &) const = default;
};

// What the merge page shows; replaced whole on every change.
struct MergeBookUiState {
    MigrationStep step = MigrationStep::prepareSync;
    PrepareSyncState prepareSyncState;
    MigratingState migratingState;
    std::optional<MergeBookResult> result;

    // Left-out arguments keep their values; a field never goes back to none.
    MergeBookUiState copyWith(std::optional<MigrationStep> step = std::nullopt,
        std::optional<PrepareSyncState> prepareSyncState = std::nullopt,
        std::optional<MigratingState> migratingState = std::nullopt,
        std::optional<MergeBookResult> result = std::nullopt) const;
    bool operator==(const MergeBookUiState &) const = default;
};

// The merge of one book into another as four steps: no bill may be waiting
// to be pushed, the books are chosen, the server merges, the target is
// pulled again. It holds no view; its page listens to `changed`.
class MergeBookController : public QObject {
    Q_OBJECT
public:
    // `book` becomes the source only when the signed-in user owns it.
    explicit MergeBookController(const Book &book, QObject *parent = nullptr);

    const MergeBookUiState &uiState() const { return _state; }
    std::optional<Book> sourceBook;
    std::optional<Book> targetBook;

    QCoro::Task<> startPrepareSyncCheck();
    QCoro::Task<> recheckPrepareSyncIfNeeded();
    void goToSelectTarget();
    bool isSharedToDefaultBlocked() const;
    QCoro::Task<> beginMigration();
    QCoro::Task<> retryTargetBookSync();

signals:
    void changed();

private:
    void set(MergeBookUiState state);
    QCoro::Task<> _runPrepareSyncCheck();
    QCoro::Task<> _recheckAfterPrepareSync();
    QCoro::Task<> _syncTarget();

    MergeBookUiState _state;
    // The merge the server accepted (source, target and its answer) while
    // its local clean-up has not been stored.
    std::optional<std::pair<qint64, std::pair<qint64, MergeBookResult>>> _accepted;
};

namespace BookWrites {
// What a merge came to: the server's answer once it accepted, then either
// a failure (of the server's step without `accepted`, else of the local
// clean-up) or the result worth showing (none when nothing moved).
struct MergeAttempt {
    std::optional<MergeBookResult> accepted;
    std::optional<Failure> failure;
    std::optional<MergeBookResult> result;
};
// The merge of `source` into `target`: the server's step unless `accepted`
// says the server took it already, then the local clean-up, whether or not
// the page that asked is still there.
QCoro::Task<MergeAttempt> merge(Book source, Book target, std::optional<MergeBookResult> accepted);
// The merge of `source` into `target` on the server.
QCoro::Task<Result<MergeBookResult>> sendMerge(Book source, Book target);
// Once the server accepted it: the source's local bills go in one
// transaction, both books' pull state is forgotten, the target becomes
// current and the lists reload, whether or not the page that asked is still
// there. Repeatable on its own when it failed.
QCoro::Task<Result<std::optional<MergeBookResult>>> storeMerge(
    Book source, Book target, MergeBookResult accepted);
} // namespace BookWrites
