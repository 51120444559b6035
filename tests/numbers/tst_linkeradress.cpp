/*
 * Tests Frm_Linker_Adress, the window that looks up a number segment, a city or an area code in
 * the data file named by NumberLocator::FileName. That file is read from the folder given by
 * SMS_DATA_DIR. Each test builds the window over the file and a ScriptedPrompt, fills line edits
 * by objectName, and runs a query with Return or a button. It then reads the six result fields
 * back through shown(); messages are checked through the prompt's recorded list. The last test
 * opens the window through NumberTools and inspects it from a zero-delay timer, because
 * locateNumber shows it as a modal widget.
 */
#include "ShellFixture.h"
#include "core/numbers/NumberLocator.h"
#include "gui/numbers/Frm_Linker_Adress.h"
#include "gui/numbers/NumberTools.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The tests expect this file to hold real data, for example segment 1391234 in a city of 江苏省.
QString shippedData()
{
    return QDir(qEnvironmentVariable("SMS_DATA_DIR")).filePath(NumberLocator::FileName);
}

// qFatal stops the run at a missing field, instead of letting a null pointer crash a later line.
QLineEdit *edit(QWidget *w, const char *name)
{
    auto *e = w->findChild<QLineEdit *>(QLatin1String(name));
    if (!e)
        qFatal("no field %s", name);
    return e;
}

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(w->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
}

// Always six texts, in this order: number, province, city, area code, postal code, card type. The
// expected lists below follow the same order.
QStringList shown(QWidget *w)
{
    QStringList texts;
    for (const char *name : { "TXT_TelNO", "TXT_Province", "TXT_City", "TXT_TelCode", "TXT_PostalCode", "TXT_SimType" })
        texts << edit(w, name)->text();
    return texts;
}

} // namespace

class TestLinkerAdress : public QObject
{
    Q_OBJECT

private slots:
    void noteStatesTheRealCount()
    {
        ScriptedPrompt prompt;
        // The note's count must equal counts().segments read from the same file by a separate
        // NumberLocator, not a fixed figure.
        Frm_Linker_Adress window(shippedData(), prompt);
        NumberLocator locator;
        QVERIFY(locator.open(shippedData()));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label_Note"))->text(),
            QStringLiteral("注：共收录 %1 个号码段记录").arg(locator.counts().segments));
    }

    void numberPlacedIsLookedUpOnRequest()
    {
        ScriptedPrompt prompt;
        Frm_Linker_Adress window(shippedData(), prompt);
        // setNumber only fills the field; the other five stay empty until Com_TelNO is clicked.
        // The "+86" and the dashes do not stop the lookup, and the typed text is kept as it was.
        window.setNumber(QStringLiteral("+86 139-1234-5678"));
        QCOMPARE(shown(&window), (QStringList { "+86 139-1234-5678", "", "", "", "", "" }));
        click(&window, "Com_TelNO");
        QCOMPARE(shown(&window), (QStringList { "+86 139-1234-5678", "江苏省", "常州市", "0519", "", "中国移动" }));
        QVERIFY(prompt.shown.isEmpty());
    }

    void messages_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");

        // The icon is carried as int so that it fits a data column; it is converted back for the
        // comparison in messages().
        const int warning = int(Prompt::Icon::Warning);
        const int information = int(Prompt::Icon::Information);
        // Six digits are refused before any lookup, because at least the first seven are needed.
        QTest::newRow("six digits") << "TXT_TelNO"
                                    << "139123"
                                    << "查询的手机号码长度至少必须是前7位" << warning;
        QTest::newRow("unknown segment") << "TXT_TelNO"
                                         << "19900001234"
                                         << "抱歉！没有满足条件记录。" << information;
        QTest::newRow("empty city") << "TXT_City"
                                    << ""
                                    << "请输入查询城市名称" << warning;
        // A quote in the city name is reported as no record, like any unknown city, not as a
        // failure.
        QTest::newRow("unknown city") << "TXT_City"
                                      << "常州'市"
                                      << "抱歉！没有满足条件记录。" << information;
        // Two digits are refused; area codes need at least three.
        QTest::newRow("two-digit area code") << "TXT_TelCode"
                                             << "02"
                                             << "查询的长途区号长度必须在3位以上" << warning;
    }
    // Enter in a field runs that field's query.
    void messages()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, icon);
        ScriptedPrompt prompt;
        Frm_Linker_Adress window(shippedData(), prompt);
        QLineEdit *e = edit(&window, qPrintable(field));
        e->setText(typed);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.lastText(), message);
        QCOMPARE(int(prompt.lastIcon()), icon);
        QCOMPARE(prompt.shown.last().title, QStringLiteral("信息提示"));
        // On every message row nothing is written into the results, so the province stays empty.
        QCOMPARE(edit(&window, "TXT_Province")->text(), QString());
    }

    // A lookup by city or by area code leaves the number and card type fields empty, because
    // neither belongs to a single segment. The postal code stays empty as well.
    void reverseLookupEmptiesNumberAndCardType()
    {
        ScriptedPrompt prompt;
        Frm_Linker_Adress window(shippedData(), prompt);
        window.setNumber(QStringLiteral("13800138000"));
        window.queryNumber();
        QCOMPARE(edit(&window, "TXT_SimType")->text(), QStringLiteral("中国移动"));

        edit(&window, "TXT_City")->setText(QStringLiteral("常州市"));
        QTest::keyClick(edit(&window, "TXT_City"), Qt::Key_Return);
        QCOMPARE(shown(&window), (QStringList { "", "江苏省", "常州市", "0519", "", "" }));

        edit(&window, "TXT_TelCode")->setText(QStringLiteral("024"));
        click(&window, "Com_TelCode");
        QCOMPARE(shown(&window), (QStringList { "", "辽宁省", "沈阳市", "024", "", "" }));

        // A city typed without its "市" is found all the same.
        edit(&window, "TXT_City")->setText(QStringLiteral("深圳"));
        click(&window, "Com_City");
        QCOMPARE(shown(&window), (QStringList { "", "广东省", "深圳市", "0755", "", "" }));
        QVERIFY(prompt.shown.isEmpty());
    }

    void fieldsTakeOnlyWhatTheyMayHold()
    {
        ScriptedPrompt prompt;
        Frm_Linker_Adress window(shippedData(), prompt);
        // Of "0a5190" the field keeps "0519": the letter is refused and the fifth digit does not
        // fit.
        QTest::keyClicks(edit(&window, "TXT_TelCode"), QStringLiteral("0a5190"));
        QCOMPARE(edit(&window, "TXT_TelCode")->text(), QStringLiteral("0519"));
        // The number field accepts "+", spaces and digits; the x is refused.
        QTest::keyClicks(edit(&window, "TXT_TelNO"), QStringLiteral("+86 139x1234"));
        QCOMPARE(edit(&window, "TXT_TelNO")->text(), QStringLiteral("+86 1391234"));
        QVERIFY(edit(&window, "TXT_Province")->isReadOnly());
        QVERIFY(edit(&window, "TXT_SimType")->isReadOnly());
    }

    void postalCodeLookupOffNoSaysWhy()
    {
        ScriptedPrompt prompt;
        Frm_Linker_Adress window(shippedData(), prompt);
        auto *postal = window.findChild<QPushButton *>(QStringLiteral("Com_PostalCode"));
        // Postal code lookup stays disabled, and its tooltip must name 邮政编码 so the user learns
        // why.
        QVERIFY(!postal->isEnabled());
        QVERIFY(postal->toolTip().contains(QStringLiteral("邮政编码")));
    }

    void missingDataFileReported()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(NumberLocator::FileName);
        ScriptedPrompt prompt;
        // The missing path appears in the note and in the single warning. No lookup result is
        // filled in.
        Frm_Linker_Adress window(missing, prompt);
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("Label_Note"))->text().contains(missing));
        window.setNumber(QStringLiteral("13912345678"));
        click(&window, "Com_TelNO");
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.lastIcon(), Prompt::Icon::Warning);
        QVERIFY2(prompt.lastText().contains(missing), qPrintable(prompt.lastText()));
        QCOMPARE(edit(&window, "TXT_Province")->text(), QString());
    }

    // The number tools open the window on the data folder's copy, with the number filled in.
    void openedFromTheNumberTools()
    {
        ShellFixture fixture;
        // A copy is placed in the fixture's data folder, which is where the number tools are
        // expected to open the file.
        QVERIFY(QFile::copy(shippedData(), fixture.data.filePath(NumberLocator::FileName)));
        NumberTools tools(fixture.context);
        QString seenNumber, seenProvince;
        // locateNumber does not return until the modal window closes. The checks therefore run
        // from a zero-delay timer fired inside its event loop, and clicking Com_Exit at the end
        // lets locateNumber return.
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<Frm_Linker_Adress *>(QApplication::activeModalWidget());
            QVERIFY(window);
            seenNumber = edit(window, "TXT_TelNO")->text();
            seenProvince = edit(window, "TXT_Province")->text(); // not looked up yet
            window->queryNumber();
            // The bar separates the value before the query from the one after it, so "|江苏省" proves
            // the field was empty until queryNumber ran.
            seenProvince += QLatin1Char('|') + edit(window, "TXT_Province")->text();
            click(window, "Com_Exit");
        });
        tools.locateNumber(nullptr, QStringLiteral("139-1234-5678"));
        QCOMPARE(seenNumber, QStringLiteral("139-1234-5678"));
        QCOMPARE(seenProvince, QStringLiteral("|江苏省"));
    }
};

QTEST_MAIN(TestLinkerAdress)
#include "tst_linkeradress.moc"
