#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// Watches the progress windows shown while it lives: how many, their texts and every value their
// bars took, so that a test sees whether the window came up and how its bar moved.
class ProgressWatch final : public QObject
{
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;
    QStringList texts;
    QList<int> values;
    int maximum = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || watched->objectName() != QLatin1String("FrmJDT"))
            return false;
        auto *window = static_cast<QWidget *>(watched);
        ++shown;
        if (auto *text = window->findChild<QLabel *>(QStringLiteral("TStxt")))
            texts << text->text();
        if (auto *bar = window->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))) {
            maximum = bar->maximum();
            connect(bar, &QProgressBar::valueChanged, this, [this](int value) { values << value; });
        }
        return false;
    }
};
