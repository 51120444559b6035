// The automation dialogs offscreen with the scripted prompt: what the automatic reply and the
// birthday dialogs show and save (and read back), a setting the file refuses, and the times the
// timed-sending dialog accepts.
#include "FixedClock.h"
#include "ShellFixture.h"
#include "TestSql.h"
#include "core/base/IniFile.h"
#include "core/base/UnsubscribeWords.h"
#include "core/devices/Scheduler.h"
#include "gui/compose/Frm_Birthday.h"
#include "gui/compose/Frm_RestoreSMS.h"
#include "gui/compose/Frm_Timing_Send.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

using TestSql::scalar;
using Kind = AutomationSettings::Kind;

namespace {

// Makes the dialog for the given kind: the automatic reply dialog for AutoReply, and the birthday
// dialog for every other kind.
std::unique_ptr<AutomationDialog> open(Kind kind, ShellContext &context)
{
    if (kind == Kind::AutoReply)
        return std::make_unique<Frm_RestoreSMS>(context);
    return std::make_unique<Frm_Birthday>(context);
}

} // namespace

// Offscreen tests of the automation dialogs. The two settings dialogs are reached through open()
// and used through the shared AutomationDialog accessors.
class TestAutomationDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Each row names a dialog, its on/off key and text key in the settings file, and an SQL
    // expression joining the two USER_Info columns that hold the same pair as on|text.
    void roundTrip_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("onKey");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<QString>("userColumns");
        QTest::newRow("automatic reply") << Kind::AutoReply << "AUTO_Restore"
                                         << "AUTO_Restore_INFO"
                                         << "Restore_OR || '|' || Restore_SMS";
        QTest::newRow("birthday greetings") << Kind::BirthdayGreeting << "AUTO_Birthday_BLESS"
                                            << "AUTO_Birthday_BLESS_INFO"
                                            << "Birthday_OR || '|' || Birthday_SMS";
    }
    // Opened on, confirmed untouched: still on with its text. Changed: the file and the program
    // hold the new values, a text typed over lines stays one line, and the next opening shows it.
    void roundTrip()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, onKey);
        QFETCH(QString, textKey);
        QFETCH(QString, userColumns);
        ShellFixture f;
        // The dialogs write the USER_Info row of the session's user, so the queries below read the
        // row with ID 1.
        f.session.User_ID = 1;
        const QString file = f.settings.iniFile();
        // Seeds the file with the dialog on, a text containing single quotes, and an advance of 2
        // days. The quotes check that the text reaches the SQL row intact.
        QVERIFY(f.settings.save({ { onKey, QStringLiteral("True") }, { textKey, QStringLiteral("谢谢'您'") },
            { Scheduler::AdvanceKey, QStringLiteral("2") } }));

        auto dialog = open(kind, f.context);
        QVERIFY(dialog->Check1()->isChecked());
        QCOMPARE(dialog->Sms_MSG()->toPlainText(), QStringLiteral("谢谢'您'"));
        // Only the birthday dialog has the advance-days box. It offers four choices and shows the
        // stored 2 as its matching entry.
        if (kind == Kind::BirthdayGreeting) {
            QCOMPARE(dialog->Combo1()->count(), 4);
            QCOMPARE(dialog->Combo1()->currentText(), QStringLiteral(" 2 天"));
        }
        // This opening confirms through the dialog's own OK button; the next opening calls
        // confirm() directly.
        dialog->findChild<QPushButton *>(QStringLiteral("VsN_OK"))->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(IniFile::ReadIniValue(SystemSettings::Section, onKey, file), QStringLiteral("True"));
        // The row holds 1 for on, followed by the text exactly as seeded, quotes included.
        QCOMPARE(scalar(f.db, QStringLiteral("SELECT %1 FROM USER_Info WHERE ID=1").arg(userColumns)).toString(),
            QStringLiteral("1|谢谢'您'"));

        dialog = open(kind, f.context);
        dialog->Check1()->setChecked(false);
        // Mixed CRLF and LF breaks; on saving, each break becomes one space, giving the
        // single-line text checked below.
        dialog->Sms_MSG()->setPlainText(QStringLiteral("第一行\r\n第二行\n第三行"));
        // Combo1 is null for the automatic reply dialog, so the advance is set only on the
        // birthday dialog. Its first entry reads back as 0 days, and the reply dialog's advance is
        // 0 as well.
        if (dialog->Combo1())
            dialog->Combo1()->setCurrentIndex(0);
        dialog->confirm();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // No prompt at all: a valid change saves without showing anything.
        QVERIFY(f.prompt.shown.isEmpty());
        QCOMPARE(IniFile::ReadIniValue(SystemSettings::Section, onKey, file), QStringLiteral("False"));
        QCOMPARE(IniFile::ReadIniValue(SystemSettings::Section, textKey, file), QStringLiteral("第一行 第二行 第三行"));
        // A fresh AutomationSettings over the same settings and database shows what the program
        // itself now holds, not only what the file holds.
        const AutomationSettings::Choice now = AutomationSettings(&f.settings, f.db).current(kind);
        QCOMPARE(now.on, false);
        QCOMPARE(now.text, QStringLiteral("第一行 第二行 第三行"));
        QCOMPARE(now.advanceDays, 0);

        // A third opening loads the values saved by the second.
        dialog = open(kind, f.context);
        QVERIFY(!dialog->Check1()->isChecked());
        QCOMPARE(dialog->Sms_MSG()->toPlainText(), QStringLiteral("第一行 第二行 第三行"));
    }

    // The do-not-send rules of the automatic reply dialog: defaults shown on a new file, and what
    // the operator types is what the program then works with.
    void optOutRules()
    {
        ShellFixture f;
        auto dialog = open(Kind::AutoReply, f.context);
        auto *words = dialog->findChild<QLineEdit *>(QStringLiteral("Txt_OptOutWords"));
        auto *cap = dialog->findChild<QSpinBox *>(QStringLiteral("Spin_ReplyCap"));
        auto *sign = dialog->findChild<QCheckBox *>(QStringLiteral("Check_OptOutSign"));
        QVERIFY(words && cap && sign);
        // The default word list, a cap of 3 and the sign switched off are what a new file yields.
        QCOMPARE(words->text(), QStringLiteral("T,TD,退订,退定,取消,N"));
        QCOMPARE(cap->value(), 3);
        QVERIFY(!sign->isChecked());
        // Words separated by a full-width comma are split as they would be at an ASCII comma,
        // giving two words.
        words->setText(QStringLiteral("退订，STOP"));
        cap->setValue(5);
        sign->setChecked(true);
        dialog->findChild<QLineEdit *>(QStringLiteral("Txt_OptOutSign"))->setText(QStringLiteral("拒收请回复R"));
        dialog->confirm();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(f.settings.OptOutWords, (QStringList { QStringLiteral("退订"), QStringLiteral("STOP") }));
        QCOMPARE(f.settings.ReplyCap, 5);
        QVERIFY(f.settings.OptOutSign);
        QCOMPARE(f.settings.OptOutSignInfo, QStringLiteral("拒收请回复R"));
        // The reply text was not touched, so it keeps its default.
        QCOMPARE(f.settings.OptOutReply, SystemSettings::DefaultOptOutReply);
    }

    // A word customers write in ordinary messages is named with the reason, nothing is written, and
    // the dialog stays open on the field; the core refuses it too, whoever asks.
    void commonOptOutWordsRefused_data()
    {
        // Each row gives the typed words, the word the warning must quote, and the reason it must
        // give: a single hanzi or a common phrase. A word with a trailing mark is quoted with the
        // mark.
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("why");
        QTest::newRow("one character") << "TD,的"
                                       << "“的”"
                                       << "一个汉字";
        QTest::newRow("one character, first") << "是，退订"
                                              << "“是”"
                                              << "一个汉字";
        QTest::newRow("greeting") << "退订,你好"
                                  << "“你好”"
                                  << "常用语";
        QTest::newRow("thanks, with a mark") << "谢谢！"
                                             << "“谢谢！”"
                                             << "常用语";
        QTest::newRow("received") << "收到,TD"
                                  << "“收到”"
                                  << "常用语";
    }
    void commonOptOutWordsRefused()
    {
        QFETCH(QString, words);
        QFETCH(QString, named);
        QFETCH(QString, why);
        ShellFixture f;
        auto dialog = open(Kind::AutoReply, f.context);
        dialog->findChild<QLineEdit *>(QStringLiteral("Txt_OptOutWords"))->setText(words);
        dialog->Check1()->setChecked(true);
        dialog->confirm();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.prompt.shown.size(), 1);
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Warning);
        QVERIFY2(
            f.prompt.lastText().contains(named) && f.prompt.lastText().contains(why), qPrintable(f.prompt.lastText()));
        // The settings object keeps the default words and AUTO_Restore stays false, so nothing
        // from the refused confirm was applied.
        QCOMPARE(f.settings.OptOutWords, UnsubscribeWords::defaults());
        QCOMPARE(f.settings.AUTO_Restore, false);

        // The same words passed straight to AutomationSettings::save, with no dialog involved,
        // must also fail and name the word.
        QString error;
        AutomationSettings settings(&f.settings, f.db);
        QVERIFY(!settings.save({ true, QStringLiteral("您好"), 0 }, { words, {}, 3, false, {} }, 1, &error));
        QVERIFY(error.contains(named));
        // An empty value for the words key shows that nothing reached the file.
        QCOMPARE(IniFile::ReadIniValue(SystemSettings::Section, SystemSettings::OptOutWordsKey, f.settings.iniFile()),
            QString());
    }

    // A text the file cannot hold is named, nothing is written, and the dialog stays open; the
    // text box keeps 70 characters at most.
    void refusedAndLimited()
    {
        ShellFixture f;
        QVERIFY(f.settings.save({ { QStringLiteral("AUTO_Restore_INFO"), QStringLiteral("旧的") } }));
        Frm_RestoreSMS dialog(f.context);
        dialog.Sms_MSG()->setPlainText(QString(80, QLatin1Char('x')));
        // The limit holds even for text set from code, not only for typing.
        QCOMPARE(dialog.Sms_MSG()->toPlainText().size(), AutomationSettings::MaxTextLength);
        dialog.Check1()->setChecked(true);
        // The emoji cannot be stored in the settings file, so confirm shows an error prompt and
        // keeps the dialog open.
        dialog.Sms_MSG()->setPlainText(QStringLiteral("笑脸 \U0001F600"));
        dialog.confirm();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(f.prompt.shown.size(), 1);
        QCOMPARE(f.prompt.lastIcon(), Prompt::Icon::Error);
        QVERIFY(f.prompt.lastText().startsWith(QStringLiteral("无法保存设置：")));
        // Neither the on switch nor the text changed in memory.
        QCOMPARE(f.settings.AUTO_Restore, false);
        QCOMPARE(f.settings.AUTO_Restore_INFO, QStringLiteral("旧的"));
    }

    // A once-only time must be strictly after now, to the second. A daily time keeps only the time
    // of day, on the date 1899-12-30, and is accepted even when that time has already passed
    // today.
    void timing_data()
    {
        QTest::addColumn<bool>("daily");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("due"); // empty: refused
        // Now is 2024-05-03 10:30:20.
        QTest::newRow("once, this minute, already past") << false << "2024-05-03"
                                                         << "10:30:00"
                                                         << "";
        // A time equal to now is refused as well.
        QTest::newRow("once, now") << false << "2024-05-03"
                                   << "10:30:20"
                                   << "";
        QTest::newRow("once, a second ahead") << false << "2024-05-03"
                                              << "10:30:21"
                                              << "2024-05-03T10:30:21";
        QTest::newRow("once, tomorrow earlier in the day") << false << "2024-05-04"
                                                           << "08:00:00"
                                                           << "2024-05-04T08:00:00";
        QTest::newRow("daily, past today") << true << "2024-05-03"
                                           << "09:00:00"
                                           << "1899-12-30T09:00:00";
        QTest::newRow("daily, date ignored") << true << "2020-01-01"
                                             << "23:59:59"
                                             << "1899-12-30T23:59:59";
    }
    void timing()
    {
        QFETCH(bool, daily);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, due);
        // FixedClock fixes the current time for this test, so the dialog starts at 2024-05-03
        // 10:30:20.
        FixedClock clock(QStringLiteral("2024-05-03T10:30:20"));
        ScriptedPrompt prompt;
        Frm_Timing_Send dialog(prompt);
        QCOMPARE(dialog.DT_Date()->date(), QDate(2024, 5, 3));
        QCOMPARE(dialog.DT_Time()->time(), QTime(10, 30, 20));
        dialog.Every_OR()->setChecked(daily);
        QCOMPARE(dialog.DT_Date()->isEnabled(), !daily);
        dialog.DT_Date()->setDate(QDate::fromString(date, Qt::ISODate));
        // QTime::fromString reads the HH:mm:ss text form used in the rows.
        dialog.DT_Time()->setTime(QTime::fromString(time));
        dialog.findChild<QPushButton *>(QStringLiteral("VsN_OK"))->click();
        if (due.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(prompt.lastText(), QStringLiteral("对不起，定时的时间必须大于现在的时间！"));
            QCOMPARE(prompt.lastIcon(), Prompt::Icon::Error);
            return;
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(prompt.shown.isEmpty());
        const Frm_Timing_Send::Choice choice = dialog.choice();
        QCOMPARE(choice.due, QDateTime::fromString(due, Qt::ISODate));
        QCOMPARE(choice.daily, daily);
        QCOMPARE(choice.readState(), daily ? MessageCodes::TimedDaily : MessageCodes::TimedOnce);
    }
};

// QTEST_MAIN creates a full application, which the dialogs need as widgets.
QTEST_MAIN(TestAutomationDialogs)
#include "tst_automationdialogs.moc"
