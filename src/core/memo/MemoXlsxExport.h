#pragma once

#include "Memo.h"

#include <QList>
#include <QString>
#include <functional>

class CancelFlag;

// Writes memos to an .xlsx workbook: the twelve captions bold and grey with thin borders, one memo
// per row, leads as their texts, the columns as wide as their contents. Touches no database, so
// it can run off the window's thread.
class MemoXlsxExport final
{
public:
    enum class Outcome { Written, Failed, Cancelled };

    void setProgress(std::function<void(int, int)> progress) { m_progress = std::move(progress); }
    Outcome write(const QString &file, const QList<Memo> &memos, const CancelFlag *cancel = nullptr);
    QString error() const { return m_error; }

private:
    std::function<void(int, int)> m_progress;
    QString m_error;
};
