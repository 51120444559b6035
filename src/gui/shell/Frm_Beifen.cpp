/*
 * Lists the restorable database copies found in the data folder and restores the chosen one. The
 * constructor lays out the list and buttons, fills the list through loadCandidates, and centres
 * the dialog on the primary screen. confirm keeps a fixed order: a selected item, the operator's
 * yes, no connected devices, then the restore on a background connection. On failure it reports
 * and refills the list; on success it accepts. Each item shows describe's text but carries the
 * copy's name in Qt::UserRole, and that name is what restore receives.
 */
#include "Frm_Beifen.h"

#include "BackgroundWork.h"
#include "DeviceWindowHook.h"
#include "Prompt.h"
#include "ShellContext.h"
#include "core/shell/DatabaseMaintenance.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

Frm_Beifen::Frm_Beifen(ShellContext &context, DeviceWindowHook *devices, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_devices(devices)
    , m_heading(new QLabel(this))
    , m_list(new QListWidget(this))
    , m_ok(new QPushButton(QStringLiteral("确认"), this))
{
    setObjectName(QStringLiteral("Frm_Beifen"));
    setWindowTitle(QStringLiteral("数据库备份"));
    setModal(true);
    m_heading->setObjectName(QStringLiteral("Label3"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_heading->setFont(bold);
    m_list->setObjectName(QStringLiteral("ComboDataS"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(420, 180);
    m_ok->setObjectName(QStringLiteral("EnterOK"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("VsN_Close"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addWidget(m_heading);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("请选择要恢复的数据库："), this));
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &Frm_Beifen::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &Frm_Beifen::confirm);

    loadCandidates();
    // The size is set before moving, so rect().center() is the centre of the final size and the
    // dialog's middle lands on the middle of the screen's free area.
    resize(sizeHint());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString Frm_Beifen::failedText(int code, const QString &error)
{
    // A failed restore never changes the database, and the operator may go on working.
    return QStringLiteral("恢复数据库时，发生%1错误！\r\n%2\r\n%3").arg(code).arg(error, UnchangedText);
}

bool Frm_Beifen::devicesBusy(const DeviceWindowHook *devices)
{
    // A missing hook counts as no device connected.
    return devices && devices->connectedCount() > 0;
}

void Frm_Beifen::loadCandidates()
{
    // Clearing first keeps a refill after a failed restore from listing each copy twice.
    m_list->clear();
    const DatabaseMaintenance maintenance(m_context.db, m_context.folder);
    for (const DatabaseMaintenance::Candidate &candidate : maintenance.candidates()) {
        auto *item = new QListWidgetItem(DatabaseMaintenance::describe(candidate), m_list);
        item->setData(Qt::UserRole, candidate.name);
    }
}

void Frm_Beifen::confirm()
{
    QListWidgetItem *chosen = m_list->currentItem();
    // A current item can remain after its selection is cleared, so both are required.
    if (!chosen || !chosen->isSelected()) {
        m_context.prompt->error(this, ChooseText);
        return;
    }
    // The devices are checked only after the question, so a device connected while the question
    // was open still stops the restore.
    if (!m_context.prompt->ask(this, Question))
        return;
    // A device may have connected while the dialog was open.
    if (devicesBusy(m_devices)) {
        m_context.prompt->warning(this, DevicesBusyText);
        return;
    }
    // Checking, upgrading and copying in a large copy takes a while: it runs on a connection of its
    // own away from the window, which keeps painting under the progress window.
    const QString name = chosen->data(Qt::UserRole).toString();
    DatabaseMaintenance::Outcome outcome;
    // If the connection could not be opened, restore is not run and the open error goes into
    // outcome.error for the failure report below.
    BackgroundWork::runOnDatabase(
        this, RestoringText, m_context.folder, [&](QSqlDatabase db, const QString &openError) {
            if (db.isOpen())
                outcome = DatabaseMaintenance(db, m_context.folder).restore(name);
            else
                outcome.error = openError;
        });
    if (!outcome.ok) {
        // The code goes both into the text and into the title of the error box.
        m_context.prompt->message(this, failedText(outcome.code, outcome.error), Prompt::Icon::Error,
            QStringLiteral("发生错误：%1").arg(outcome.code));
        // A safety copy taken before the failure belongs to the list.
        loadCandidates();
        return;
    }
    m_context.prompt->information(this, DoneText);
    accept();
}
