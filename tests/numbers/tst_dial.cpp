/*
 * Tests dialling at four levels: DialNumber::dialString turning written numbers into digit
 * strings, the Frm_Call_Linker window passing the chosen or edited entry to a Dialer, the main
 * window's 呼叫 action handing a contact's numbers to the number tools, and DesktopDialer opening a
 * tel: URL. The window tests build the window over a FakeDialer, drive its combo box and call
 * button, and compare the dial strings the fake recorded. Failures are set up by changing the
 * fake's fixed answer before calling. The main-window test replaces the context's number tools
 * with RecordingNumbers, so the dial request is captured as data instead of opening a window.
 */
#include "FakeDialer.h"
#include "MainWindowFixture.h"
#include "core/contacts/ContactTables.h"
#include "core/numbers/DialNumber.h"
#include "gui/numbers/DesktopDialer.h"
#include "gui/numbers/Frm_Call_Linker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// The number tools as the main window reaches them, recording what the dialler was given.
class RecordingNumbers final : public NumbersHook
{
public:
    // Counts dial requests, so a test can tell a request that never came (0) from one that came
    // with an empty list.
    int dials = 0;
    QString name;
    // Each entry becomes one string, for example "移动电话|13912345678", so the whole list compares
    // with a single QCOMPARE.
    QStringList entries; // "label|number"

    // Only dial records anything; the other number tools do nothing here.
    void locateNumber(QWidget *, const QString &) override { }
    void dial(QWidget *, const QString &caption, const QList<DialEntry> &numbers) override
    {
        ++dials;
        name = caption;
        // Cleared first so that entries holds only the latest request, not an accumulation of
        // every call.
        entries.clear();
        for (const DialEntry &entry : numbers)
            entries << entry.label + QLatin1Char('|') + entry.number;
    }
    void generateNumbers(QWidget *, RecipientList &) override { }
    void filterNumbers(QWidget *, RecipientList &) override { }
};

} // namespace

class TestDial : public QObject
{
    Q_OBJECT

private slots:
    void dialString_data();
    void dialString();
    void windowDialsChosenNumber();
    void editedEntry_data();
    void editedEntry();
    void callFromFolderRow_data();
    void callFromFolderRow();
    void windowReportsFailure();
    void desktopDialer();
};

// Separators, a leading "+" and any label in front are dropped, even a label ending in a digit
// such as "家庭电话2". Everything from an extension marker (转, 分机, ext., #) onward is cut off. A text
// with no digit gives an empty string.
void TestDial::dialString_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("dialled");
    QTest::newRow("fixed line") << "010-12345678"
                                << "01012345678";
    QTest::newRow("mobile") << "13912345678"
                            << "13912345678";
    QTest::newRow("extension 转") << "010-12345678转801"
                                  << "01012345678";
    QTest::newRow("extension spaced") << "010 1234 5678 转 801"
                                      << "01012345678";
    QTest::newRow("extension ext.") << "(0571) 8888-1234 ext. 12"
                                    << "057188881234";
    QTest::newRow("extension #") << "021-5555666#12"
                                 << "0215555666";
    QTest::newRow("extension 分机") << "0519-8888123分机3"
                                    << "05198888123";
    QTest::newRow("label before") << "电话：0519-8888123"
                                  << "05198888123";
    QTest::newRow("label ending in a digit") << "家庭电话2 010-12345678"
                                             << "01012345678";
    QTest::newRow("latin label with a digit") << "Tel2: 010-12345678"
                                              << "01012345678";
    QTest::newRow("label glued to the number") << "手机13912345678"
                                               << "13912345678";
    // Only the "+" and the spaces go; the 86 stays, so "+86 139 1234 5678" gives "8613912345678".
    QTest::newRow("country code") << "+86 139 1234 5678"
                                  << "8613912345678";
    QTest::newRow("no digit") << "无"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDial::dialString()
{
    QFETCH(QString, written);
    QFETCH(QString, dialled);
    QCOMPARE(DialNumber::dialString(written), dialled);
}

// The call button is disabled until setNumbers supplies entries. After that, each click dials the
// current entry converted by dialString, or the text typed over it, so three clicks record three
// calls in order.
void TestDial::windowDialsChosenNumber()
{
    ShellFixture f;
    FakeDialer dialer;
    Frm_Call_Linker window(f.context, dialer);
    auto *call = window.findChild<QPushButton *>(QStringLiteral("ComCall"));
    auto *numbers = window.findChild<QComboBox *>(QStringLiteral("Combo2"));
    QCOMPARE(window.windowTitle(), QStringLiteral("拨号"));
    QVERIFY(!call->isEnabled());
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("Combo1"))->currentText(),
        QStringLiteral("Modem (通过固定电话呼叫)"));

    // The first entry's " 转801" extension is cut, so the first click dials 01012345678.
    window.setNumbers(QStringLiteral("张三"),
        { { QStringLiteral("家庭电话2"), QStringLiteral("010-12345678 转801") },
            { QStringLiteral("移动电话"), QStringLiteral("13912345678") } });
    QCOMPARE(window.windowTitle(), QStringLiteral("拨号器  <张三>"));
    QVERIFY(call->isEnabled());
    QTest::mouseClick(call, Qt::LeftButton);
    // Index 1 is the mobile entry, so the second click dials 13912345678.
    numbers->setCurrentIndex(1);
    QTest::mouseClick(call, Qt::LeftButton);
    // A number typed into the box is dialled as typed.
    numbers->setEditText(QStringLiteral("0519-8888123"));
    QTest::mouseClick(call, Qt::LeftButton);
    QCOMPARE(dialer.calls, (QStringList { "01012345678", "13912345678", "05198888123" }));
    // A placed call from the fake must raise no prompt at all.
    QVERIFY(f.prompt.shown.isEmpty());
    // The window stays open for another call.
    QCOMPARE(window.result(), 0);

    // Text of spaces only has no digit to dial, so the button is disabled again.
    numbers->setEditText(QStringLiteral("  "));
    QVERIFY(!call->isEnabled());
}

// An entry the operator edited in the box dials the number left in it, never a digit of its label.
void TestDial::editedEntry_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("dialled");
    // The label stays in front, but only the number part's digits are dialled. The label's
    // trailing "2" never joins them, while the appended 4 does.
    QTest::newRow("digit appended") << "家庭电话2  010-123456784"
                                    << "010123456784";
    // With the spaces gone, the label's "2" touches "010", yet the dialled string still starts at
    // 010.
    QTest::newRow("separator removed") << "家庭电话2010-12345678"
                                       << "01012345678";
    QTest::newRow("label shortened") << "电话2  010-12345678"
                                     << "01012345678";
    // Text copied from another entry dials that entry's number, although index 0 remains current.
    QTest::newRow("another entry's label") << "单位电话3  0571-88881234"
                                           << "057188881234";
    QTest::newRow("label deleted") << "010-12345678"
                                   << "01012345678";
    QTest::newRow("digit removed") << "移动电话  1391234567"
                                   << "1391234567";
    QTest::newRow("extension added") << "家庭电话2  010-12345678转801"
                                     << "01012345678";
    // "Tel2: " is no label from the list, yet its 2 is still not dialled.
    QTest::newRow("label of our own") << "Tel2: 010-1234567"
                                      << "0101234567";
}

void TestDial::editedEntry()
{
    QFETCH(QString, edited);
    QFETCH(QString, dialled);
    ShellFixture f;
    FakeDialer dialer;
    Frm_Call_Linker window(f.context, dialer);
    window.setNumbers(QStringLiteral("张三"),
        { { QStringLiteral("家庭电话2"), QStringLiteral("010-12345678") },
            { QStringLiteral("单位电话3"), QStringLiteral("0571-88881234") },
            { QStringLiteral("移动电话"), QStringLiteral("13912345678") } });
    auto *numbers = window.findChild<QComboBox *>(QStringLiteral("Combo2"));
    // As typed over the chosen entry (keyClicks takes Latin-1 text only).
    numbers->lineEdit()->selectAll();
    numbers->lineEdit()->insert(edited);
    QCOMPARE(numbers->currentIndex(), 0);
    QCOMPARE(numbers->currentText(), edited);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ComCall")), Qt::LeftButton);
    QCOMPARE(dialer.calls, QStringList { dialled });
}

// "呼叫" on a folder row looks its number up in the address book and offers every number of the
// contact it belongs to; a number no contact (that the operator sees) has is offered alone.
void TestDial::callFromFolderRow_data()
{
    // personally is stored in the contact's Personally field. A nonzero value (99 here) makes the
    // contact another operator's private one, so the logged-in administrator gets only the bare
    // number.
    QTest::addColumn<QString>("sender");
    QTest::addColumn<qint64>("personally");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries");
    // Expected order for a found contact: mobile, home, work phone, fax. The numbers keep their
    // dashes because they are not yet dial strings. The fax's surrounding spaces, stored as "
    // 0571-88881235 ", come back trimmed.
    const QStringList all { "移动电话|13912345678", "家庭电话2|010-12345678", "单位电话1|0571-88881234",
        "单位传真|0571-88881235" };
    QTest::newRow("the contact's mobile number") << "13912345678" << qint64(0) << "张三" << all;
    // The +86 on the sender still finds the contact stored without it.
    QTest::newRow("with the country code") << "+8613912345678" << qint64(0) << "张三" << all;
    // Unknown number: the caption is the number itself, offered as a single 移动电话 entry.
    QTest::newRow("not in the address book")
        << "13800000000" << qint64(0) << "13800000000" << QStringList { "移动电话|13800000000" };
    QTest::newRow("another operator's private contact")
        << "13912345678" << qint64(99) << "13912345678" << QStringList { "移动电话|13912345678" };
    // No sender number: no dial request is made and a prompt is shown instead.
    QTest::newRow("no number") << "" << qint64(0) << "" << QStringList();
}

void TestDial::callFromFolderRow()
{
    QFETCH(QString, sender);
    QFETCH(qint64, personally);
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    MainFixture f;
    RecordingNumbers numbers;
    // Replacing context.numbers makes the 呼叫 action's request observable through the recorder.
    f.context.numbers = &numbers;
    QVERIFY(ContactTables(f.db).addContact({ { QStringLiteral("Link_men"), QStringLiteral("张三") },
                { QStringLiteral("Link_View"), QStringLiteral("张三") },
                { QStringLiteral("UNIT_Relative"), ContactTables::RootId },
                { QStringLiteral("Link_Tel"), QStringLiteral("13912345678") },
                { QStringLiteral("Link_Tel2"), QStringLiteral("010-12345678") },
                { QStringLiteral("Yehu_Tel1"), QStringLiteral("0571-88881234") },
                { QStringLiteral("Yehu_Fax"), QStringLiteral(" 0571-88881235 ") },
                { QStringLiteral("Personally"), personally } })
        > 0);
    f.addReceived(sender, {}, QStringLiteral("明天见"), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    f.open();
    f.login(QStringLiteral("系统管理员"));
    // Row 0 is the one received message added above; the action works on the shown row.
    f.main->showMessageRow(0);
    f.action(QStringLiteral("Call_Linker_menu"))->trigger();
    if (entries.isEmpty()) {
        QCOMPARE(numbers.dials, 0);
        QCOMPARE(f.prompt.lastText(), QStringLiteral("查找不到该联系人可用的联系号码！"));
        return;
    }
    QCOMPARE(numbers.dials, 1);
    QCOMPARE(numbers.name, name);
    QCOMPARE(numbers.entries, entries);
    QVERIFY(f.prompt.shown.isEmpty());
}

void TestDial::windowReportsFailure()
{
    ShellFixture f;
    // Sound is switched on and an empty file is created at the Muff cue's path under WAV, so the
    // error cue can be recorded in f.sounds.played.
    f.settings.AUTO_PLAY_WAVE = true;
    QFile wav(f.data.filePath(QStringLiteral("WAV/") + SoundCues::Muff));
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.close();
    FakeDialer dialer;
    // The fake declines with a reason; the window must show that reason after the "无法拨号：" prefix.
    dialer.answer = { false, QStringLiteral("没有拨号程序。") };
    Frm_Call_Linker window(f.context, dialer);
    window.setNumbers(QString(), { { QStringLiteral("移动电话"), QStringLiteral("13912345678") } });
    window.call();
    QCOMPARE(f.prompt.lastText(), QStringLiteral("无法拨号：没有拨号程序。"));

    // No digit to dial: the error sound, a message, and no call.
    window.findChild<QComboBox *>(QStringLiteral("Combo2"))->setEditText(QStringLiteral("无"));
    window.call();
    // Still one call: the digitless "无" never reaches the dialer.
    QCOMPARE(dialer.calls.size(), 1);
    // After both failures exactly one cue is recorded, so the dialer's refusal played none.
    QCOMPARE(f.sounds.played, QStringList { SoundCues::Muff });
    QVERIFY(f.prompt.lastText().startsWith(QStringLiteral("无法拨号")));
}

void TestDial::desktopDialer()
{
    ShellFixture f;
    QList<QUrl> opened;
    bool handled = true;
    // The lambda records every URL and answers with handled. placed follows that answer: true
    // gives a placed call, false gives an unplaced one with a nonempty reason.
    f.context.openUrl = [&](const QUrl &url) {
        opened.append(url);
        return handled;
    };
    DesktopDialer dialer(f.context);
    QVERIFY(dialer.call(QStringLiteral("01012345678")).placed);
    // The dial string becomes the tel: URL unchanged.
    QCOMPARE(opened.last(), QUrl(QStringLiteral("tel:01012345678")));
    handled = false;
    const Dialer::Result result = dialer.call(QStringLiteral("13912345678"));
    QVERIFY(!result.placed);
    QVERIFY(!result.reason.isEmpty());
}

QTEST_MAIN(TestDial)
#include "tst_dial.moc"
