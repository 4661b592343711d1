#include "core/book/book_reads_presenter.h"

#include "support/presenter_fixture.h"

namespace {

class BookReadsPresenterTest : public PresenterFixture { };

// The book types stored here, as the type sheet reads them before asking the
// server: every stored row, in the table's order. The read outlives the
// statement that starts it, so it must not lean on a DAO gone by then (the
// sheet crashed on that; the address sanitizer build sees it here).
TEST_F(BookReadsPresenterTest, LocalTypesAreTheStoredRows)
{
    for (const Json &row : { Json { { "type", 1 }, { "name", "日常" }, { "desc", "d" } },
             Json { { "type", 2 }, { "name", "旅行" }, { "desc", "t" }, { "range", "month" } } })
        putRow(QStringLiteral("book_type"), row);
    BookReadsPresenter presenter;
    const Result<QList<BookType>> types = awaitTask(presenter.localTypes());
    ASSERT_TRUE(types.ok());
    ASSERT_EQ(types.value().size(), 2);
    EXPECT_EQ(types.value()[0].type, 1);
    EXPECT_EQ(types.value()[0].name, QStringLiteral("日常"));
    EXPECT_EQ(types.value()[1].type, 2);
    EXPECT_EQ(types.value()[1].range, QStringLiteral("month"));
}

} // namespace
