#pragma once

#include "Memo.h"
#include "core/base/PrintGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

// How memos are shown: the memo list's columns, the printed list and the exported sheet. Every
// lead is shown as its text ("1 小时"), never as its stored code.
class MemoFormat final
{
public:
    enum Column {
        SubjectColumn,
        TypeColumn,
        LinkerColumn,
        PriorityColumn,
        StartColumn,
        EndColumn,
        DurationColumn,
        ReminderColumn,
        NoticeColumn,
        DetailsColumn,
        ColumnCount
    };

    static inline const QString PrintTitle = QStringLiteral("备忘录");

    static QStringList listCaptions();
    // The list's cells of one memo (the notice column shows an icon, no text).
    static QStringList listCells(const Memo &memo);
    // Times as the list shows them: "yy-MM-dd hh:mm:ss".
    static QString listTime(const QDateTime &moment);
    // Times as the editor shows them.
    static QString editorTime(const QDateTime &moment);
    static QDateTime fromEditorTime(const QString &text);
    // Whether the memo is still pending at `now` (its end is later).
    static bool pending(const Memo &memo, const QDateTime &now);

    // The printed list: the ten captions of the list, one row per memo.
    static PrintGrid printGrid(const QList<Memo> &memos);

    static QStringList sheetCaptions();
    static QStringList sheetCells(const Memo &memo);

private:
    MemoFormat() = delete;
};
