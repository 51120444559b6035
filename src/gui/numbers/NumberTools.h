#pragma once

#include "gui/shell/NumbersHook.h"

#include <QObject>
#include <memory>

class Dialer;
struct ShellContext;

// The number tools as the rest of the program reaches them: number location, the dialler, and the
// editor's number generator and filter.
class NumberTools final : public QObject, public NumbersHook
{
    Q_OBJECT
public:
    NumberTools(ShellContext &context, QObject *parent = nullptr);
    ~NumberTools() override;

    // Calls go to the desktop unless another dialler is set (tests).
    void setDialer(std::unique_ptr<Dialer> dialer);

    void locateNumber(QWidget *parent, const QString &number) override;
    void dial(QWidget *parent, const QString &name, const QList<DialEntry> &numbers) override;
    void generateNumbers(QWidget *parent, RecipientList &into) override;
    void filterNumbers(QWidget *parent, RecipientList &list) override;

private:
    ShellContext &m_context;
    std::unique_ptr<Dialer> m_dialer;
};
