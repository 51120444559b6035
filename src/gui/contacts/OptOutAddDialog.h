#pragma once

#include <QDialog>

class QLineEdit;

// "添加退订号码": the number an operator puts on the do-not-send list, with an optional note. The
// dialog only collects them; whoever opened it checks and stores the number and closes the dialog
// when that worked, so a refused number can be corrected in place.
class OptOutAddDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit OptOutAddDialog(QWidget *parent = nullptr);

    QLineEdit *numberBox() const { return m_number; }
    QLineEdit *noteBox() const { return m_note; }

signals:
    void submitted(const QString &number, const QString &note);

private:
    QLineEdit *m_number;
    QLineEdit *m_note;
};
