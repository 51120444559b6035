#pragma once

#include <QDialog>
#include <QHash>
#include <QVariantMap>

class MessageEditorHook;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TypingLimit;
struct ShellContext;

// "联系人资料": the contact editor. The caller chooses add or edit mode, then shows it modally.
// Every field carries the name of its Linker_Info column as its object name.
class Frm_Link_info final : public QDialog
{
    Q_OBJECT
public:
    static inline const QString RootName = QStringLiteral("联系人（根目录）");

    explicit Frm_Link_info(ShellContext &context, QWidget *parent = nullptr);

    // A new contact in the given directory (0 and " 联系人（根目录）" for the root; a negative ID
    // for no preset directory), its mobile number prefilled (may be empty).
    void startAdd(qint64 directoryId, const QString &directoryName, const QString &number = QString());
    // An existing contact; false when there is no such contact. It is saved back into its own
    // directory, whatever the caller had selected.
    bool startEdit(qint64 contactId);
    // Previous / next (only when the address book window browses its list).
    void setNeighbours(bool hasPrevious, bool hasNext);
    // The contact written by the last save; 0 before.
    qint64 savedId() const { return m_savedId; }
    // "发短信(&S)" opens the message editor through this hook; without one it is not offered.
    void setMessageEditor(MessageEditorHook *editor) { m_editor = editor; }

    // "确定(&Y)": checks, writes the contact and closes; a refusal or a failed write keeps the
    // dialog open with what was typed and says why.
    void save();
    // The directory field: its ID (-1 when none is chosen) and text.
    qint64 directoryId() const { return m_directoryId; }
    void setDirectory(qint64 id, const QString &name);

signals:
    // "上一位联系人" / "下一位联系人": the address book moves its selection and calls startEdit again.
    void previousRequested();
    void nextRequested();
    // After a save: the contact's ID and whether it is new.
    void contactSaved(qint64 id, bool added);

private:
    enum class FieldKind { Line, Initials, MultiLine };
    struct Field;

    void buildPages();
    QWidget *buildPage(const QList<Field> &fields, QWidget *parent);
    // Adds the fields' rows from `row` on; returns the next free row.
    int addFields(QGridLayout *grid, int row, const QList<Field> &fields);
    QPushButton *button(const QString &text, const QString &name);
    void clearFields();
    void loadRow(const QVariantMap &row);
    QVariantMap fieldValues() const;
    QString text(const QString &column) const;

    void nameLeft();
    void unitLeft();
    void initialsOf(const QString &column);
    void mobileChanged();
    void homePageChanged(QLineEdit *edit, QPushButton *browse);
    void sendMessage();
    void sendMail(const QString &column);
    void browse(const QString &column);
    // The dialler and the number location come with their own windows later.
    void dial(const QString &label, const QString &number);
    void locateNumber(const QString &number);
    void chooseDirectory();
    void chooseCategories();
    void openUrl(const QUrl &url);

    ShellContext &m_context;
    MessageEditorHook *m_editor = nullptr;
    qint64 m_savedId = 0;
    qint64 m_contactId = 0; // 0 while adding
    qint64 m_directoryId = -1;

    QHash<QString, QLineEdit *> m_lines;
    QHash<QString, QPlainTextEdit *> m_texts;
    QHash<QString, TypingLimit *> m_limits;
    QHash<QString, QPushButton *> m_buttons; // by object name
    QTabWidget *m_tabs = nullptr;
    QLabel *m_pageNote = nullptr;
    QComboBox *m_sex = nullptr;
    QComboBox *m_view = nullptr;
    QDateEdit *m_birthday = nullptr;
    QCheckBox *m_birthdayKnown = nullptr;
    QCheckBox *m_private = nullptr;
    QLineEdit *m_directory = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_ok = nullptr;
};
