/*
 * Converts Chinese text to pinyin initials from a table file loaded into one string. Each
 * character is encoded as GBK, and its two bytes give a 1-based position in that string. ASCII
 * characters, characters that are not two-byte GBK codes and positions outside the table come back
 * unchanged. HZtoSM() does not check the load flag, but with no table every lookup falls outside
 * it, so the character comes back as itself.
 */
#include "cHztoSM.h"

#include "core/base/Gbk.h"

#include <QFile>

namespace {

// Length in UTF-16 units of the character starting at `i`: a surrogate pair is one character.
qsizetype characterLength(QStringView text, qsizetype i)
{
    // A lone surrogate counts as one unit.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 1;
}

} // namespace

bool cHztoSM::LoadLibFile(const QString &LibFileName)
{
    // State is cleared before opening, so a failed load leaves an empty table and the flag false.
    m_initialsTable.clear();
    m_loadLibSuccess = false;

    QFile file(LibFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    QString table = Gbk::decode(bytes);
    // Line breaks are removed so that positions count only the table's own characters.
    table.remove(QLatin1Char('\r'));
    table.remove(QLatin1Char('\n'));
    m_initialsTable = std::move(table);
    m_loadLibSuccess = true;
    return true;
}

QString cHztoSM::HZtoSM(const QString &text) const
{
    if (text.isEmpty())
        return QString();
    // Only the first character is converted. Empty input gives an empty result.
    return initialOf(QStringView(text).first(characterLength(text, 0)));
}

QString cHztoSM::HZtoSMEx(const QString &text) const
{
    if (!m_loadLibSuccess)
        return QString();
    QString result;
    result.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        const qsizetype length = characterLength(view, i);
        result += initialOf(view.sliced(i, length));
        i += length;
    }
    return result;
}

QString cHztoSM::initialOf(QStringView character) const
{
    const QString unchanged = character.toString();
    // ASCII is returned without a lookup.
    if (character.size() == 1 && character[0].unicode() < 0x80)
        return unchanged;
    bool encodable = true;
    const QByteArray code = Gbk::encode(unchanged, &encodable);
    // Characters GBK cannot encode, and single-byte codes, have no entry.
    if (!encodable || code.size() != 2)
        return unchanged;

    const int p = tablePosition(static_cast<unsigned char>(code[0]), static_cast<unsigned char>(code[1]));
    // `p` counts from 1, so an empty table or a code beyond its end returns the character
    // unchanged.
    if (p < 1 || p > m_initialsTable.size())
        return unchanged;
    // The entry is upper-cased, so lower-case letters in the table still give capitals.
    const QChar initial = m_initialsTable.at(p - 1).toUpper();
    // Only letters (and the few codes just above them) count as initials; a digit or a space
    // in the table means "no initial here".
    if (initial.unicode() > 64 && initial.unicode() <= 144)
        return QString(initial);
    return unchanged;
}
