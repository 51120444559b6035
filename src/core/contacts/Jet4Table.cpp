/*
 * Runs the helper on one table of a Jet 4 file in a child process and collects its output under a
 * time limit and a size limit. It maps the helper's exit code to a Status. parse() turns the
 * output, line by line, into column names and rows keyed by column, and unescaped() undoes the
 * helper's backslash escapes.
 */
#include "Jet4Table.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <algorithm>

namespace {

// Exit codes of the helper.
enum HelperExit { Done = 0, CannotOpen = 2, NoTable = 3 };

// A damaged file can make the reader repeat rows without end; past this much it is stopped.
constexpr qsizetype MaxOutput = qsizetype(1) << 30;

QString unescaped(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '\\' || i + 1 >= field.size()) {
            out.append(c);
            continue;
        }
        const char next = field.at(++i);
        out.append(next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next);
    }
    return QString::fromUtf8(out);
}

} // namespace

QString Jet4Table::defaultProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("morvica-jet4dump"));
}

bool Jet4Table::parse(const QByteArray &output)
{
    m_columns.clear();
    m_rows.clear();
    const QList<QByteArray> lines = output.split('\n');
    bool complete = false;
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        // The tag is everything before the first tab, so an end line arrives whole, as "E 12".
        const QByteArray &tag = parts.first();
        if (tag == "C") {
            for (qsizetype i = 1; i < parts.size(); ++i)
                m_columns << unescaped(parts.at(i));
        } else if (tag == "R") {
            // Each row must carry one field per column named so far; a mismatch rejects the whole
            // dump.
            if (parts.size() != m_columns.size() + 1)
                return false;
            Row row;
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const QByteArray &field = parts.at(i);
                Cell cell;
                if (field.startsWith('=')) {
                    cell.kind = Cell::Kind::Text;
                    cell.text = unescaped(QByteArrayView(field).sliced(1));
                } else if (field.startsWith('#')) {
                    bool ok = false;
                    cell.days = field.sliced(1).toDouble(&ok);
                    // A day count that does not parse stays Null, like a field with neither
                    // prefix.
                    cell.kind = ok ? Cell::Kind::Days : Cell::Kind::Null;
                }
                row.insert(m_columns.at(i - 1), cell);
            }
            m_rows.append(row);
        } else if (tag.startsWith("E ")) {
            // The dump counts as complete only if an end line is seen and its count equals the
            // rows read; without an end line it stays false.
            complete = tag.sliced(2).toLongLong() == m_rows.size();
        } else {
            return false;
        }
    }
    return complete;
}

Jet4Table::Status Jet4Table::read(const QString &file, const QString &table, int timeoutMs)
{
    m_columns.clear();
    m_rows.clear();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The helper gets no input, so it cannot block waiting for any.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(m_program, { file, table });
    if (!process.waitForStarted())
        return Status::NoReader;
    // Reading as the output comes keeps a large table from filling the pipe.
    QByteArray output;
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired() && output.size() < MaxOutput) {
        // Waits in slices of at most 200 ms and at least 1 ms, so the deadline and the output
        // limit are rechecked often.
        process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)));
        output += process.readAllStandardOutput();
    }
    // If the child is still running, the deadline passed or MaxOutput was reached, so the child is
    // killed and reaped.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return Status::Damaged;
    }
    // Collects the output written between the last read and the exit.
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit)
        return Status::Damaged;
    switch (process.exitCode()) {
    case Done:
        return parse(output) ? Status::Read : Status::Damaged;
    case CannotOpen:
        return Status::CannotOpen;
    case NoTable:
        return Status::NoTable;
    default:
        return Status::Damaged;
    }
}
