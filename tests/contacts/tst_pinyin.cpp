/*
 * Tests the conversion of Chinese text to pinyin initials, first against table files built here
 * and then against the shipped table. writeTable builds a table file in a temporary folder. It
 * puts the chosen initials at the positions cHztoSM::tablePosition gives for each character's GBK
 * code and '0' in every other cell. Each test loads a fresh converter with LoadLibFile, then calls
 * HZtoSMEx, which maps every character of the text, and HZtoSM, which yields only the first
 * character's result. Further tests check that failed loads leave no table, that the shipped file
 * covers the GB2312 level-one block, and that Startup loads the shared converter.
 */
#include "core/base/Gbk.h"
#include "core/contacts/cHztoSM.h"
#include "core/shell/Startup.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A full table holds 126 lines of 191 characters, 24066 cells in all; the shipped file must have
// exactly this many once its line breaks are removed.
constexpr int FullTableLength = 126 * 191;

// Positions are 1-based, as writeTable stores a character's initial at p - 1; only the first two
// bytes of the GBK code are passed, so the argument is one double-byte character.
int positionOf(const QString &hanzi)
{
    const QByteArray code = Gbk::encode(hanzi);
    return cHztoSM::tablePosition(static_cast<unsigned char>(code[0]), static_cast<unsigned char>(code[1]));
}

QString shippedTable()
{
    return QDir(qEnvironmentVariable("SMS_SOURCE_DIR")).filePath(QStringLiteral("data/SMb.dll"));
}

} // namespace

class TestPinyin : public QObject
{
    Q_OBJECT

private:
    // Writes a table of `length` characters, '0' everywhere except the given initials, in lines
    // of 191 characters with CR LF, as the generator writes it.
    QString writeTable(const QHash<QString, QChar> &initials, int length = FullTableLength)
    {
        QString table(length, QLatin1Char('0'));
        for (auto it = initials.cbegin(); it != initials.cend(); ++it) {
            const int p = positionOf(it.key());
            // Characters whose position lies beyond `length` are left out, which is how
            // tableEndsBeforePosition gets a table that stops just short of a character.
            if (p <= length)
                table[p - 1] = it.value();
        }
        QByteArray bytes;
        // The last line is shorter when length is not a multiple of 191: 9075 characters give 47
        // full lines of 191 and one of 98.
        for (int i = 0; i < table.size(); i += 191)
            bytes += Gbk::encode(table.mid(i, 191)) + "\r\n";
        // The counter gives each call its own file name, so one test's table is not overwritten by
        // the next one written in the same run.
        const QString path = m_dir.filePath(QStringLiteral("table-%1.dll").arg(++m_files));
        QFile file(path);
        // qFatal ends the run, since every later check would rest on a table that was not written.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QTemporaryDir m_dir;
    int m_files = 0;

private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("first");

        // The rows cover several cases. ASCII keeps its case. The table's lower-case 'w' for 王
        // comes out upper-case. A cell holding a digit or a space leaves the character as it is.
        // Characters whose cell stays '0', or that have no double-byte GBK code, pass through
        // unchanged. `first` is what HZtoSM gives for the same text.
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("name") << QStringLiteral("张三") << QStringLiteral("ZS") << QStringLiteral("Z");
        QTest::newRow("ascii keeps case") << QStringLiteral("Tom张") << QStringLiteral("TomZ") << QStringLiteral("T");
        QTest::newRow("digits and punctuation")
            << QStringLiteral("a-1 张,") << QStringLiteral("a-1 Z,") << QStringLiteral("a");
        QTest::newRow("lower-case table letter") << QStringLiteral("王") << QStringLiteral("W") << QStringLiteral("W");
        QTest::newRow("digit in table") << QStringLiteral("李四") << QStringLiteral("李S") << QStringLiteral("李");
        QTest::newRow("space in table") << QStringLiteral("欧") << QStringLiteral("欧") << QStringLiteral("欧");
        QTest::newRow("full-width letter") << QStringLiteral("Ａ张") << QStringLiteral("ＡZ") << QStringLiteral("Ａ");
        QTest::newRow("one-byte code") << QStringLiteral("€张") << QStringLiteral("€Z") << QStringLiteral("€");
        QTest::newRow("no GBK code") << QStringLiteral("한张") << QStringLiteral("한Z") << QStringLiteral("한");
        QTest::newRow("outside the BMP") << QStringLiteral("😀张") << QStringLiteral("😀Z") << QStringLiteral("😀");
    }

    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QFETCH(QString, first);
        cHztoSM pinyin;
        // The same table serves every row: 王 maps to a lower-case letter, 李 to a digit and 欧 to a
        // space, so the rows can show how cells that are not upper-case letters are treated.
        QVERIFY(pinyin.LoadLibFile(
            writeTable({ { QStringLiteral("张"), QLatin1Char('Z') }, { QStringLiteral("三"), QLatin1Char('S') },
                { QStringLiteral("四"), QLatin1Char('S') }, { QStringLiteral("王"), QLatin1Char('w') },
                { QStringLiteral("李"), QLatin1Char('5') }, { QStringLiteral("欧"), QLatin1Char(' ') } })));
        QVERIFY(pinyin.LoadLibSuccess());
        QCOMPARE(pinyin.HZtoSMEx(text), initials);
        QCOMPARE(pinyin.HZtoSM(text), first);
    }

    // 啊 (B0 A1) sits at position 9075: a table one character short leaves it as it is.
    void tableEndsBeforePosition_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("9074 characters") << 9074 << QStringLiteral("啊");
        QTest::newRow("9075 characters") << 9075 << QStringLiteral("A");
    }

    void tableEndsBeforePosition()
    {
        QFETCH(int, length);
        QFETCH(QString, expected);
        // Guards the premise of the two rows: they only straddle 啊's cell while tablePosition puts
        // it at 9075.
        QCOMPARE(positionOf(QStringLiteral("啊")), 9075);
        cHztoSM pinyin;
        QVERIFY(pinyin.LoadLibFile(writeTable({ { QStringLiteral("啊"), QLatin1Char('A') } }, length)));
        QCOMPARE(pinyin.HZtoSMEx(QStringLiteral("啊")), expected);
        QCOMPARE(pinyin.HZtoSM(QStringLiteral("啊")), expected);
    }

    void failedLoadGivesNoInitials()
    {
        cHztoSM pinyin;
        // A converter that never loaded a table gives an empty string even for plain ASCII, rather
        // than passing the text through.
        QVERIFY(!pinyin.LoadLibSuccess());
        QCOMPARE(pinyin.HZtoSMEx(QStringLiteral("Tom")), QString());

        QVERIFY(pinyin.LoadLibFile(writeTable({ { QStringLiteral("张"), QLatin1Char('Z') } })));
        QCOMPARE(pinyin.HZtoSMEx(QStringLiteral("张")), QStringLiteral("Z"));

        // A later failed load empties the table as well.
        QVERIFY(!pinyin.LoadLibFile(m_dir.filePath(QStringLiteral("missing.dll"))));
        QVERIFY(!pinyin.LoadLibSuccess());
        QCOMPARE(pinyin.HZtoSMEx(QStringLiteral("Tom")), QString());
        QCOMPARE(pinyin.HZtoSMEx(QStringLiteral("张三")), QString());
        // Unlike HZtoSMEx, HZtoSM with no table returns the character itself.
        QCOMPARE(pinyin.HZtoSM(QStringLiteral("张")), QStringLiteral("张"));

        // The temporary folder exists but cannot be read as a table, so the load fails and the
        // table stays empty.
        QVERIFY(!pinyin.LoadLibFile(m_dir.path())); // a folder is no table either
        QCOMPARE(pinyin.HZtoSMEx(QStringLiteral("a")), QString());
    }

    void shippedTableNamesRealNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("张三") << QStringLiteral("张三") << QStringLiteral("ZS");
        QTest::newRow("李四") << QStringLiteral("李四") << QStringLiteral("LS");
        QTest::newRow("王小明") << QStringLiteral("王小明") << QStringLiteral("WXM");
        QTest::newRow("欧阳") << QStringLiteral("欧阳") << QStringLiteral("OY");
        QTest::newRow("啊") << QStringLiteral("啊") << QStringLiteral("A");
        QTest::newRow("mixed") << QStringLiteral("Li明 2") << QStringLiteral("LiM 2");
    }

    void shippedTableNamesRealNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        cHztoSM pinyin;
        // The path is the failure message, so a wrong SMS_SOURCE_DIR shows where the file was
        // looked for.
        QVERIFY2(pinyin.LoadLibFile(shippedTable()), qPrintable(shippedTable()));
        QCOMPARE(pinyin.HZtoSMEx(name), initials);
    }

    void shippedTableCoversGb2312LevelOne()
    {
        QFile file(shippedTable());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Checked as text: after decoding from GBK and dropping every CR and LF, exactly one cell
        // per table position must remain.
        QString joined = Gbk::decode(file.readAll());
        joined.remove(QLatin1Char('\r'));
        joined.remove(QLatin1Char('\n'));
        QCOMPARE(joined.size(), FullTableLength);

        cHztoSM pinyin;
        QVERIFY(pinyin.LoadLibFile(shippedTable()));
        QStringList missing;
        // Lead bytes B0 to D7 with trail bytes A1 to FE span the block. Each character must map to
        // a single letter A to Z. The misses are collected, so one failure lists them all.
        for (int lead = 0xB0; lead <= 0xD7; ++lead) {
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                if (lead == 0xD7 && trail >= 0xFA)
                    continue; // unassigned
                const char code[] = { char(lead), char(trail) };
                const QString hanzi = Gbk::decode(QByteArray(code, 2));
                const QString initial = pinyin.HZtoSM(hanzi);
                if (initial.size() != 1 || initial.at(0) < QLatin1Char('A') || initial.at(0) > QLatin1Char('Z'))
                    missing << hanzi;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    // Start-up loads the shared converter from the data folder, seeded with the shipped table.
    void startupLoadsTheSharedConverter_data()
    {
        QTest::addColumn<bool>("tableUnreadable");
        QTest::newRow("seeded table") << false;
        QTest::newRow("unreadable table") << true;
    }

    void startupLoadsTheSharedConverter()
    {
        QFETCH(bool, tableUnreadable);
        QTemporaryDir home;
        // A folder at the table's path means no table can be read there; start-up must still reach
        // Ready and only report the failure, leaving the shared converter empty.
        if (tableUnreadable)
            QVERIFY(QDir(home.path()).mkpath(cHztoSM::FileName)); // a folder where the file should be
        Startup startup({ QStringLiteral("morvica-sms"), QStringLiteral("--home"), home.path() });
        QCOMPARE(startup.run(), Startup::Outcome::Ready);
        QCOMPARE(startup.pinyinLoadFailed(), tableUnreadable);
        QCOMPARE(startup.pinyin().LoadLibSuccess(), !tableUnreadable);
        QCOMPARE(startup.pinyin().HZtoSMEx(QStringLiteral("张三")), tableUnreadable ? QString() : QStringLiteral("ZS"));
    }
};

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
