/*
 * Builds what a window of the shell needs on a fresh data folder, with recording doubles for
 * prompts and sounds. ShellFixture's members are set up in the order they are declared: the data
 * folder first, then the database opened from it, the settings file inside it and the sound folder
 * path. The constructor then hands them to the ShellContext as pointers, so the context is only
 * usable while the fixture lives. The helpers write operators and messages straight into the
 * database.
 */
#pragma once

#include "ScriptedPrompt.h"
#include "TestDataFolder.h"
#include "core/base/SystemSettings.h"
#include "core/contacts/cHztoSM.h"
#include "core/shell/OperatorSession.h"
#include "core/shell/OperatorTable.h"
#include "core/store/MessageStore.h"
#include "gui/shell/ShellContext.h"
#include "gui/shell/SoundCues.h"

#include <QDir>

// Sound cues that remember what they would have played.
class RecordingSoundCues final : public SoundCues
{
public:
    using SoundCues::SoundCues;
    QStringList played;

protected:
    // Only the file name is kept, so ".../WAV/new.wav" is recorded as "new.wav".
    void playFile(const QString &path) override { played << QFileInfo(path).fileName(); }
    void playDefault() override { played << QStringLiteral("(default)"); }
};

// A data folder with a fresh database and everything a window of the shell needs.
struct ShellFixture
{
    TestDataFolder data;
    // This depends on `data` being declared above it, so that the folder exists before the
    // database is opened.
    QSqlDatabase db = data.openDatabase();
    SystemSettings settings { data.filePath(SystemSettings::FileName) };
    cHztoSM pinyin; // not loaded: initials come out empty
    OperatorSession session;
    ScriptedPrompt prompt;
    RecordingSoundCues sounds { data.filePath(QStringLiteral("WAV")) };
    ShellContext context;

    ShellFixture()
    {
        // The folder is made after `sounds` was built with its path; that constructor gets only
        // the path.
        QDir(data.path()).mkpath(QStringLiteral("WAV"));
        context.db = db;
        context.folder = data.folder();
        context.settings = &settings;
        context.pinyin = &pinyin;
        context.session = &session;
        context.prompt = &prompt;
        context.sounds = &sounds;
        context.executable = QStringLiteral("/opt/morvica/morvica-sms");
        context.autostartDir = data.filePath(QStringLiteral("autostart"));
    }

    // An operator with the given rights (none when empty); returns the ID.
    qint64 addOperator(const QString &name, const QString &password, OperatorRights::Flags rights = {})
    {
        return OperatorTable(db).insert(name, password, rights);
    }

    // A message of the given folder and type with `recipients` numbers.
    qint64 addOutgoing(int sort, int type, const QString &text, const QDateTime &saved, int recipients = 1,
        qint64 userId = 1, const QDateTime &timing = QDateTime(), int priority = 1)
    {
        MessageStore::NewMessage m;
        // `sort` is the folder, and `type` goes into the read state.
        m.sort = sort;
        m.readState = type;
        m.text = text;
        m.saved = saved;
        m.timing = timing;
        m.priority = priority;
        m.userId = userId;
        m.userName = QStringLiteral("op%1").arg(userId);
        QList<MessageStore::Recipient> list;
        // Numbers count up from 13900001000. With recipients = 3 they are 13900001000, 13900001001
        // and 13900001002; only the first has a name, and all start as Waiting.
        for (int r = 0; r < recipients; ++r)
            list.append({ r == 0 ? QStringLiteral("张三") : QString(), QStringLiteral("1390000%1").arg(1000 + r), {},
                MessageCodes::Waiting });
        return MessageStore(db).insertMessage(m, list);
    }

    qint64 addReceived(const QString &number, const QString &name, const QString &text, const QDateTime &at,
        bool unread = true, qint64 userId = 1)
    {
        MessageStore store(db);
        const qint64 id = store.insertReceived(number, name, text, at, userId, QStringLiteral("op%1").arg(userId));
        // A received message is stored first and then marked Read when `unread` is false.
        if (!unread)
            store.setReadState(id, MessageCodes::Read);
        return id;
    }
};
