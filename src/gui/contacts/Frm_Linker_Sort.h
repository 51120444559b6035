#pragma once

#include <QDialog>

class ContactTables;
class Prompt;
class QTreeWidget;

// "类别选择": the category chooser of the contact editor. Categories are added and deleted here
// at once; 确定 hands the checked names back as the contact's category text.
class Frm_Linker_Sort final : public QDialog
{
    Q_OBJECT
public:
    Frm_Linker_Sort(ContactTables &tables, Prompt &prompt, QWidget *parent = nullptr);

    // "添加(&A)": asks for a name and stores it.
    void addCategory();
    // "删除(&D)": after a question, deletes the checked categories.
    void deleteChecked();
    // The checked names, each followed by " ," and the last character dropped ("朋友 ,同事 ");
    // empty when nothing is checked, which leaves the contact's categories as they were.
    QString sortText() const;

private:
    ContactTables &m_tables;
    Prompt &m_prompt;
    QTreeWidget *m_list;
};
