#include "platform/QtSoundPlayer.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& path, bool wait)
{
    if (effect_)
        effect_->stop();
    if (!QFileInfo(path).isFile())
        return;
    // A fresh effect per request: reusing one across sources keeps the old sample queued.
    effect_ = std::make_unique<QSoundEffect>();
    QSoundEffect* fx = effect_.get();
    fx->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    auto start = [fx] {
        if (fx->status() == QSoundEffect::Ready)
            fx->play();
    };
    if (fx->status() == QSoundEffect::Ready)
        start();
    else
        QObject::connect(fx, &QSoundEffect::statusChanged, fx, start);
    if (!wait)
        return;
    // Synchronous play keeps the user's input out until the sound has ended, with a bound
    // so a device that never reports the end cannot hang the program.
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(fx, &QSoundEffect::playingChanged, &loop, [fx, &loop] {
        if (!fx->isPlaying())
            loop.quit();
    });
    QObject::connect(fx, &QSoundEffect::statusChanged, &loop, [fx, &loop] {
        if (fx->status() == QSoundEffect::Error)
            loop.quit();
    });
    guard.start(30'000);
    if (fx->status() != QSoundEffect::Error)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}
