/*
 * Resolves a cue's file name inside the WAV folder and plays it through one reused sound effect.
 * When the file is missing, it falls back to the application beep. The play methods are virtual so
 * that a subclass can take the sound.
 */
#include "SoundCues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

SoundCues::SoundCues(QString wavFolder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(wavFolder))
{
}

void SoundCues::play(const QString &name, bool enabled)
{
    if (!enabled)
        return;
    // Only the file-name part of name is used, so "sub/Del.wav" plays Del.wav from the WAV folder
    // itself.
    const QString path = QDir(m_folder).filePath(QFileInfo(name).fileName());
    if (QFileInfo(path).isFile())
        playFile(path);
    else
        playDefault();
}

void SoundCues::playFile(const QString &path)
{
    // The one effect is made on the first cue; stopping it before the new source is set is what
    // lets a new cue cut the one still playing.
    if (!m_effect)
        m_effect = new QSoundEffect(this);
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->play();
}

void SoundCues::playDefault()
{
    QApplication::beep();
}
