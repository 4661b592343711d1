#pragma once

#include "bean/faq.h"

#include <QWidget>
#include <vector>

class ServerUnreachableNotice;
class ActivityIndicator;
class QLabel;
class RowClickListView;
class FaqListModel;
class TextEditingController;

// The help centre: the cached questions for this platform, refreshed from
// the feedback service each time it opens, searchable; leads to the forum.
class GuideHomePage : public QWidget {
    Q_OBJECT
public:
    explicit GuideHomePage(QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    // The entries shown for the current search text.
    std::vector<Faq> shown() const;
    void setKeyword(const QString &text);
    RowClickListView *list() const { return _list; }
    ServerUnreachableNotice *loadNotice() const { return _error; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> load();
    void rebuild();
    void openForum();

    bool _loading = true;
    std::vector<Faq> _all;
    QString _keyword;
    ActivityIndicator *_spinner = nullptr;
    ServerUnreachableNotice *_error = nullptr;
    RowClickListView *_list = nullptr;
    FaqListModel *_model = nullptr;
    TextEditingController *_search = nullptr;
};
