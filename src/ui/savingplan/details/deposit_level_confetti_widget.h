#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;

// The panel of the level alert: a cheering picture, the message's title and
// body, and a confetti burst over it that plays once when it first shows.
class DepositLevelConfettiWidget : public QWidget {
    Q_OBJECT
public:
    // Burst settings: three seconds, explosive, ten particles per emission.
    static constexpr int kDurationMs = 3000;
    static constexpr double kEmissionFrequency = 0.02;
    static constexpr int kParticlesPerEmission = 10;
    static constexpr double kMinBlastForce = 5;
    static constexpr double kMaxBlastForce = 20;
    static constexpr double kGravity = 0.2;
    static constexpr double kDrag = 0.05;

    explicit DepositLevelConfettiWidget(QString message, QWidget *parent = nullptr);

    QString title() const;
    QString body() const;
    bool isPlaying() const { return _playing; }
    bool hasPlayed() const { return _played; }
    int particleCount() const { return int(_particles.size()); }

    // Shows the alert over `context`'s window with one "Close" button;
    // completes when it closes.
    static QCoro::Task<> showAlert(QWidget *context, QString message);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    struct Particle {
        QPointF pos, velocity;
        QSizeF size;
        double angle = 0, spin = 0;
        int color = 0;
    };
    void start();
    void advanceTo(double t);
    void emitBurst();
    friend class ConfettiLayer;

    QString _title;
    QString _body;
    QWidget *_layer = nullptr;
    QList<Particle> _particles;
    bool _playing = false;
    bool _played = false;
    int _frame = 0;
};
