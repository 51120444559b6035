#pragma once

#include "core/compose/RecipientList.h"

#include <QList>
#include <QWidget>

class ContactListModel;
class QLabel;
class QTreeWidget;

// The recipient frame of the address book as the editor's picker ("Frame3"): the contacts chosen
// so far with their mobile numbers, the ">>" and "<<" buttons and "导入-->收件人列表". A contact in
// the frame is marked in the list's model.
class RecipientPickFrame final : public QWidget
{
    Q_OBJECT
public:
    RecipientPickFrame(ContactListModel &model, QWidget *parent);

    QTreeWidget *list() const { return m_recipients; }
    bool isEmpty() const;

    // The contact of the model's row joins the frame, unless it has no mobile number or is in it.
    void add(int row);
    void remove(qint64 contactId);
    void removeSelected();
    // The chosen contacts in the frame's order, a number two of them share only once.
    QList<RecipientList::Row> picked() const;
    void updateCount();

signals:
    void addRequested();
    void removeRequested();
    void handOverRequested();

private:
    ContactListModel &m_model;
    QTreeWidget *m_recipients;
    QLabel *m_count;
};
