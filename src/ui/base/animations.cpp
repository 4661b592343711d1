#include "ui/base/animations.h"

namespace {
bool instantMode = false;
}

void Animations::setInstant(bool instant)
{
    instantMode = instant;
}

bool Animations::instant()
{
    return instantMode;
}

QVariantAnimation *Animations::run(QObject *owner, double from, double to, int ms, QEasingCurve curve,
    std::function<void(double)> step, std::function<void()> done)
{
    if (instantMode || ms <= 0) {
        if (step)
            step(to);
        if (done)
            done();
        return nullptr;
    }
    auto *anim = new QVariantAnimation(owner);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    if (step)
        QObject::connect(
            anim, &QVariantAnimation::valueChanged, anim, [step](const QVariant &v) { step(v.toDouble()); });
    QObject::connect(anim, &QVariantAnimation::finished, anim, [done]() {
        if (done)
            done();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}
