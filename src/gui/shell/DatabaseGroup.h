#pragma once

#include "core/store/DatabaseCheck.h"
#include "core/store/DatabaseSettings.h"

#include <QGroupBox>
#include <QSqlDatabase>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The "数据库" group of the system settings: which database the program works on now, and which one
// it is to use from its next start (the local file or a PostgreSQL server), with a test of the
// server. The password is never asked here; libpq reads it from ~/.pgpass.
class DatabaseGroup final : public QGroupBox
{
    Q_OBJECT
public:
    // `inUse` is the program's open connection; `stored` the folder's [Database] section.
    DatabaseGroup(const QSqlDatabase &inUse, const DatabaseSettings &stored, QWidget *parent = nullptr);

    QLabel *inUseLabel() const { return m_inUse; }
    QComboBox *engineBox() const { return m_engine; }
    QLineEdit *hostEdit() const { return m_host; }
    QSpinBox *portBox() const { return m_port; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *userEdit() const { return m_user; }
    QPushButton *testButton() const { return m_test; }
    QLabel *testResult() const { return m_result; }

    // The stored settings with the operator's choice in place of engine, server, database and role.
    DatabaseSettings entered() const;
    // What keeps the entered settings from being saved, for the operator; nothing when they can be.
    std::optional<QString> problem() const;
    // Whether the entered settings name another database than the one the program works on now.
    bool changesDatabase() const;
    // Whether the entered settings differ from the stored section.
    bool changesSettings() const;

    // Shows the settings without letting them change (no test either), with `note` saying why.
    void setReadOnly(const QString &note);
    bool isReadOnly() const { return m_readOnly; }
    QLabel *readOnlyNote() const { return m_note; }

    // "测试连接(&T)": checks the entered server on a thread of its own; the window keeps working and
    // the button stays disabled until the result is shown.
    void testConnection();

signals:
    void connectionTested(DatabaseCheck::Outcome outcome);

private:
    void showEngine();
    void showResult(const DatabaseCheck::Result &result);
    static bool sameDatabase(const DatabaseSettings &a, const DatabaseSettings &b);

    DatabaseSettings m_inUseSettings;
    DatabaseSettings m_stored;
    bool m_testing = false;
    bool m_readOnly = false;
    QLabel *m_inUse = nullptr;
    QComboBox *m_engine = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_user = nullptr;
    QPushButton *m_test = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_note = nullptr;
};
