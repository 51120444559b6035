#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Writes contacts to an .xlsx workbook: the ten columns the address book has always exported
// (显示, 联系人, 性别, 职务, 所在单位, 联系电话, 传真, 手机, 电子邮件, 备注), then every other
// contact field under its import label, so that the file imports back in with nothing lost. Every
// cell is text (numbers keep leading zeros), the captions are bold and grey with thin borders, and
// the columns are as wide as their text.
class ContactXlsxExport final
{
public:
    enum class Outcome { Written, NoContacts, Failed, Cancelled };

    ContactXlsxExport(QSqlDatabase db, qint64 operatorId);

    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    void setProgress(std::function<void(int, int)> progress) { m_progress = std::move(progress); }

    // How many contacts the export would write (the ones the operator sees among `ids`; every
    // contact he sees when `ids` is empty).
    int count(const QList<qint64> &ids) const;
    // Writes them in ID order. error() says why when Failed.
    Outcome write(const QString &file, const QList<qint64> &ids);
    int written() const { return m_written; }
    QString error() const { return m_error; }

    // The caption of each sheet column, A onwards.
    static QStringList captions();

private:
    QSqlDatabase m_db;
    qint64 m_operator;
    std::function<bool()> m_cancelled;
    std::function<void(int, int)> m_progress;
    int m_written = 0;
    QString m_error;
};
