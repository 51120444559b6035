#pragma once

#include "core/contacts/ContactQuery.h"

#include <QWidget>

class Prompt;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;

// The address book's search bar ("Frame_Find": field, match, text or sex, initials, 查找 and 全部记录)
// and its letter bar ("Frame_Letters": 全部, A-Z). It turns what the operator chose into a contact
// query; the window loads it.
class ContactSearchBar final : public QWidget
{
    Q_OBJECT
public:
    ContactSearchBar(Prompt &prompt, QWidget *parent);

    // The letter bar, for the window's layout.
    QWidget *letterBar() const { return m_letterBar; }
    QLineEdit *textBox() const { return m_text; }

    // The query of the boxes; an empty text is refused with a message.
    void search();
    // Search as you type: the same for the text typed so far, silent about an empty box.
    void searchAsTyped();
    // 0 "全部", 1-26 "A"-"Z": names by their initials' first letter.
    void searchLetter(int letter);
    void stopTyping();

signals:
    void queryChosen(const ContactQuery &query);
    void allRequested();

private:
    void buildLetterBar();
    void fieldChanged(int index);
    void initialsToggled(bool on);
    void sexChosen(int index);

    Prompt &m_prompt;
    QComboBox *m_field;
    QComboBox *m_match;
    QLineEdit *m_text;
    QComboBox *m_sex;
    QCheckBox *m_initials;
    QTimer *m_typing;
    QWidget *m_letterBar = nullptr;
    QButtonGroup *m_letters = nullptr;
};
