/*
 * Headless unit tests for the program's base pieces: GBK encoding, the INI reader and writer and
 * the settings built on them, data folder choice and seeding, phone number and tool input rules,
 * write error messages, and the startup sequence with its database checks. Each test makes its own
 * TestDataFolder, so files written by one test never reach another. Each data-driven test pairs a
 * _data method, which fills rows, with a method of the same name that fetches one row through
 * QFETCH. Tests that change permissions, the effective user or environment variables undo that
 * before they compare anything. A failed comparison returns from the test at once, so it cannot
 * leave those changes behind.
 */
#include "core/base/AppFolder.h"
#include "core/base/Gbk.h"
#include "core/base/IniFile.h"
#include "core/base/PhoneNumber.h"
#include "core/base/SystemSettings.h"
#include "core/base/ToolInput.h"
#include "core/shell/AutoStartEntry.h"
#include "core/shell/SingleInstance.h"
#include "core/shell/Startup.h"
#include "core/store/Database.h"
#include "core/store/DatabaseSettings.h"

#include "NumberCases.h"
#include "TestDataFolder.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <unistd.h>

// QTest runs each private slot below as a test function, in the order declared; the two private
// static helpers are not run as tests.
class TestApp : public QObject
{
    Q_OBJECT

private:
    // Returns the whole file as raw bytes. The open result is not checked, so a file that cannot
    // be opened yields an empty array, and the caller's comparison then fails.
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Replaces the file with the given bytes and records a failed open as a test failure. QVERIFY
    // returns only from this helper, so the calling test goes on running after such a failure.
    static void writeAll(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    // Round-trips a mixed Chinese and ASCII text through GBK, checks the two-byte form of its
    // first character, and checks that decode replaces bytes it cannot read instead of failing.
    void gbkRoundTripAndBadBytes()
    {
        const QString text = QStringLiteral("您好，自动回复：已收到！ABC 123");
        bool ok = false;
        const QByteArray bytes = Gbk::encode(text, &ok);
        QVERIFY(ok);
        QCOMPARE(bytes.mid(0, 2), QByteArray("\xC4\xFA")); // 您
        QCOMPARE(Gbk::decode(bytes), text);
        // A stray lead byte and a byte GBK never uses become replacement characters, the rest survives.
        QCOMPARE(Gbk::decode(QByteArray("A\xFF"
                                        "B\x81")),
            QStringLiteral("A\uFFFDB\uFFFD"));
        // The emoji has no GBK form, so encode reports failure through ok; the bytes it returns
        // are not looked at.
        Gbk::encode(QStringLiteral("表情😀"), &ok);
        QVERIFY(!ok);
    }

    // Writes two keys into one section with separate calls, then checks the raw bytes on disk and
    // reads the values back through a new SystemSettings object.
    void iniRoundTripInGbkAfterRestart()
    {
        TestDataFolder dir;
        const QString file = dir.filePath(QStringLiteral("SYSTEM_SET.ini"));
        const QString reply = QStringLiteral("您好！您的短信已收到，我们会尽快回复。谢谢“惠顾”");
        QVERIFY(IniFile::WriteIniValue(
            QStringLiteral("SYSTEM_SET_INFO"), QStringLiteral("AUTO_Restore_INFO"), reply, file));
        QVERIFY(IniFile::WriteIniValue(
            QStringLiteral("SYSTEM_SET_INFO"), QStringLiteral("AUTO_Restore"), QStringLiteral("True"), file));
        // Stored as GBK bytes with Windows line ends, so files made by the old program keep working.
        const QByteArray raw = readAll(file);
        QVERIFY(raw.contains(Gbk::encode(reply)));
        QVERIFY(raw.contains("\r\n"));

        // A separate SystemSettings object, loaded from the file alone, stands for the program
        // after a restart.
        SystemSettings settings(file);
        settings.load();
        QCOMPARE(settings.AUTO_Restore_INFO, reply);
        QVERIFY(settings.AUTO_Restore);
        // AUTO_SOFT was never written, so a key absent from the file loads as false.
        QVERIFY(!settings.AUTO_SOFT);
    }

    // Lookups match section and key names in any case, trim spaces around the key and the value,
    // and find a key only in its own section; writes change only the targeted line.
    void iniReadRules()
    {
        TestDataFolder dir;
        const QString file = dir.filePath(QStringLiteral("x.ini"));
        // The file mixes a comment line, a key that exists only in another section, lower-case
        // names padded with spaces, an empty value, and the section that holds AutoJoint.
        writeAll(file,
            "; comment\r\n[Other]\r\nKey=wrong\r\n[system_set_info]\r\n  auto_soft =   yes please  \r\n"
            "Empty=\r\n[General Conventions]\r\nAutoJoint=TRUE\r\n");
        QCOMPARE(IniFile::ReadIniValue(QStringLiteral("SYSTEM_SET_INFO"), QStringLiteral("AUTO_SOFT"), file),
            QStringLiteral("yes please"));
        // Key exists only under [Other], so it is not found in SYSTEM_SET_INFO.
        QCOMPARE(IniFile::ReadIniValue(QStringLiteral("SYSTEM_SET_INFO"), QStringLiteral("Key"), file), QString());
        QCOMPARE(IniFile::ReadIniValue(QStringLiteral("Missing"), QStringLiteral("Key"), file), QString());
        // A file that does not exist reads as an empty value, not as an error.
        QCOMPARE(
            IniFile::ReadIniValue(QStringLiteral("Other"), QStringLiteral("Key"), dir.filePath("none.ini")), QString());
        QVERIFY(SystemSettings(file).generalFlag(QStringLiteral("AutoJoint")));
        // A flag absent from the file is false.
        QVERIFY(!SystemSettings(file).generalFlag(QStringLiteral("JointTop")));

        // Replacing a value keeps every other line, including the comment and the other section.
        QVERIFY(IniFile::WriteIniValue(
            QStringLiteral("SYSTEM_SET_INFO"), QStringLiteral("Auto_Soft"), QStringLiteral("False"), file));
        // A new key goes at the end of its own section, right after Key=wrong, not at the end of
        // the file, as the startsWith check below shows.
        QVERIFY(IniFile::WriteIniValue(QStringLiteral("Other"), QStringLiteral("New"), QStringLiteral("1"), file));
        const QByteArray raw = readAll(file);
        QVERIFY(raw.startsWith("; comment\r\n[Other]\r\nKey=wrong\r\nNew=1\r\n"));
        QCOMPARE(IniFile::ReadIniValue(QStringLiteral("SYSTEM_SET_INFO"), QStringLiteral("AUTO_SOFT"), file),
            QStringLiteral("False"));
        // Exactly one line still spells the key auto_soft, so the replacement kept that line's own
        // spelling instead of the spelling Auto_Soft passed in.
        QCOMPARE(raw.count("auto_soft"), 1);

        // A character GBK cannot hold is refused and the file stays as it was.
        QString error;
        QVERIFY(
            !IniFile::WriteIniValue(QStringLiteral("Other"), QStringLiteral("New"), QStringLiteral("😀"), file, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(file), raw);
    }

    // A value with a line break would read back cut and turn its rest into a line of its own
    // ("您好\nAUTO_SOFT=True" would switch AUTO_SOFT on); such a write is refused and changes nothing.
    void iniRefusesWhatWouldNotReadBack_data()
    {
        // Each row is a section, key and value that would not read back as written. That covers a
        // line break anywhere, '=' or a leading ';' in the key, an empty key, and ']' or a line
        // break in the section name.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString s = QStringLiteral("SYSTEM_SET_INFO");
        const QString k = QStringLiteral("AUTO_Restore_INFO");
        QTest::newRow("LF injects a key") << s << k << QStringLiteral("您好\nAUTO_SOFT=True");
        QTest::newRow("CR") << s << k << QStringLiteral("a\rAUTO_SOFT=True");
        QTest::newRow("CRLF") << s << k << QStringLiteral("a\r\n[Other]");
        QTest::newRow("line break in the key") << s << QStringLiteral("A\nAUTO_SOFT") << QStringLiteral("True");
        QTest::newRow("= in the key") << s << QStringLiteral("AUTO_SOFT=True;") << QStringLiteral("x");
        QTest::newRow("empty key") << s << QString() << QStringLiteral("x");
        // A key that starts with ';' would make the written line look like a comment, as the first
        // line of the file in iniReadRules is.
        QTest::newRow("comment key") << s << QStringLiteral(";AUTO_SOFT") << QStringLiteral("x");
        QTest::newRow("] in the section") << QStringLiteral("SYSTEM_SET_INFO]x") << k << QStringLiteral("x");
        QTest::newRow("line break in the section") << QStringLiteral("A\n[SYSTEM_SET_INFO") << k << QStringLiteral("x");
    }
    // Starts from a file holding both keys, then checks that the refused write leaves the bytes
    // and the loaded settings unchanged. In particular, AUTO_SOFT stays false even though the
    // refused text tries to inject AUTO_SOFT=True.
    void iniRefusesWhatWouldNotReadBack()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestDataFolder dir;
        const QString file = dir.filePath(QStringLiteral("SYSTEM_SET.ini"));
        // WriteIniValues writes several keys of one section in one call.
        QVERIFY(IniFile::WriteIniValues(QStringLiteral("SYSTEM_SET_INFO"),
            { { QStringLiteral("AUTO_SOFT"), QStringLiteral("False") },
                { QStringLiteral("AUTO_Restore_INFO"), QStringLiteral("旧的回复") } },
            file));
        const QByteArray before = readAll(file);
        QString error;
        QVERIFY(!IniFile::WriteIniValue(section, key, value, file, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(file), before);
        SystemSettings settings(file);
        settings.load();
        QVERIFY(!settings.AUTO_SOFT);
        QCOMPARE(settings.AUTO_Restore_INFO, QStringLiteral("旧的回复"));
    }

    // Several keys go in together or not at all; the settings are read back either way, so what the
    // program uses is what the file holds, even when the file changed behind its back.
    void settingsSaveIsWholeAndReadsBack()
    {
        TestDataFolder dir;
        const QString file = dir.filePath(QStringLiteral("SYSTEM_SET.ini"));
        SystemSettings settings(file);
        QVERIFY(settings.save({ { QStringLiteral("AUTO_PLAY_WAVE"), QStringLiteral("True") },
            { QStringLiteral("AUTO_DAYNIGHT"), QStringLiteral("True") } }));
        QVERIFY(settings.AUTO_PLAY_WAVE);
        QVERIFY(settings.AUTO_DAYNIGHT);
        // Changes the file behind the object's back: AUTO_PLAY_WAVE is now False on disk while
        // settings still holds true.
        QVERIFY(IniFile::WriteIniValue(
            SystemSettings::Section, QStringLiteral("AUTO_PLAY_WAVE"), QStringLiteral("False"), file));
        const QByteArray before = readAll(file);

        QString error;
        // The middle value holds a line break, so the whole save is refused, including the two
        // valid keys on either side of it.
        QVERIFY(!settings.save({ { QStringLiteral("AUTO_DAYNIGHT"), QStringLiteral("False") },
                                   { QStringLiteral("AUTO_Restore_INFO"), QStringLiteral("一\n二") },
                                   { QStringLiteral("AUTO_SOFT"), QStringLiteral("True") } },
            &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(file), before);
        // AUTO_DAYNIGHT keeps its true and AUTO_SOFT stays false because neither was written.
        // AUTO_PLAY_WAVE is now false because the failed save still reloaded the file.
        QVERIFY(settings.AUTO_DAYNIGHT);
        QVERIFY(!settings.AUTO_SOFT);
        QVERIFY(!settings.AUTO_PLAY_WAVE);
    }

    // Rows pair a written value with what reads back. A read keeps at most 254 GBK bytes and never
    // splits a two-byte character.
    void iniValueCutAt254Bytes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        // 300 one-byte letters are cut to the first 254.
        QTest::newRow("ascii") << QString(300, QLatin1Char('a')) << QString(254, QLatin1Char('a'));
        // Each of these hanzi takes two GBK bytes, so 127 of them fill exactly 254 bytes.
        QTest::newRow("hanzi even") << QString(200, QChar(0x4E2D)) << QString(127, QChar(0x4E2D));
        // 1 + 126*2 = 253 bytes; the 127th character would need bytes 254 and 255, so it is dropped whole.
        QTest::newRow("hanzi odd") << QStringLiteral("a") + QString(200, QChar(0x4E2D))
                                   << QStringLiteral("a") + QString(126, QChar(0x4E2D));
        // A value under the limit reads back whole.
        QTest::newRow("short") << QStringLiteral("短") << QStringLiteral("短");
    }
    // Only what ReadIniValue returns is checked, so the test holds whether the cut happens when
    // writing or when reading.
    void iniValueCutAt254Bytes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        TestDataFolder dir;
        const QString file = dir.filePath(QStringLiteral("cut.ini"));
        QVERIFY(IniFile::WriteIniValue(QStringLiteral("S"), QStringLiteral("K"), stored, file));
        QCOMPARE(IniFile::ReadIniValue(QStringLiteral("S"), QStringLiteral("K"), file), read);
    }

    // toFlag matches True and False in any case, takes any non-zero integer as true, and treats an
    // empty text or any other word as false.
    void flags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("flag");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("tRUE") << "tRUE" << true;
        QTest::newRow("False") << "FALSE" << false;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("5") << "5" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other") << "yes" << false;
    }
    void flags()
    {
        QFETCH(QString, text);
        QFETCH(bool, flag);
        QCOMPARE(IniFile::toFlag(text), flag);
    }

    // With --home in either form, that path wins over the second argument. Without --home, the
    // second argument is used. With neither, the executable's folder is used if it already holds
    // SMSdb.mdb; otherwise the result is morvica-sms under the XDG data home.
    void chooseFolder()
    {
        TestDataFolder exe;
        // The expected default: morvica-sms under XDG_DATA_HOME, or under ~/.local/share when that
        // variable is unset.
        const QString home = QDir::cleanPath(
            qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + "/.local/share") + "/morvica-sms");
        QCOMPARE(AppFolder::choose({ "prog", "--home", "/tmp/a" }, "/tmp/env", exe.path()), QStringLiteral("/tmp/a"));
        QCOMPARE(AppFolder::choose({ "prog", "--home=/tmp/b" }, QString(), exe.path()), QStringLiteral("/tmp/b"));
        // An empty --home is no folder at all, not the current one.
        for (const QStringList &args : { QStringList { "prog", "--home", "" }, QStringList { "prog", "--home=" },
                 QStringList { "prog", "--home" } })
            QCOMPARE(AppFolder::choose(args, "/tmp/env", exe.path()), QString());
        // Startup turns that empty choice into a folder error with its own message instead of
        // falling back to any other folder.
        Startup startup({ "morvica-sms", "--home", "" });
        QCOMPARE(startup.run(), Startup::Outcome::FolderError);
        QCOMPARE(startup.message(), Startup::EmptyHomeMessage);
        QCOMPARE(AppFolder::choose({ "prog" }, "/tmp/env", exe.path()), QStringLiteral("/tmp/env"));
        // cleanPath is applied to both sides, so a doubled or trailing slash does not break the
        // comparison.
        QCOMPARE(QDir::cleanPath(AppFolder::choose({ "prog" }, QString(), exe.path())), home);
        // A portable install: the database already sits beside the executable.
        writeAll(exe.filePath("SMSdb.mdb"), QByteArray());
        // This is checked without a second argument and after the file exists; an empty file is
        // enough to make the executable's folder the choice.
        QCOMPARE(AppFolder::choose({ "prog" }, QString(), exe.path()), exe.path());
    }

    // An installed program is started by its bare name from PATH: its folder, where the shipped
    // files are found, is not the current one, and the user's own data folder (the first XDG data
    // folder) is never taken for the shipped files.
    void shippedFilesOfAnInstalledProgram()
    {
        // With a bare program name, the executable's folder must equal the running binary's
        // folder, not the current folder.
        QCOMPARE(AppFolder::executableDir({ "morvica-sms" }), QCoreApplication::applicationDirPath());
        TestDataFolder dataHome;
        QVERIFY(QDir(dataHome.path()).mkpath("morvica-sms"));
        TestDataFolder exe;
        // The two variables are saved so that they can be restored before the QVERIFY2 below, and
        // a failure cannot leak the changed environment into later tests.
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        const QByteArray oldShipped = qgetenv("SMS_DATA_DIR");
        // XDG_DATA_HOME now points at a folder that really holds a morvica-sms folder, a candidate
        // that must still be passed over. SMS_DATA_DIR is unset, so it cannot decide the answer.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        qunsetenv("SMS_DATA_DIR");
        const QString shipped = AppFolder::shippedDataDir(exe.path());
        for (const auto &[name, value] :
            { std::pair { "XDG_DATA_HOME", oldDataHome }, { "SMS_DATA_DIR", oldShipped } }) {
            // A variable that was unset before the test is unset again instead of being set to an
            // empty value.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        QVERIFY2(!shipped.startsWith(dataHome.path()), qPrintable(shipped));
    }

    // Seeding copies shipped files, subfolders included, into the target, but does not replace a
    // file the target already has.
    void seedKeepsExistingFiles()
    {
        TestDataFolder shipped;
        QDir(shipped.path()).mkpath("WAV");
        writeAll(shipped.filePath("SMb.dll"), "shipped");
        writeAll(shipped.filePath("WAV/SendMsg.wav"), "wave");
        TestDataFolder target;
        writeAll(target.filePath("SMb.dll"), "mine");
        QVERIFY(target.folder().seed(shipped.path()));
        QCOMPARE(readAll(target.filePath("SMb.dll")), QByteArray("mine"));
        QCOMPARE(readAll(target.filePath("WAV/SendMsg.wav")), QByteArray("wave"));
    }

    // A +86 or 0086 prefix is dropped, and other country codes get 00 in place of +. Full-width
    // characters count as their ASCII forms, and spaces, dashes, dots and brackets are removed.
    // Letters, a plus anywhere but first, or no digit at all give an empty result.
    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "13912345678"
                               << "13912345678";
        QTest::newRow("+86 and spaces") << "+86 139 1234 5678"
                                        << "13912345678";
        QTest::newRow("0086 and dashes") << "0086-139-1234-5678"
                                         << "13912345678";
        QTest::newRow("area code in brackets") << "(010) 6552.1234"
                                               << "01065521234";
        QTest::newRow("full-width") << "＋８６　１３９１２３４５６７８"
                                    << "13912345678";
        QTest::newRow("another country") << "+1 555 123 4567"
                                         << "0015551234567";
        QTest::newRow("86 without a plus is a number of its own") << "8613912345678"
                                                                  << "8613912345678";
        QTest::newRow("letters") << "139abc"
                                 << "";
        QTest::newRow("plus inside") << "139+1234"
                                     << "";
        QTest::newRow("two plus signs") << "++86139"
                                        << "";
        QTest::newRow("no digit") << " - "
                                  << "";
    }
    void phoneNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(PhoneNumber::normalised(typed), stored);
    }

    // The entry rule over the table every entry path shares.
    void numberEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("kind");
        // The rows come from the shared numberCases() table, so this test checks the same cases as
        // every other entry path that uses it.
        for (const NumberCase &c : numberCases())
            QTest::newRow(c.tag) << c.text << c.stored << int(c.kind);
    }
    void numberEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(int, kind);
        const PhoneNumber::Entry e = PhoneNumber::entry(text);
        QCOMPARE(e.number, stored);
        QCOMPARE(int(e.kind), kind);
        // A repeat is the same stored number however it was written; an invalid entry is only
        // ever a repeat of the same text.
        QCOMPARE(PhoneNumber::repeatKey(text), stored.isEmpty() ? text.trimmed() : stored);
        // The do-not-send list keeps a valid number in the same form.
        if (!stored.isEmpty())
            QCOMPARE(PhoneNumber::listKey(text), stored);
    }

    // Only plain decimal digits within 0 to 255 are accepted: no sign, no spaces, and nothing past
    // the range, including a value too large for an int.
    void toolIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: refused
        QTest::newRow("lowest") << "0" << 0;
        QTest::newRow("highest") << "255" << 255;
        QTest::newRow("past the range") << "256" << -1;
        QTest::newRow("negative") << "-5" << -1;
        QTest::newRow("signed") << "+5" << -1;
        QTest::newRow("space") << " 5" << -1;
        QTest::newRow("overflowing") << "99999999999" << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void toolIntegers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // value_or(-1) turns a refusal into -1, which no accepted value in the range 0 to 255 can
        // be.
        QCOMPARE(ToolInput::integer(text, 0, 255).value_or(-1), value);
    }

    // errno values fall into three classes: read-only, full and other. Each message must contain
    // the wording given; for the other class, that is the system's own text for the errno.
    void writeProblems_data()
    {
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("says");
        using P = AppFolder::WriteProblem;
        QTest::newRow("no permission") << EACCES << int(P::ReadOnly) << "只读";
        QTest::newRow("read-only file system") << EROFS << int(P::ReadOnly) << "只读";
        QTest::newRow("disk full") << ENOSPC << int(P::Full) << "磁盘已满";
        QTest::newRow("quota") << EDQUOT << int(P::Full) << "磁盘已满";
        QTest::newRow("anything else, in the system's words")
            << ENAMETOOLONG << int(P::Other) << QString::fromLocal8Bit(strerror(ENAMETOOLONG));
    }
    // Besides the class and its wording, every message must name the folder the AppFolder was made
    // with.
    void writeProblems()
    {
        QFETCH(int, errorNumber);
        QFETCH(int, problem);
        QFETCH(QString, says);
        const auto p = AppFolder::writeProblemFor(errorNumber);
        QCOMPARE(int(p), problem);
        const QString message = AppFolder("/data/sms").writeProblemMessage(p, errorNumber);
        QVERIFY2(message.contains(says) && message.contains("/data/sms"), qPrintable(message));
        // An errno of 0 is no problem at all. This is checked in every row, although it does not
        // depend on the row.
        QCOMPARE(AppFolder::writeProblemFor(0), AppFolder::WriteProblem::None);
    }

    // A folder or database the user cannot write says so, never that the program is running
    // already. Run as an ordinary user (root may write anything).
    void readOnlyDataIsNamed_data()
    {
        // When folderReadOnly is false the folder stays writable, so only the database file is
        // read-only.
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("says");
        QTest::newRow("read-only folder") << true << int(Startup::Outcome::FolderError) << "是只读的";
        QTest::newRow("read-only database") << false << int(Startup::Outcome::DatabaseError) << "数据库文件是只读的";
    }
    void readOnlyDataIsNamed()
    {
        QFETCH(bool, folderReadOnly);
        QFETCH(int, outcome);
        QFETCH(QString, says);
        TestDataFolder dir;
        {
            // This Startup is scoped to the block so that it is gone before the second run; while
            // it lives, a second start on the folder is refused as already running.
            Startup first({ "morvica-sms", "--home", dir.path() });
            QCOMPARE(first.run(), Startup::Outcome::Ready);
        }
        // Here all means read and execute for everyone, without write. The write bits are added
        // back for the folder when only the database should be read-only.
        const QFile::Permissions all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner
            | QFile::ExeGroup | QFile::ExeOther;
        const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        QVERIFY(QFile::setPermissions(dir.path(), folderReadOnly ? all : all | writable));
        QVERIFY(
            QFile::setPermissions(dir.filePath("SMSdb.mdb"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Root can write whatever the permissions say, so as root the start runs under the uid
        // named nobody, and the test switches back right after the run.
        const uid_t nobody = 65534;
        const bool root = geteuid() == 0;
        if (root)
            QVERIFY(seteuid(nobody) == 0);
        Startup startup({ "morvica-sms", "--home", dir.path() });
        const Startup::Outcome got = startup.run();
        if (root)
            QVERIFY(seteuid(0) == 0);
        // Permissions are restored before any comparison, so a failed check returns with the
        // folder and the file writable again.
        QFile::setPermissions(dir.path(), all | QFile::WriteOwner);
        QFile::setPermissions(dir.filePath("SMSdb.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(int(got), outcome);
        QVERIFY2(startup.message().contains(says), qPrintable(startup.message()));
        QVERIFY(startup.message() != QString::fromUtf8(SingleInstance::Message));
    }

    // A data folder that cannot be made names the folder that would not take it.
    void folderUnderReadOnlyParent()
    {
        TestDataFolder dir;
        // The parent has no write bit for anyone, so nothing can be created below it.
        QVERIFY(
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const bool root = geteuid() == 0;
        if (root)
            QVERIFY(seteuid(65534) == 0);
        // The new folder is two levels below the read-only parent, and the message must contain
        // the parent's path.
        Startup startup({ "morvica-sms", "--home", dir.filePath("new/data") });
        const Startup::Outcome got = startup.run();
        if (root)
            QVERIFY(seteuid(0) == 0);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(got, Startup::Outcome::FolderError);
        QVERIFY2(startup.message().contains(dir.path()) && startup.message().contains("只读"),
            qPrintable(startup.message()));
    }

    // While first is alive, a second Startup on the same folder is refused with the fixed message,
    // and first's connection keeps working.
    void secondStartIsRefused()
    {
        TestDataFolder dir;
        Startup first({ "morvica-sms", "--home", dir.path() });
        QCOMPARE(first.run(), Startup::Outcome::Ready);
        QVERIFY(QFile::exists(dir.filePath("SMSdb.mdb")));

        Startup second({ "morvica-sms", "--home", dir.path() });
        QCOMPARE(second.run(), Startup::Outcome::AlreadyRunning);
        QCOMPARE(second.message(), QStringLiteral("本程序已经运行，不能再次装载！！！"));
        // The first program keeps its database.
        QSqlQuery q(first.database());
        // A fresh database holds exactly one USER_Info row after the first run.
        QVERIFY(q.exec("select count(*) from USER_Info") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // A file under the database name that is not a database stops the start with an error naming
    // the file. The file's bytes are left as they were, not replaced by a new database.
    void badDatabaseIsNotOverwritten()
    {
        TestDataFolder dir;
        const QByteArray junk("This is a spreadsheet, not a database.\n");
        writeAll(dir.filePath("SMSdb.mdb"), junk);
        Startup startup({ "morvica-sms", "--home", dir.path() });
        QCOMPARE(startup.run(), Startup::Outcome::DatabaseError);
        QVERIFY(startup.message().contains(dir.filePath("SMSdb.mdb")));
        QCOMPARE(readAll(dir.filePath("SMSdb.mdb")), junk);
    }

    // A [Database] section the program does not understand stops the start with one line naming
    // the key and the value; no database is opened in its place, least of all a new local file.
    void badDatabaseSettingsRefused_data()
    {
        // Refused values: unknown engine names, including the short form pg, and ports that are
        // not a number, are zero, are negative or are too large.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("Engine=Oracle") << QStringLiteral("Engine") << QStringLiteral("Oracle");
        QTest::newRow("Engine=Postgres") << QStringLiteral("Engine") << QStringLiteral("Postgres");
        QTest::newRow("Engine=pg") << QStringLiteral("Engine") << QStringLiteral("pg");
        QTest::newRow("Port=abc") << QStringLiteral("Port") << QStringLiteral("abc");
        QTest::newRow("Port=99999") << QStringLiteral("Port") << QStringLiteral("99999");
        QTest::newRow("Port=-1") << QStringLiteral("Port") << QStringLiteral("-1");
        QTest::newRow("Port=0") << QStringLiteral("Port") << QStringLiteral("0");
    }
    void badDatabaseSettingsRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestDataFolder dir;
        // The [Database] section is written into the same settings file that holds
        // SYSTEM_SET_INFO.
        QVERIFY(IniFile::WriteIniValue("Database", key, value, dir.filePath(SystemSettings::FileName)));
        Startup startup({ "morvica-sms", "--home", dir.path() });
        QCOMPARE(startup.run(), Startup::Outcome::DatabaseError);
        QVERIFY2(startup.message().contains(key + "=" + value), qPrintable(startup.message()));
        QVERIFY(!startup.message().contains('\n'));
        QVERIFY(!startup.database().isOpen());
        QVERIFY(!QFile::exists(dir.filePath(Database::FileName)));
    }

    // The two engines' names in any case, and no name at all, are SQLite and PostgreSQL as written.
    void databaseEngineNames_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << "" << int(SqlEngine::Sqlite);
        QTest::newRow("sqlite") << "sqlite" << int(SqlEngine::Sqlite);
        QTest::newRow("SQLITE") << "SQLITE" << int(SqlEngine::Sqlite);
        QTest::newRow("postgresql") << "postgresql" << int(SqlEngine::Postgres);
        QTest::newRow("PostgreSQL") << "PostgreSQL" << int(SqlEngine::Postgres);
    }
    void databaseEngineNames()
    {
        QFETCH(QString, engine);
        QFETCH(int, expected);
        TestDataFolder dir;
        // Port 5433 is written beside each engine name to check that a valid port is read as a
        // number along with it.
        QVERIFY(IniFile::WriteIniValues(
            "Database", { { "Engine", engine }, { "Port", "5433" } }, dir.filePath(SystemSettings::FileName)));
        const DatabaseSettings settings = DatabaseSettings::load(dir.folder());
        // problem is empty when the section was understood; its text is printed if the check
        // fails.
        QVERIFY2(settings.problem.isEmpty(), qPrintable(settings.problem));
        QCOMPARE(int(settings.engine), expected);
        QCOMPARE(settings.port, 5433);
    }

    // The window's connection gives up on a lock after a moment; every other keeps today's wait.
    void startupConnectionIsTheWindows()
    {
        TestDataFolder dir;
        auto wait = [](QSqlDatabase db) {
            QSqlQuery q(db);
            return q.exec("PRAGMA busy_timeout") && q.next() ? q.value(0).toInt() : -1;
        };
        {
            // The window's Startup ends with this block, before the engine starts on the same
            // folder.
            Startup window({ "morvica-sms", "--home", dir.path() });
            QCOMPARE(window.run(), Startup::Outcome::Ready);
            QCOMPARE(wait(window.database()), ConnectionFactory::WindowBusyWaitMs);
        }
        // ConnectionRole::Engine as the second argument gives this connection the ordinary busy
        // wait instead of the window's.
        Startup engine({ "morvica-headless", "--home", dir.path() }, ConnectionRole::Engine);
        QCOMPARE(engine.run(), Startup::Outcome::Ready);
        QCOMPARE(wait(engine.database()), SqlDialect::BusyWaitMs);
    }

    // Another program's SQLite file is never taken for ours, whatever user version it carries,
    // and is left exactly as it was.
    void foreignSqliteDatabaseIsRefused_data()
    {
        // User versions 0 through 3 are tried, so no value in that range lets the file pass as the
        // program's own.
        QTest::addColumn<int>("userVersion");
        for (int v = 0; v <= 3; ++v)
            QTest::addRow("user version %d", v) << v;
    }
    void foreignSqliteDatabaseIsRefused()
    {
        QFETCH(int, userVersion);
        TestDataFolder dir;
        {
            // A separate connection builds the foreign file. Its handle goes out of scope at the
            // end of the block, before removeDatabase drops the name, so no QSqlDatabase still
            // refers to the connection when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(dir.filePath("SMSdb.mdb"));
            QVERIFY(db.open());
            QSqlQuery(db).exec("create table Something (a int)");
            QSqlQuery(db).exec(QStringLiteral("pragma user_version = %1").arg(userVersion));
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        const QByteArray before = readAll(dir.filePath("SMSdb.mdb"));
        QString error;
        QSqlDatabase db = Database::open(dir.filePath("SMSdb.mdb"), &error, "foreign2");
        QVERIFY(!db.isOpen());
        QVERIFY(error.contains("SMSdb.mdb"));
        // The handle is dropped before Database::close, so nothing still refers to the foreign2
        // connection when it is closed.
        db = QSqlDatabase();
        Database::close("foreign2");
        QCOMPARE(readAll(dir.filePath("SMSdb.mdb")), before);
    }

    // write() makes an autostart entry in the given folder, and isEnabled reads its state back.
    // Both paths are quoted in Exec because the program path here contains a space.
    void autoStartEntry()
    {
        TestDataFolder dir;
        const QString title = Startup::ApplicationTitle;
        QVERIFY(AutoStartEntry::write(true, "/opt/my app/morvica-sms", "/home/u/data", title, dir.path()));
        QVERIFY(AutoStartEntry::isEnabled(dir.path()));
        const QString text = QString::fromUtf8(readAll(dir.filePath(AutoStartEntry::fileName())));
        QVERIFY(text.contains("Exec=\"/opt/my app/morvica-sms\" --home \"/home/u/data\""));
        QVERIFY(text.contains("Name=" + title));
        // Unticked: the entry stays, marked disabled.
        QVERIFY(AutoStartEntry::write(false, "/opt/my app/morvica-sms", "/home/u/data", title, dir.path()));
        QVERIFY(QFile::exists(dir.filePath(AutoStartEntry::fileName())));
        QVERIFY(!AutoStartEntry::isEnabled(dir.path()));
    }
};

// Runs TestApp without a GUI; the moc include supplies the Q_OBJECT code for a class declared in
// this .cpp file.
QTEST_GUILESS_MAIN(TestApp)
#include "tst_app.moc"
