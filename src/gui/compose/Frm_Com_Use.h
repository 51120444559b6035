#pragma once

#include <QDialog>

class PhraseTable;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ShellContext;

// "常用短语库": the common phrases in their groups. Opened from the message editor it inserts a
// double-clicked phrase at the caret of the editor's text and closes; opened from the main window
// it only manages the library. Every change needs the operator's phrase right, and the tree and
// list change only after the table did.
class Frm_Com_Use final : public QDialog
{
    Q_OBJECT
public:
    // `target` is the editor's message text; null when the main window opened the library.
    Frm_Com_Use(ShellContext &context, QPlainTextEdit *target = nullptr, QWidget *parent = nullptr);
    ~Frm_Com_Use() override;

    // The toolbar's commands.
    void addGroup();
    void editGroup();
    void deleteGroup();
    void addPhrase();
    void editPhrase();
    void deletePhrases();
    // Double-click on a phrase.
    void usePhrase(QListWidgetItem *item);

    static inline const QString NoGroupText = QStringLiteral("请先在左边选定一个短语组，再添加短语。");

private:
    QToolButton *toolButton(const char *name, const QString &text, const QString &tip = QString());
    bool mayChange();
    void showFailure();
    void fillGroups();
    void listPhrases();
    void showPhrase(QListWidgetItem *item);
    qint64 currentGroup() const;
    QListWidgetItem *addPhraseRow(qint64 id, const QString &text);

    ShellContext &m_context;
    PhraseTable *m_table;
    QPlainTextEdit *m_target;
    QTreeWidget *m_tree;
    QListWidget *m_list;
    QPlainTextEdit *m_preview;
};
