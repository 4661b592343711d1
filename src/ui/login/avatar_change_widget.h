#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class DVTappable;

// The user's avatar with the two ways to replace it: a random avatar from
// the collection, or an own picture (picked, cropped, uploaded). It only
// reports the new address; its owner stores it.
class AvatarChangeWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> avatar;
        bool showActions = false;
        bool foldable = false;
        bool confirmRandom = false;
        std::function<void(const QString &)> onChanged;
    };
    explicit AvatarChangeWidget(Options options, QWidget *parent = nullptr);

    QString current() const { return _current; }
    bool folded() const { return _folded; }
    void _randomAvatar();
    QCoro::Task<> _randomAvatarTask();
    void _onRandomAvatar();
    // The camera chip: the tips sheet when due, the picker, then the crop page.
    QCoro::Task<> _chooseImage();
    QCoro::Task<> _processImage(QString picked);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    void setCurrent(const QString &address);
    void relayoutChips();
    QCoro::Task<> loadPicture();
    QRect avatarRect() const;

    Options _o;
    QString _current;
    bool _folded = false;
    bool _randomConfirmShown = false;
    QImage _picture;
    quint64 _loads = 0;
    QWidget *_chips = nullptr;
};
