/*
 * Builds up the modem's output as text and walks it line by line. Lines stay in the buffer until
 * compact() runs. m_written marks where the text received after the last write begins, and m_taken
 * marks the end of the lines already taken. A typical round is append, then takeLines, then
 * takePrompt, then compact.
 */
#include "AtInput.h"

#include "AtTrace.h"

void AtInput::append(const QByteArray &bytes)
{
    if (m_binary)
        m_buffer += m_converter.convert(bytes);
    else
        m_buffer += QString::fromLatin1(bytes);
}

void AtInput::setBinary(bool on)
{
    m_binary = on;
    // Leaving binary mode discards whatever partial state the converter still holds.
    if (!on)
        m_converter.clear();
}

void AtInput::clear()
{
    m_buffer.clear();
    m_written = 0;
    m_taken = 0;
}

bool AtInput::takeLines(const std::function<bool()> &running, const std::function<void(QStringView, bool)> &onLine)
{
    qsizetype pos = 0;
    // The size is read only once, so the walk covers only the text that was there when it began.
    const qsizetype size = m_buffer.size();
    // The handlers never change the buffer while it is walked; a write moves m_written on.
    while (running()) {
        qsizetype end = pos;
        while (end < size && m_buffer.at(end) != QLatin1Char('\r') && m_buffer.at(end) != QLatin1Char('\n'))
            ++end;
        // Text with no line end yet is left in place, and m_taken marks where it starts.
        if (end == size)
            break;
        const QStringView line = QStringView(m_buffer).mid(pos, end - pos);
        const bool fresh = pos >= m_written;
        pos = end + 1;
        // A "\r\n" pair produces an empty line between its two characters, and this check skips
        // it.
        if (!line.trimmed().isEmpty())
            onLine(line, fresh);
    }
    if (!running()) {
        clear();
        return false;
    }
    m_taken = pos;
    return true;
}

bool AtInput::takePrompt(bool anyText)
{
    const qsizetype size = m_buffer.size();
    // Only text that began after the last write can be the prompt.
    if (m_taken >= size || m_taken < m_written)
        return false;
    const QStringView rest = QStringView(m_buffer).mid(m_taken);
    const qsizetype mark = rest.indexOf(QLatin1Char('>'));
    // For example, with a rest of "  > ", mark is 2 and the text before it is blank, so m_taken
    // moves past the ">" and then past one space.
    const bool prompted = mark >= 0 && rest.left(mark).trimmed().isEmpty();
    if (!prompted && !(anyText && !rest.trimmed().isEmpty()))
        return false;
    m_taken = prompted ? m_taken + mark + 1 : size;
    if (m_taken < size && m_buffer.at(m_taken) == QLatin1Char(' '))
        ++m_taken;
    return true;
}

void AtInput::compact(AtTrace &trace)
{
    // A line without end that keeps growing is noise, not an answer: it is not kept for ever.
    constexpr qsizetype LongestLine = 16384;
    const qsizetype size = m_buffer.size();
    if (size - m_taken > LongestLine) {
        trace.note(QStringLiteral("discarded %1 characters without a line end").arg(size - m_taken));
        m_taken = size;
    }
    // Positions shift back by the amount removed: for example, with m_taken at 10, m_written moves
    // from 15 to 5, or from 4 to 0.
    m_buffer.remove(0, m_taken);
    m_written = qMax<qsizetype>(0, m_written - m_taken);
    m_taken = 0;
}
