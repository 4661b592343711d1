#include "core/category/category_icon_presenter.h"
#include "core/tags/tag_manage_presenter.h"
#include "core/tags/tag_select_presenter.h"
#include "support/presenter_fixture.h"

#include <functional>

namespace {

// The tag and icon downloads nobody asked for, with the network down: they
// say nothing; a pull the user made says so once.
class OfflineListDownloadsTest : public PresenterFixture {
protected:
    void goOffline()
    {
        server.stop();
        ApiHttpClient::dropShared();
    }
};

TEST_F(OfflineListDownloadsTest, DownloadsNobodyAskedForSayNothingAndAPullSaysSo)
{
    goOffline();
    struct Case {
        const char *what;
        std::function<bool()> run; // true when the load failed, as it must
    };
    const Case quiet[] = {
        { "tag page opening",
            [] {
                TagManagePresenterImpl p(1);
                return !awaitTask(p.loadAuto(false)).ok();
            } },
        { "tag page download",
            [] {
                TagManagePresenterImpl p(1);
                return !awaitTask(p.loadFromAPI(false)).ok();
            } },
        { "tag sheet",
            [] {
                int delivered = 0;
                TagSelectPresenter p([&](QList<TagGroup>, QString) { ++delivered; });
                awaitTask(p.loadData(QString(), 1));
                // The empty local copy only: the download failed.
                return delivered == 1;
            } },
        { "icon library",
            [] {
                CategoryIconPresenter p;
                return !awaitTask(p.refresh()).ok();
            } },
    };
    for (const Case &c : quiet) {
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_TRUE(toasts.isEmpty()) << c.what << ": " << toasts.join(QLatin1Char('|')).toStdString();
        toasts.clear();
    }

    TagManagePresenterImpl pulled(1);
    EXPECT_FALSE(awaitTask(pulled.loadAuto(true)).ok());
    EXPECT_EQ(toasts.size(), 1) << toasts.join(QLatin1Char('|')).toStdString();
}

} // namespace
