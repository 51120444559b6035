/*
 * Drives the contact editing dialog and the category chooser through their widgets, against a
 * fresh fixture database for each test, and checks both what the widgets show and what ends up in
 * the contact tables. init builds the fixture and loads the pinyin library. It points the
 * context's URL opener at m_opened and the dialog's message editor at m_editor, then opens the
 * dialog in add mode under the root directory. cleanup tears these down in reverse order. Fields
 * are found by object names that equal the stored column names, so a test can fill a field and
 * read the same column back with stored().
 */
#include "RecordingEditor.h"
#include "ShellFixture.h"
#include "core/contacts/ContactTables.h"
#include "gui/contacts/Frm_Link_info.h"
#include "gui/contacts/Frm_Linker_Sort.h"
#include "gui/shell/MessageEditorHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// User id put into the session and passed to the directory, ownership and visibility calls, so
// rows created here belong to the same user the dialog saves for.
constexpr qint64 Me = 2;

} // namespace

class TestContactEditor : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test function by init and destroyed by cleanup, so no database rows or
    // scripted prompt answers carry over between tests.
    std::unique_ptr<ShellFixture> m_f;
    // Built over the fixture's database after the fixture, and reset before it in cleanup so it
    // never outlives that database.
    std::unique_ptr<ContactTables> m_tables;
    // Depends on the fixture's context, which is why cleanup resets it first.
    std::unique_ptr<Frm_Link_info> m_dialog;
    // Lives as long as the test object, so init clears its recorded openings instead of recreating
    // it; the dialog is only handed its address.
    RecordingEditor m_editor;
    // Every URL the dialog asks the context to open; the stub opener records it and reports
    // success without launching anything.
    QList<QUrl> m_opened;

    Frm_Link_info &dialog() { return *m_dialog; }
    ScriptedPrompt &prompt() { return m_f->prompt; }
    QLineEdit *line(const QString &column) { return dialog().findChild<QLineEdit *>(column); }
    QPushButton *button(const QString &name) { return dialog().findChild<QPushButton *>(name); }
    // Editable display-name combo; its item list is what the display-name checks read.
    QComboBox *display() { return dialog().findChild<QComboBox *>(QStringLiteral("Link_View")); }
    // Reads the saved row straight from the tables, so assertions check what was stored rather
    // than what the dialog shows.
    QVariant stored(qint64 id, const QString &column) { return m_tables->row(id).value(column); }

    // Typing into a field, then leaving it with Enter.
    void type(const QString &column, const QString &text)
    {
        QLineEdit *edit = line(column);
        edit->setFocus();
        // Selecting first makes insert replace the old text instead of adding to it.
        edit->selectAll();
        edit->insert(text);
        // Enter is what makes the dialog treat the field as left, which is when derived fields
        // such as initials and the display list are refreshed.
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Clicks OK and returns the id the dialog reports; tests read 0 as nothing saved and a
    // positive value as the new row.
    qint64 saveNew()
    {
        button(QStringLiteral("Command_OK"))->click();
        return dialog().savedId();
    }

private slots:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        // The pinyin library is loaded from the source tree named by SMS_SOURCE_DIR; the initials
        // checks depend on it, and a failed load stops the test here.
        QVERIFY(m_f->pinyin.LoadLibFile(
            QDir(qEnvironmentVariable("SMS_SOURCE_DIR")).filePath(QStringLiteral("data/SMb.dll"))));
        m_f->session.User_ID = Me;
        m_opened.clear();
        // Captures this so every open request lands in m_opened; returning true tells the dialog
        // the open worked.
        m_f->context.openUrl = [this](const QUrl &url) {
            m_opened << url;
            return true;
        };
        m_tables = std::make_unique<ContactTables>(m_f->db);
        m_editor.opened.clear();
        m_dialog = std::make_unique<Frm_Link_info>(m_f->context);
        m_dialog->setMessageEditor(&m_editor);
        // Each test starts in add mode under the root directory; tests needing another directory
        // or edit mode call startAdd or startEdit again.
        m_dialog->startAdd(ContactTables::RootId, Frm_Link_info::RootName);
        m_dialog->show();
    }

    void cleanup()
    {
        // Reset in reverse order of creation: the dialog uses the fixture's context and the tables
        // use its database.
        m_dialog.reset();
        m_tables.reset();
        m_f.reset();
    }

    // Leaving the name fills its initials and offers it as display text; once the unit is also
    // left, the display list offers four entries in a fixed order: name, unit, name(unit),
    // unit(name).
    void initialsAndDisplayNamesFollowNameAndUnit()
    {
        type(QStringLiteral("Link_men"), QStringLiteral("张三"));
        QCOMPARE(line(QStringLiteral("Link_men_PY"))->text(), QStringLiteral("ZS"));
        QCOMPARE(display()->currentText(), QStringLiteral("张三"));

        dialog().findChild<QTabWidget *>(QStringLiteral("TabStrip1"))->setCurrentIndex(2);
        type(QStringLiteral("Yehu_Unit"), QStringLiteral("华为"));
        QCOMPARE(line(QStringLiteral("Yehu_Unit_PY"))->text(), QStringLiteral("HW"));
        QStringList offered;
        for (int i = 0; i < display()->count(); ++i)
            offered << display()->itemText(i);
        QCOMPARE(offered,
            (QStringList { QStringLiteral("张三"), QStringLiteral("华为"), QStringLiteral("张三(华为)"),
                QStringLiteral("华为(张三)") }));

        // A hand-made entry is replaced when the name is left again.
        line(QStringLiteral("Link_men_PY"))->setText(QStringLiteral("XX"));
        // Leaving the name again recomputes the initials from the new name and overwrites the
        // hand-set value.
        type(QStringLiteral("Link_men"), QStringLiteral("李四"));
        QCOMPARE(line(QStringLiteral("Link_men_PY"))->text(), QStringLiteral("LS"));

        // Nothing is carried into the next contact.
        dialog().startAdd(ContactTables::RootId, Frm_Link_info::RootName);
        // A new add clears the initials and empties the display list.
        QCOMPARE(line(QStringLiteral("Link_men_PY"))->text(), QString());
        QCOMPARE(display()->count(), 0);
    }

    // Rows cover which value is stored as display name when the list was never filled: the unit
    // alone, the name alone, the name when both exist, and a typed display text that wins over
    // both.
    void displayNameNeverStaysEmpty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unit only") << QString() << QStringLiteral("华为") << QString() << QStringLiteral("华为");
        QTest::newRow("name only") << QStringLiteral("张三") << QString() << QString() << QStringLiteral("张三");
        QTest::newRow("both, no display text")
            << QStringLiteral("张三") << QStringLiteral("华为") << QString() << QStringLiteral("张三");
        QTest::newRow("chosen display text")
            << QStringLiteral("张三") << QStringLiteral("华为") << QStringLiteral("老张") << QStringLiteral("老张");
    }

    void displayNameNeverStaysEmpty()
    {
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, view);
        QFETCH(QString, expected);
        // Set without leaving the fields, so that nothing fills the display list.
        line(QStringLiteral("Link_men"))->setText(name);
        line(QStringLiteral("Yehu_Unit"))->setText(unit);
        // An empty string here leaves the display text blank, so the save itself must pick the
        // fallback.
        display()->setCurrentText(view);
        const qint64 id = saveNew();
        QVERIFY(id > 0);
        QCOMPARE(stored(id, QStringLiteral("Link_View")).toString(), expected);
    }

    // Empty fields and whitespace-only fields both get the same name-or-unit prompt; with no
    // directory, saveNew returns 0, the dialog stays visible and the user sees no contact.
    void saveChecksNameAndDirectory()
    {
        saveNew();
        QCOMPARE(prompt().lastText(), QStringLiteral("姓名与单位必须填写其中的一个！"));
        line(QStringLiteral("Link_men"))->setText(QStringLiteral("   "));
        line(QStringLiteral("Yehu_Unit"))->setText(QStringLiteral(" "));
        saveNew();
        QCOMPARE(prompt().lastText(), QStringLiteral("姓名与单位必须填写其中的一个！"));

        // Starting an add with id -1 and an empty name leaves the dialog with no directory chosen.
        dialog().startAdd(-1, QString());
        line(QStringLiteral("Link_men"))->setText(QStringLiteral("张三"));
        QCOMPARE(saveNew(), qint64(0));
        QCOMPARE(prompt().lastText(), QStringLiteral("请选择一个目录！"));
        QVERIFY(dialog().isVisible());
        QVERIFY(m_tables->visibleContacts(Me).isEmpty());
    }

    // Upper-case HTTP and https open; a file URL, another scheme and an HTTP prefix with no host
    // are refused.
    void homePageKeepsItsPrefixAndBrowsesOnlyWebPages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("upper-case prefix") << QStringLiteral("HTTP://www.example.cn") << true;
        QTest::newRow("https") << QStringLiteral("https://example.cn/a?b=1") << true;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("other scheme") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("no host") << QStringLiteral("HTTP:///x") << false;
    }

    void homePageKeepsItsPrefixAndBrowsesOnlyWebPages()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QLineEdit *http = line(QStringLiteral("Link_Http"));
        QPushButton *browse = button(QStringLiteral("Link_Http_Browse"));
        // A new contact starts with the prefix filled in, and Browse stays disabled while only the
        // prefix is there.
        QCOMPARE(http->text(), QStringLiteral("HTTP://"));
        QVERIFY(!browse->isEnabled());
        http->setFocus();
        http->end(false);
        // Backspace at the end of the prefix leaves it unchanged, so typing cannot erase the
        // prefix.
        QTest::keyClick(http, Qt::Key_Backspace);
        QCOMPARE(http->text(), QStringLiteral("HTTP://"));

        http->setText(text);
        QVERIFY(browse->isEnabled());
        browse->click();
        // Refused text never reaches the opener; a warning icon on the last prompt marks the
        // refusal.
        QCOMPARE(m_opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(m_opened.first().toString().toLower(), text.toLower());
        else
            QCOMPARE(prompt().lastIcon(), Prompt::Icon::Warning);
    }

    // SMS, call, locate, mail and fax buttons start disabled while their fields are empty; the
    // directory chooser is enabled in add mode.
    void buttonsFollowTheirFields()
    {
        const QStringList mobile
            = { QStringLiteral("Link_Tel_SMS"), QStringLiteral("Link_Tel_Call"), QStringLiteral("Link_Tel_Locate") };
        for (const QString &name : mobile)
            QVERIFY(!button(name)->isEnabled());
        QVERIFY(!button(QStringLiteral("Email1_Mail"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Yehu_Fax_Call"))->isEnabled());
        QVERIFY(button(QStringLiteral("Link_List_Choose"))->isEnabled());

        line(QStringLiteral("Link_men"))->setText(QStringLiteral("张三"));
        // Filling the mobile number enables all three of its buttons at once.
        line(QStringLiteral("Link_Tel"))->setText(QStringLiteral("13800138000"));
        for (const QString &name : mobile)
            QVERIFY(button(name)->isEnabled());
        // SMS opens the message editor once with a single recipient carrying the number and the
        // contact's name.
        button(QStringLiteral("Link_Tel_SMS"))->click();
        QCOMPARE(m_editor.opened.size(), 1);
        QCOMPARE(m_editor.opened.first().size(), 1);
        QCOMPARE(m_editor.opened.first().first().number, QStringLiteral("13800138000"));
        QCOMPARE(m_editor.opened.first().first().name, QStringLiteral("张三"));

        button(QStringLiteral("Link_Tel_Call"))->click();
        QCOMPARE(prompt().lastText(), QStringLiteral("该功能尚未提供"));

        // Mail goes out only to a plain address.
        line(QStringLiteral("Email1"))->setText(QStringLiteral("a@b.cn?attach=/etc/passwd"));
        button(QStringLiteral("Email1_Mail"))->click();
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(prompt().lastText(), QStringLiteral("所选的收件人中，都找不到有效的电子邮件地址。"));
        line(QStringLiteral("Email1"))->setText(QStringLiteral("zhang@example.cn"));
        button(QStringLiteral("Email1_Mail"))->click();
        QCOMPARE(m_opened, QList<QUrl> { QUrl(QStringLiteral("mailto:zhang@example.cn")) });
    }

    // Quotes, newlines and trailing spaces must round-trip unchanged. The directory's name and id
    // are stored with the contact, and the Personally box stores the user id. Sex defaults to
    // unknown, and the birthday stays NULL unless its known box is checked.
    void valuesAreStoredExactlyAndUnsetBirthdayStaysEmpty()
    {
        // The apostrophe in the directory name means the stored text must match it character for
        // character.
        const qint64 dir = m_tables->addDirectory(ContactTables::RootId, QStringLiteral("研发'部"), Me);
        dialog().startAdd(dir, QStringLiteral("研发'部"));
        line(QStringLiteral("Link_men"))->setText(QStringLiteral("O'Brien"));
        line(QStringLiteral("Yehu_Part"))->setText(QStringLiteral("研发'部"));
        dialog().findChild<QPlainTextEdit *>(QStringLiteral("Remark"))->setPlainText(QStringLiteral("a\n'b' \"c\"  "));
        dialog().findChild<QCheckBox *>(QStringLiteral("Personally"))->setChecked(true);
        const qint64 id = saveNew();
        QVERIFY(id > 0);
        QVERIFY(!dialog().isVisible());
        QCOMPARE(stored(id, QStringLiteral("Link_men")).toString(), QStringLiteral("O'Brien"));
        QCOMPARE(stored(id, QStringLiteral("Yehu_Part")).toString(), QStringLiteral("研发'部"));
        QCOMPARE(stored(id, QStringLiteral("Remark")).toString(), QStringLiteral("a\n'b' \"c\"  "));
        QCOMPARE(stored(id, QStringLiteral("Link_List")).toString(), QStringLiteral("研发'部"));
        QCOMPARE(stored(id, QStringLiteral("UNIT_Relative")).toLongLong(), dir);
        QCOMPARE(stored(id, QStringLiteral("Personally")).toLongLong(), Me);
        QCOMPARE(stored(id, QStringLiteral("User_ID")).toLongLong(), Me);
        QCOMPARE(stored(id, QStringLiteral("Sex")).toInt(), int(ContactTables::UnknownSex));
        QVERIFY(stored(id, QStringLiteral("Birthday")).isNull());

        // Editing with a date sets it; clearing it again stores no value, not today.
        QVERIFY(dialog().startEdit(id));
        auto *known = dialog().findChild<QCheckBox *>(QStringLiteral("Birthday_Known"));
        QVERIFY(!known->isChecked());
        known->setChecked(true);
        dialog().findChild<QDateEdit *>(QStringLiteral("Birthday"))->setDate(QDate(1985, 2, 9));
        button(QStringLiteral("Command_OK"))->click();
        QCOMPARE(stored(id, QStringLiteral("Birthday")).toString(), QStringLiteral("1985-02-09"));
        QVERIFY(dialog().startEdit(id));
        QVERIFY(known->isChecked());
        QCOMPARE(dialog().findChild<QDateEdit *>(QStringLiteral("Birthday"))->date(), QDate(1985, 2, 9));
        // Unchecking the known box on a dated contact must store NULL, not today's date or the old
        // date.
        known->setChecked(false);
        button(QStringLiteral("Command_OK"))->click();
        QVERIFY(stored(id, QStringLiteral("Birthday")).isNull());
    }

    // A contact created straight in the tables under its own directory is opened for editing after
    // the dialog was set to the root; the save must keep its own directory and store long values
    // uncut.
    void editingKeepsTheContactInItsOwnDirectoryAndLongValuesWhole()
    {
        const qint64 own = m_tables->addDirectory(ContactTables::RootId, QStringLiteral("客户"), Me);
        const QString longName = QString(45, QChar(u'长'));
        const QString longDetail = QString(260, QLatin1Char('x'));
        const qint64 id = m_tables->addContact({ { QStringLiteral("Link_men"), longName },
            { QStringLiteral("UNIT_Relative"), own }, { QStringLiteral("Adress_Detail"), longDetail } });
        QVERIFY(id > 0);

        // The caller had some other directory selected; the contact still saves into its own.
        dialog().startAdd(ContactTables::RootId, Frm_Link_info::RootName);
        QVERIFY(dialog().startEdit(id));
        QCOMPARE(dialog().directoryId(), own);
        QCOMPARE(line(QStringLiteral("Link_List"))->text(), QStringLiteral("客户"));
        // In edit mode the directory cannot be changed from the dialog.
        QVERIFY(!button(QStringLiteral("Link_List_Choose"))->isEnabled());
        QCOMPARE(line(QStringLiteral("Link_men"))->text(), longName);
        button(QStringLiteral("Command_OK"))->click();
        QCOMPARE(stored(id, QStringLiteral("UNIT_Relative")).toLongLong(), own);
        QCOMPARE(stored(id, QStringLiteral("Link_men")).toString(), longName);
        QCOMPARE(stored(id, QStringLiteral("Adress_Detail")).toString(), longDetail);

        // Typing stops at the limit; a long loaded text can be shortened but not lengthened.
        dialog().startAdd(ContactTables::RootId, Frm_Link_info::RootName);
        QLineEdit *mobile = line(QStringLiteral("Link_Tel"));
        mobile->setFocus();
        // 25 digits typed, 20 kept: the mobile field accepts at most 20 characters.
        QTest::keyClicks(mobile, QStringLiteral("1234567890123456789012345"));
        QCOMPARE(mobile->text(), QStringLiteral("12345678901234567890"));
        QVERIFY(dialog().startEdit(id));
        QLineEdit *name = line(QStringLiteral("Link_men"));
        name->setFocus();
        name->end(false);
        // The loaded 45-character name is already past the field's limit, so a typed character is
        // dropped while Backspace still removes one, leaving 44.
        QTest::keyClick(name, Qt::Key_A);
        QCOMPARE(name->text(), longName);
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text().size(), longName.size() - 1);
        auto *remark = dialog().findChild<QPlainTextEdit *>(QStringLiteral("Other_Remark"));
        remark->setFocus();
        // 150 characters typed into the other-remark box stop at 140.
        QTest::keyClicks(remark, QString(150, QLatin1Char('y')));
        QCOMPARE(remark->toPlainText().size(), 140);
    }

    // Deleting the directory behind the dialog makes the insert fail. The dialog must stay open
    // and unaccepted, show an error prompt, keep both typed fields and write no contact.
    void saveErrorKeepsTheDialogOpenWithWhatWasTyped()
    {
        const qint64 dir = m_tables->addDirectory(ContactTables::RootId, QStringLiteral("将删除"), Me);
        dialog().startAdd(dir, QStringLiteral("将删除"));
        line(QStringLiteral("Link_men"))->setText(QStringLiteral("张三"));
        line(QStringLiteral("Link_Tel"))->setText(QStringLiteral("13800138000"));
        // Another workstation deletes the directory meanwhile.
        QVERIFY(m_tables->deleteDirectory(dir, Me).outcome == ContactTables::DirectoryDeleteOutcome::DeletedDirectory);
        QCOMPARE(saveNew(), qint64(0));
        QVERIFY(dialog().isVisible());
        QCOMPARE(dialog().result(), int(QDialog::Rejected));
        QVERIFY(prompt().lastText().startsWith(QStringLiteral("联系人资料没有保存：")));
        QCOMPARE(prompt().lastIcon(), Prompt::Icon::Error);
        QCOMPARE(line(QStringLiteral("Link_men"))->text(), QStringLiteral("张三"));
        QCOMPARE(line(QStringLiteral("Link_Tel"))->text(), QStringLiteral("13800138000"));
        QVERIFY(m_tables->visibleContacts(Me).isEmpty());

        // Choosing an existing directory then saves.
        dialog().setDirectory(ContactTables::RootId, Frm_Link_info::RootName);
        QVERIFY(saveNew() > 0);
    }

    void categoriesAreAddedAndDeletedWhileTheChooserStaysOpen()
    {
        const qint64 kept = m_tables->addCategory(QStringLiteral("朋友"));
        // The chooser works directly on the tables and the prompt, with no contact dialog
        // involved.
        Frm_Linker_Sort chooser(*m_tables, prompt());
        auto *list = chooser.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        QCOMPARE(list->topLevelItemCount(), 1);

        // Three scripted inputs for three addCategory calls; only the third adds a row, taking
        // both the list and the table from 1 to 2.
        prompt().inputs = { QStringLiteral("输入类别"), QString(), QStringLiteral("同事") };
        for (int i = 0; i < 3; ++i)
            chooser.addCategory();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(m_tables->categories().size(), 2);

        for (int i = 0; i < 2; ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        // sortText joins the checked names in list order, each followed by a space and separated
        // by commas.
        QCOMPARE(chooser.sortText(), QStringLiteral("朋友 ,同事 "));

        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // With only the second item checked, the first deleteChecked is declined by the false
        // answer and removes nothing; the second is confirmed and removes it, leaving the category
        // created first.
        prompt().answers = { false, true };
        chooser.deleteChecked();
        QCOMPARE(m_tables->categories().size(), 2);
        chooser.deleteChecked();
        QCOMPARE(list->topLevelItemCount(), 1);
        const QList<ContactTables::Category> left = m_tables->categories();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, kept);
        // With the checked category gone nothing is checked, so sortText is empty.
        QCOMPARE(chooser.sortText(), QString());
    }
};

// Runs every private slot as a test, with init before and cleanup after each; the moc include
// supplies the meta-object this needs.
QTEST_MAIN(TestContactEditor)
#include "tst_contacteditor.moc"
