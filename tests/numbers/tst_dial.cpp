#include "FakeDialer.h"
#include "ShellFixture.h"
#include "core/numbers/DialNumber.h"
#include "gui/numbers/DesktopDialer.h"
#include "gui/numbers/Frm_Call_Linker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

class TestDial : public QObject
{
    Q_OBJECT

private slots:
    void dialString_data();
    void dialString();
    void windowDialsChosenNumber();
    void windowReportsFailure();
    void desktopDialer();
};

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

    window.setNumbers(QStringLiteral("张三"),
        { { QStringLiteral("家庭电话2"), QStringLiteral("010-12345678 转801") },
            { QStringLiteral("移动电话"), QStringLiteral("13912345678") } });
    QCOMPARE(window.windowTitle(), QStringLiteral("拨号器  <张三>"));
    QVERIFY(call->isEnabled());
    QTest::mouseClick(call, Qt::LeftButton);
    numbers->setCurrentIndex(1);
    QTest::mouseClick(call, Qt::LeftButton);
    // A number typed into the box is dialled as typed.
    numbers->setEditText(QStringLiteral("0519-8888123"));
    QTest::mouseClick(call, Qt::LeftButton);
    QCOMPARE(dialer.calls, (QStringList { "01012345678", "13912345678", "05198888123" }));
    QVERIFY(f.prompt.shown.isEmpty());
    // The window stays open for another call.
    QCOMPARE(window.result(), 0);

    numbers->setEditText(QStringLiteral("  "));
    QVERIFY(!call->isEnabled());
}

void TestDial::windowReportsFailure()
{
    ShellFixture f;
    f.settings.AUTO_PLAY_WAVE = true;
    QFile wav(f.data.filePath(QStringLiteral("WAV/") + SoundCues::Muff));
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.close();
    FakeDialer dialer;
    dialer.answer = { false, QStringLiteral("没有拨号程序。") };
    Frm_Call_Linker window(f.context, dialer);
    window.setNumbers(QString(), { { QStringLiteral("移动电话"), QStringLiteral("13912345678") } });
    window.call();
    QCOMPARE(f.prompt.lastText(), QStringLiteral("无法拨号：没有拨号程序。"));

    // No digit to dial: the error sound, a message, and no call.
    window.findChild<QComboBox *>(QStringLiteral("Combo2"))->setEditText(QStringLiteral("无"));
    window.call();
    QCOMPARE(dialer.calls.size(), 1);
    QCOMPARE(f.sounds.played, QStringList { SoundCues::Muff });
    QVERIFY(f.prompt.lastText().startsWith(QStringLiteral("无法拨号")));
}

void TestDial::desktopDialer()
{
    ShellFixture f;
    QList<QUrl> opened;
    bool handled = true;
    f.context.openUrl = [&](const QUrl &url) {
        opened.append(url);
        return handled;
    };
    DesktopDialer dialer(f.context);
    QVERIFY(dialer.call(QStringLiteral("01012345678")).placed);
    QCOMPARE(opened.last(), QUrl(QStringLiteral("tel:01012345678")));
    handled = false;
    const Dialer::Result result = dialer.call(QStringLiteral("13912345678"));
    QVERIFY(!result.placed);
    QVERIFY(!result.reason.isEmpty());
}

QTEST_MAIN(TestDial)
#include "tst_dial.moc"
