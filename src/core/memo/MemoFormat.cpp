/*
 * Builds the text the memo views show: the list's captions and cells, the printed grid and the
 * exported sheet, all from the same Memo fields. Times use two formats: one with a two-digit year
 * for the list and the print, and the editor's full one, which fromEditorTime reads back. Lead
 * codes go through MemoLead, so only their texts appear.
 */
#include "MemoFormat.h"

#include "MemoLead.h"
#include "MemoRules.h"

namespace {

// Shared by editorTime and fromEditorTime, so what the editor shows parses back to the same
// second.
const QString kEditorFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString withUnit(const QString &duration)
{
    // The unit is appended even when duration is empty.
    return duration + MemoRules::HoursUnit;
}

QString reminderLabel(const Memo &memo)
{
    return MemoLead::reminderText(memo.remind, memo.remindLead);
}

} // namespace

QStringList MemoFormat::listCaptions()
{
    return { QStringLiteral("备忘主题"), QStringLiteral("类型"), QStringLiteral("联系人"), QStringLiteral("优先级"),
        QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("持续时间"), QStringLiteral("提醒时间"),
        QStringLiteral("短信"), QStringLiteral("备忘信息") };
}

QStringList MemoFormat::listCells(const Memo &memo)
{
    // The order follows the Column enum; the notice cell stays empty.
    return { memo.subject, memo.subjectType, memo.linker, memo.priority, listTime(memo.start), listTime(memo.end),
        withUnit(memo.duration), reminderLabel(memo), QString(), memo.details };
}

QString MemoFormat::listTime(const QDateTime &moment)
{
    // An invalid time shows as an empty cell.
    return moment.isValid() ? moment.toString(QStringLiteral("yy-MM-dd HH:mm:ss")) : QString();
}

QString MemoFormat::editorTime(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(kEditorFormat) : QString();
}

QDateTime MemoFormat::fromEditorTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), kEditorFormat);
}

bool MemoFormat::pending(const Memo &memo, const QDateTime &now)
{
    // A strict comparison: a memo ending exactly at now is no longer pending.
    return memo.end > now;
}

PrintGrid MemoFormat::printGrid(const QList<Memo> &memos)
{
    static const int widths[ColumnCount] = { 1800, 850, 1200, 600, 1900, 1900, 1300, 1300, 700, 4240 };
    PrintGrid grid;
    // Row 0 holds the captions, and appendRow puts each memo under it; widths is indexed by the
    // Column enum.
    grid.setSize(ColumnCount, 1);
    const QStringList captions = listCaptions();
    for (int c = 0; c < ColumnCount; ++c) {
        grid.setText(0, c, captions.at(c));
        grid.setColumnWidth(c, widths[c]);
    }
    for (const Memo &m : memos) {
        // Unlike listCells, the reminder column shows only the lead, empty when the reminder is
        // off, and the notice column shows whether a reminder is set.
        grid.appendRow({ m.subject, m.subjectType, m.linker, m.priority, listTime(m.start), listTime(m.end),
            withUnit(m.duration), m.remind ? MemoLead::text(m.remindLead) : QString(),
            m.remind ? QStringLiteral("有提示") : QStringLiteral("无提示"), m.details });
    }
    return grid;
}

QStringList MemoFormat::sheetCaptions()
{
    return { QStringLiteral("备忘主题"), QStringLiteral("主题类型"), QStringLiteral("联 系 人"),
        QStringLiteral("优 先 级"), QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("持续时间"),
        QStringLiteral("提醒时间"), QStringLiteral("详细内容"), QStringLiteral("短信通知时间"),
        QStringLiteral("手机号码"), QStringLiteral("通知内容") };
}

QStringList MemoFormat::sheetCells(const Memo &memo)
{
    // Twelve cells matching sheetCaptions. Each lead shows only when its reminder or notice is on,
    // and times use the editor's format.
    return { memo.subject, memo.subjectType, memo.linker, memo.priority, editorTime(memo.start), editorTime(memo.end),
        withUnit(memo.duration), memo.remind ? MemoLead::text(memo.remindLead) : QString(), memo.details,
        memo.notice ? MemoLead::text(memo.noticeLead) : QString(), memo.noticeNumber, memo.noticeText };
}
