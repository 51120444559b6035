#pragma once

#include "gui/shell/MemoHook.h"

#include <QObject>

struct ShellContext;

// The memo windows as the rest of the program reaches them.
class MemoWindows final : public QObject, public MemoHook
{
    Q_OBJECT
public:
    MemoWindows(ShellContext &context, QObject *parent = nullptr);

    void openMemos(QWidget *parent, View view) override;
    void newMemo(QWidget *parent) override;
    void perpetualCalendar(QWidget *parent) override;

private:
    ShellContext &m_context;
};
