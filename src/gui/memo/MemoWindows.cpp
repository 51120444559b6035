/*
 * Opens the memo windows as modal dialogs: the memo list on a chosen view, the memo editor for a
 * new memo after a rights check, and a perpetual calendar dialog that holds one month calendar.
 * Each window is a local object shown with exec(), so each call returns only after its window
 * closes and the window is destroyed.
 */
#include "MemoWindows.h"

#include "Frm_RuChang.h"
#include "Frm_RuChangSW.h"
#include "ctlKalender.h"
#include "gui/shell/RightCheck.h"
#include "gui/shell/ShellContext.h"

#include <QDialog>
#include <QVBoxLayout>

MemoWindows::MemoWindows(ShellContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
}

void MemoWindows::openMemos(QWidget *parent, View view)
{
    // The window opens on the pending memos; the other views are chosen before it shows.
    Frm_RuChang window(m_context, parent);
    switch (view) {
    case View::Pending:
        break;
    case View::Past:
        window.Vs_AnnalsAffair_Click();
        break;
    case View::All:
        window.allRecords();
        break;
    }
    window.exec();
}

void MemoWindows::newMemo(QWidget *parent)
{
    // The rights check runs only when both a session and a prompt are present; without either, the
    // editor opens unchecked.
    if (m_context.session && m_context.prompt
        && !RightCheck::allowed(*m_context.session, *m_context.prompt, parent, Right::Forget_OR))
        return;
    // No memo window is passed, so this editor has no list rows to move between.
    Frm_RuChangSW editor(m_context, nullptr, parent);
    editor.newMemo();
    editor.exec();
}

void MemoWindows::perpetualCalendar(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Frm_Kalender"));
    dialog.setWindowTitle(QStringLiteral("万年历"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *kalender = new ctlKalender(&dialog);
    kalender->setObjectName(QStringLiteral("ctlKalender"));
    layout->addWidget(kalender);
    dialog.exec();
}
