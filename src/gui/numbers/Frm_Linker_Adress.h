#pragma once

#include "core/numbers/NumberLocator.h"

#include <QDialog>

class Prompt;
class QLabel;
class QLineEdit;
class QPushButton;

// "手机号码开户地查询": where a mobile number was issued (province, city, area code, card type), and
// the reverse look-ups of a city by name or area code. The reference data has no postal codes, so
// the look-up by postal code is shown but not offered.
class Frm_Linker_Adress final : public QDialog
{
    Q_OBJECT
public:
    // `dataFile`: the number reference data (Communicate.dll), opened for as long as the window lives.
    Frm_Linker_Adress(const QString &dataFile, Prompt &prompt, QWidget *parent = nullptr);

    // Places a number in the number field; it is looked up when the operator asks.
    void setNumber(const QString &number);

    // "查询", "反查" by city and "反查" by area code.
    void queryNumber();
    void queryCity();
    void queryTelCode();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field(const QString &name, bool readOnly = false);
    // Shows an answer; false (and the operator told why) when there is none.
    bool display(const NumberLocator::Answer &answer);
    void warn(const QString &text, QLineEdit *focus);

    NumberLocator m_locator;
    Prompt &m_prompt;
    QLineEdit *m_number;
    QLineEdit *m_province;
    QLineEdit *m_city;
    QLineEdit *m_telCode;
    QLineEdit *m_postalCode;
    QLineEdit *m_simType;
    QPushButton *m_postalQuery = nullptr;
    QLabel *m_note = nullptr;
};
