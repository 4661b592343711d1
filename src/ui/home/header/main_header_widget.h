#pragma once

#include "bean/billlist/home_page_data_list.h"
#include "core/home_page/main_header_rules.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class DVTappable;

// The header card over the home bill list: the book's cover with the
// period's totals over it, one large and two on the bottom line, and while
// signed in a pill with the book's name that opens the book list. A long
// press on the amounts cycles which total is the large one (stored per user).
class MainHeaderWidget : public QWidget, public BaseState {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    MainHeaderWidget(std::shared_ptr<const HomePageDataList> list,
        std::optional<QString> cover = std::nullopt, bool coverOnly = false, bool isV2 = false,
        QWidget *parent = nullptr);
    ~MainHeaderWidget() override;

    // The host hands a new period list; the header redraws.
    // `totals`: the period's, when the list holds only part of it.
    void setList(std::shared_ptr<const HomePageDataList> list, std::optional<StatSet> totals = std::nullopt);
    // While the period's figures are being read: a spinner instead of them.
    void setLoading(bool loading);
    bool loading() const { return _loading; }
    // Replaces the shown cover (the book editing page's preview).
    void setCover(std::optional<QString> cover);

    int previewMode() const { return _previewMode; }
    void switchPreviewMode();
    HeaderPreview preview() const;
    QString shownCover() const;
    bool showsPicture() const;
    // Width to height of the card.
    double aspectRatio() const;
    DVTappable *bookEntry() const { return _bookEntry; }

    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void rebuild();
    void loadPicture();
    QCoro::Task<> decodePicture(QString url, QByteArray bytes);
    void layoutEntry();

    std::shared_ptr<const HomePageDataList> _list;
    std::optional<StatSet> _totals;
    bool _loading = false;
    QWidget *_spinner = nullptr;
    std::optional<QString> _cover;
    bool _coverOnly;
    bool _isV2;
    int _previewMode = 2;
    QImage _picture;
    QString _pictureUrl;
    QString _decodingUrl; // a decode of it is running on a worker
    DVTappable *_bookEntry = nullptr;
    QTimer _longPress;
};
