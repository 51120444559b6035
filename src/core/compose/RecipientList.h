#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The recipients of the message being edited, one row each: what the editor's list shows and what
// a save writes. The address book, the recipient dialog and the number generator fill it too. The
// counters are always derived from the rows, so they can never disagree with them.
class RecipientList final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column : int { Name, Number, Status, SendTime, Personal, ReplyTime, ReplyText, Report, ColumnCount };

    // Status codes of a row as the editor shows them; the stored NUM_INFO.SMS_State otherwise.
    enum State : int { Waiting = 1, Sent = 2, Failed = 3, Invalid = 4 };

    struct Row
    {
        qint64 id = 0; // NUM_INFO.ID; 0 for a recipient not stored yet
        QString name;
        QString number;
        int state = Waiting;
        QString sendTime;
        QString personal;
        QString replyTime;
        QString replyText;
        // As stored: what the delivery reports say (MessageCodes::DeliveryState, the status code,
        // when) and why the number failed when it was not the device (MessageCodes::FailCause).
        int reportState = 0;
        int reportStatus = 0;
        QString reportTime;
        int failCause = 0;
        bool changed = false; // a stored row whose columns differ from the table
    };

    struct Counters
    {
        qint64 waiting = 0;
        qint64 sent = 0;
        qint64 failed = 0;
        qint64 total() const { return waiting + sent + failed; }
    };

    enum class AddResult { Added, Empty, Duplicate };

    // What a number field takes: room for the longest valid number written with country code
    // and separators.
    static constexpr int NumberFieldChars = 40;

    explicit RecipientList(QObject *parent = nullptr);

    // Every way into the list takes numbers by PhoneNumber's rule: a valid number is kept in its
    // stored form ("+86 138-0013-8000" becomes 13800138000), an invalid one as typed, and a
    // waiting row with an invalid number is "号码无效" (counted as failed, never sent). Two
    // entries are one recipient when PhoneNumber::repeatKey() says so.

    // A number typed by the operator: refused when blank or already in the list.
    AddResult addTyped(const QString &number, const QString &name);
    // A whole row typed by the operator (the recipient dialog): refused the same way.
    AddResult add(Row row);
    // Rows brought in by an import or another window: numbers already in the list (or earlier in
    // `rows`) are dropped. Returns how many rows were added.
    int append(QList<Row> rows);

    // A long append in two steps, so that the list's thread never spends long on it: prepared on
    // any thread from a copy of the list (which must not change meanwhile), then taken in on the
    // list's thread in one cheap step. The rows are added as append() adds them.
    struct Prepared
    {
        QList<Row> rows; // the whole list after the append
        QHash<QString, int> numbers;
        qsizetype basis = 0; // rows the list held when it was prepared
        int added = 0;
        int repeated = 0; // rows dropped as repeats
        int invalid = 0; // rows added as "号码无效"
    };
    Prepared prepareAppend(QList<Row> rows) const;
    // Rows of bare numbers, as a generator or a file gives them.
    static QList<Row> rowsOf(const QStringList &numbers);
    // Returns how many rows were added. Should the list have changed since the preparation, the
    // prepared rows are appended to it as it is now.
    int takePrepared(Prepared prepared);
    // Replaces the list (loading a stored message); nothing counts as removed.
    void reset(const QList<Row> &rows);
    void clear() { reset({}); }

    const Row &at(int row) const { return m_rows.at(row); }
    const QList<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    bool contains(const QString &number) const;

    // Rows without a name get the one `names` holds for their number (as the row holds it); one
    // change for the whole list. Returns how many rows got a name.
    int setMissingNames(const QHash<QString, QString> &names);
    // Changes a row's name, number and personal text; the number is taken as append() takes it.
    void update(int row, const QString &name, const QString &number, const QString &personal);
    // Changes a row as the recipient dialog does: refused when the number is blank or another row
    // already holds it. A new state clears the send time, as setState() does.
    AddResult change(int row, const QString &name, const QString &number, State state, const QString &personal);
    // Removes rows; stored ones are remembered so that the next save deletes them.
    void remove(QList<int> rows);
    // Sets rows to waiting or sent; the send time is cleared.
    void setState(const QList<int> &rows, State state);
    void setReply(int row, const QString &time, const QString &text);
    // After a save: the stored IDs of the rows, in order, and nothing removed or changed any more.
    void markStored(const QVector<qint64> &ids);

    QList<qint64> removedIds() const { return m_removed; }
    Counters counters() const;
    bool hasWaiting() const { return counters().waiting > 0; }
    // Whether any row has a delivery report asked for, or a failure cause, to show.
    bool hasReports() const;

    // NUM_INFO.SMS_State of a row's state: "号码无效" is stored as a failed number whose
    // Fail_Cause says why (MessageCodes::InvalidNumber); shownState() reads it back.
    static int storedState(int state);
    static int shownState(int smsState, int failCause);

    static QString stateText(int state);
    static int stateFromText(const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void countersChanged();

private:
    // Above this many rows a removal resets the model instead of reporting each row.
    static constexpr qsizetype ScatteredRemoval = 256;
    // From this many rows on, taking prepared rows in resets the model instead of inserting.
    static constexpr int ResetFrom = 50000;

    struct Admitted
    {
        int repeated = 0;
        int invalid = 0;
    };

    void countNumber(const QString &number, int delta);
    // A row's number in the form the list keeps; an invalid number makes a waiting row "号码无效",
    // a valid one makes a "号码无效" row waiting again.
    static void takeNumber(Row &row, const QString &number);
    // Takes the numbers by the rule, drops repeats and counts the rest in `numbers`; what is left
    // stays in `rows`.
    static Admitted admit(QList<Row> &rows, QHash<QString, int> &numbers);

    QList<Row> m_rows;
    QHash<QString, int> m_numbers; // PhoneNumber::repeatKey -> rows holding it
    QList<qint64> m_removed;
};
