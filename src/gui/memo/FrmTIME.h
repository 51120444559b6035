#pragma once

#include <QDateTime>
#include <QDialog>

class QDateEdit;
class QTimeEdit;

// "设置时间": a date and a time for the memo editor's start or end, preset to now.
class FrmTIME final : public QDialog
{
    Q_OBJECT
public:
    explicit FrmTIME(QWidget *parent = nullptr);

    QDateTime chosen() const;
    void setChosen(const QDateTime &moment);

private:
    QDateEdit *m_date;
    QTimeEdit *m_time;
};
