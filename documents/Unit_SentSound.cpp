#include "Unit_SentSound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

bool PlaySentSound(const QString& AFolder) {
    const QString File = QDir(AFolder).filePath(QStringLiteral("EmailSent.wav"));
    if (!QFileInfo(File).isFile() || !QCoreApplication::instance()) return false;
    // Owned by the application, so that closing the send dialog does not cut the sound
    // off; it goes when it has played, failed, or after half a minute at the latest.
    auto* Effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(Effect, &QSoundEffect::playingChanged, Effect, [Effect] {
        if (!Effect->isPlaying()) Effect->deleteLater();
    });
    QObject::connect(Effect, &QSoundEffect::statusChanged, Effect, [Effect] {
        if (Effect->status() == QSoundEffect::Error) Effect->deleteLater();
    });
    QTimer::singleShot(30000, Effect, &QObject::deleteLater);
    Effect->setSource(QUrl::fromLocalFile(File));
    Effect->play();
    QCoreApplication::processEvents();
    return true;
}
