#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

// The short sounds that mark deletions, refusals, device events and messages, from the WAV
// folder of the data folder. Callers pass the current AUTO_PLAY_WAVE switch with every cue, so a
// change in the settings dialog takes effect at once.
class SoundCues : public QObject
{
    Q_OBJECT
public:
    static inline const QString Del = QStringLiteral("Del.wav");
    static inline const QString Muff = QStringLiteral("muff.wav");
    static inline const QString Notify = QStringLiteral("Notify.wav");
    static inline const QString SendMsg = QStringLiteral("SendMsg.wav");
    static inline const QString InceptSMS = QStringLiteral("InceptSMS.wav");

    explicit SoundCues(QString wavFolder, QObject *parent = nullptr);

    // Plays in the background and returns at once; a new cue cuts the one still playing. A missing
    // file plays the desktop's default sound; no audio device plays nothing. Never reports errors.
    void play(const QString &name, bool enabled);

protected:
    virtual void playFile(const QString &path);
    virtual void playDefault();

private:
    QString m_folder;
    QSoundEffect *m_effect = nullptr;
};
