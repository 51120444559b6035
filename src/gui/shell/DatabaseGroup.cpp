/*
 * Builds the database settings group: a label for the connection now in use, an engine box and
 * server fields prefilled from the stored section, and a test button. showEngine keeps the
 * controls' enabled state in step with the engine choice, the read-only mark and a test in
 * progress, and is rerun after each of those changes. entered() merges the widgets into the stored
 * settings, and problem(), changesDatabase() and changesSettings() judge that merged value. The
 * test runs on a thread of its own and reports back through showResult and the connectionTested
 * signal.
 */
#include "DatabaseGroup.h"

#include "core/store/SqlDialect.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

namespace {

// The settings that describe an open connection.
DatabaseSettings describing(const QSqlDatabase &db)
{
    DatabaseSettings s;
    // Only a PostgreSQL connection is described field by field; an invalid or SQLite connection
    // yields the default-constructed settings.
    if (db.isValid() && SqlDialect::engineOf(db) == SqlEngine::Postgres) {
        s.engine = SqlEngine::Postgres;
        s.host = db.hostName();
        s.port = db.port();
        s.name = db.databaseName();
        s.user = db.userName();
    }
    return s;
}

QLineEdit *lineEdit(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    edit->setMaxLength(200);
    return edit;
}

} // namespace

DatabaseGroup::DatabaseGroup(const QSqlDatabase &inUse, const DatabaseSettings &stored, QWidget *parent)
    : QGroupBox(QStringLiteral("数据库"), parent)
    , m_inUseSettings(describing(inUse))
    , m_stored(stored)
{
    setObjectName(QStringLiteral("DatabaseGroup"));
    m_inUse = new QLabel(m_inUseSettings.describe(), this);
    m_inUse->setObjectName(QStringLiteral("DatabaseInUse"));
    m_inUse->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_engine = new QComboBox(this);
    m_engine->setObjectName(QStringLiteral("DatabaseEngine"));
    m_engine->addItem(QStringLiteral("本机文件 SQLite"), QVariant::fromValue(int(SqlEngine::Sqlite)));
    m_engine->addItem(QStringLiteral("PostgreSQL 服务器"), QVariant::fromValue(int(SqlEngine::Postgres)));
    m_engine->setCurrentIndex(m_engine->findData(int(stored.engine)));

    m_host = lineEdit(QStringLiteral("DatabaseHost"), stored.host, this);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("DatabasePort"));
    // A stored port outside 1 to 65535 is clamped by the spin box, so entered() always returns a
    // port in that range.
    m_port->setRange(1, 65535);
    m_port->setValue(stored.port);
    m_name = lineEdit(QStringLiteral("DatabaseName"), stored.name, this);
    m_user = lineEdit(QStringLiteral("DatabaseUser"), stored.user, this);

    auto *hint = new QLabel(QStringLiteral("密码不在这里填写：请写在本机用户的 ~/.pgpass 文件中"
                                           "（一行“服务器:端口:数据库:用户名:密码”，文件权限 600）。"),
        this);
    hint->setWordWrap(true);
    hint->setEnabled(false); // shown greyed, as a note

    m_test = new QPushButton(QStringLiteral("测试连接(&E)"), this);
    m_test->setObjectName(QStringLiteral("DatabaseTest"));
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("DatabaseTestResult"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setMinimumWidth(400);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("DatabaseReadOnlyNote"));
    m_note->setWordWrap(true);
    m_note->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("正在使用："), m_inUse);
    form->addRow(QStringLiteral("下次启动使用："), m_engine);
    form->addRow(QStringLiteral("服务器地址："), m_host);
    form->addRow(QStringLiteral("端口："), m_port);
    form->addRow(QStringLiteral("数据库名："), m_name);
    form->addRow(QStringLiteral("用户名："), m_user);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(testRow);
    layout->addWidget(m_result);

    connect(m_engine, &QComboBox::currentIndexChanged, this, &DatabaseGroup::showEngine);
    connect(m_test, &QPushButton::clicked, this, &DatabaseGroup::testConnection);
    showEngine();
}

DatabaseSettings DatabaseGroup::entered() const
{
    // Starting from the stored section keeps any fields this group does not show.
    DatabaseSettings s = m_stored;
    s.engine = SqlEngine(m_engine->currentData().toInt());
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    s.name = m_name->text().trimmed();
    s.user = m_user->text().trimmed();
    return s;
}

std::optional<QString> DatabaseGroup::problem() const
{
    const DatabaseSettings s = entered();
    if (s.engine != SqlEngine::Postgres)
        return std::nullopt;
    // Only the first missing field is reported, in the order host, name, user; the port cannot be
    // missing.
    if (s.host.isEmpty())
        return QStringLiteral("请填写 PostgreSQL 服务器的地址");
    if (s.name.isEmpty())
        return QStringLiteral("请填写数据库名");
    if (s.user.isEmpty())
        return QStringLiteral("请填写登录数据库的用户名");
    return std::nullopt;
}

bool DatabaseGroup::sameDatabase(const DatabaseSettings &a, const DatabaseSettings &b)
{
    if (a.engine != b.engine)
        return false;
    // Two local-file settings count as the same database whatever their server fields hold.
    return a.engine == SqlEngine::Sqlite
        || (a.host == b.host && a.port == b.port && a.name == b.name && a.user == b.user);
}

bool DatabaseGroup::changesDatabase() const
{
    // A read-only group never reports a change, so callers see nothing to act on.
    return !m_readOnly && !sameDatabase(entered(), m_inUseSettings);
}

bool DatabaseGroup::changesSettings() const
{
    if (m_readOnly)
        return false;
    const DatabaseSettings s = entered();
    // The server fields of a local file are kept as they were, and saved only with a change.
    return s.engine != m_stored.engine || s.host != m_stored.host || s.port != m_stored.port || s.name != m_stored.name
        || s.user != m_stored.user;
}

void DatabaseGroup::setReadOnly(const QString &note)
{
    m_readOnly = true;
    m_note->setText(note);
    m_note->show();
    // From here on showEngine disables every control, and testConnection returns at once.
    showEngine();
}

void DatabaseGroup::showEngine()
{
    const bool server = SqlEngine(m_engine->currentData().toInt()) == SqlEngine::Postgres;
    m_engine->setEnabled(!m_readOnly);
    for (QWidget *w : { static_cast<QWidget *>(m_host), static_cast<QWidget *>(m_port), static_cast<QWidget *>(m_name),
             static_cast<QWidget *>(m_user) })
        w->setEnabled(server && !m_readOnly);
    m_test->setEnabled(server && !m_testing && !m_readOnly);
    // Leaving the server engine clears an earlier test result, which would no longer match the
    // fields.
    if (!server)
        m_result->clear();
}

void DatabaseGroup::testConnection()
{
    // m_testing blocks a second test while a thread is still checking.
    if (m_testing || m_readOnly)
        return;
    if (const std::optional<QString> why = problem()) {
        m_result->setText(*why);
        return;
    }
    m_testing = true;
    m_test->setEnabled(false);
    m_result->setText(QStringLiteral("正在测试连接……"));
    // The check may wait seconds for a server that does not answer; it runs beside the window. The
    // result outlives this group if the dialog closes first, and is then dropped.
    auto result = std::make_shared<DatabaseCheck::Result>();
    // The thread works on a copy of the entered settings, so edits made during the test do not
    // affect it.
    QThread *thread = QThread::create([settings = entered(), result] { *result = DatabaseCheck::run(settings); });
    // The thread object deletes itself once it has finished, whether or not the group still
    // exists.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, result] { showResult(*result); });
    thread->start();
}

void DatabaseGroup::showResult(const DatabaseCheck::Result &result)
{
    // Clearing m_testing before showEngine lets the button come back on for the current engine.
    m_testing = false;
    m_result->setText(result.message);
    showEngine();
    emit connectionTested(result.outcome);
}
