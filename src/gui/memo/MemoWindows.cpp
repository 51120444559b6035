#include "MemoWindows.h"

#include "gui/shell/Prompt.h"
#include "gui/shell/ShellContext.h"

MemoWindows::MemoWindows(ShellContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
}

void MemoWindows::openMemos(QWidget *parent, View view)
{
    Q_UNUSED(view)
    notProvided(parent);
}

void MemoWindows::newMemo(QWidget *parent)
{
    notProvided(parent);
}

void MemoWindows::perpetualCalendar(QWidget *parent)
{
    notProvided(parent);
}

void MemoWindows::notProvided(QWidget *parent)
{
    m_context.prompt->information(parent, QStringLiteral("该功能尚未提供"));
}
