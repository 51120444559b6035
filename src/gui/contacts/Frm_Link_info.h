#pragma once

#include <QDialog>

struct ShellContext;

// "联系人资料": the contact editor. The caller chooses add or edit mode, then shows it modally.
class Frm_Link_info final : public QDialog
{
    Q_OBJECT
public:
    explicit Frm_Link_info(ShellContext &context, QWidget *parent = nullptr);

    // A new contact in the given directory (0 and " 联系人（根目录）" for the root; a negative ID
    // for no preset directory), its mobile number prefilled (may be empty).
    void startAdd(qint64 directoryId, const QString &directoryName, const QString &number = QString());
    // An existing contact; false when there is no such contact.
    bool startEdit(qint64 contactId);
    // Previous / next (only when the address book window browses its list).
    void setNeighbours(bool hasPrevious, bool hasNext);
    // The contact written by the last save; 0 before.
    qint64 savedId() const { return m_savedId; }

signals:
    // "上一位联系人" / "下一位联系人": the address book moves its selection and calls startEdit again.
    void previousRequested();
    void nextRequested();
    // After a save: the contact's ID and whether it is new.
    void contactSaved(qint64 id, bool added);

private:
    ShellContext &m_context;
    qint64 m_savedId = 0;
};
