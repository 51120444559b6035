/*
 * Converts between text and the GSM 7-bit default alphabet: a 128-entry main table indexed by
 * septet, plus a short extension table reached through the escape septet. decode and encode map
 * septets to characters and back, writing an extension character as the escape followed by its
 * septet. unpack and pack move septets in and out of octets at seven bits each, least significant
 * bit first; pack can leave fill bits at the start.
 */
#include "Gsm7Alphabet.h"

#include <array>

namespace {

// 0x1B is the escape to the extension table and is never looked up here.
// clang-format off
constexpr char16_t basic[128] = {
    u'@',   u'£',   u'$',   u'¥',   u'è',   u'é',   u'ù',   u'ì',   u'ò',   u'Ç',   u'\n',  u'Ø',   u'ø',   u'\r',  u'Å',   u'å',
    u'Δ',   u'_',   u'Φ',   u'Γ',   u'Λ',   u'Ω',   u'Π',   u'Ψ',   u'Σ',   u'Θ',   u'Ξ',   u'\xA0', u'Æ',  u'æ',   u'ß',   u'É',
    u' ',   u'!',   u'"',   u'#',   u'¤',   u'%',   u'&',   u'\'',  u'(',   u')',   u'*',   u'+',   u',',   u'-',   u'.',   u'/',
    u'0',   u'1',   u'2',   u'3',   u'4',   u'5',   u'6',   u'7',   u'8',   u'9',   u':',   u';',   u'<',   u'=',   u'>',   u'?',
    u'¡',   u'A',   u'B',   u'C',   u'D',   u'E',   u'F',   u'G',   u'H',   u'I',   u'J',   u'K',   u'L',   u'M',   u'N',   u'O',
    u'P',   u'Q',   u'R',   u'S',   u'T',   u'U',   u'V',   u'W',   u'X',   u'Y',   u'Z',   u'Ä',   u'Ö',   u'Ñ',   u'Ü',   u'§',
    u'¿',   u'a',   u'b',   u'c',   u'd',   u'e',   u'f',   u'g',   u'h',   u'i',   u'j',   u'k',   u'l',   u'm',   u'n',   u'o',
    u'p',   u'q',   u'r',   u's',   u't',   u'u',   u'v',   u'w',   u'x',   u'y',   u'z',   u'ä',   u'ö',   u'ñ',   u'ü',   u'à',
};
// clang-format on

struct Extension
{
    // The septet that follows the escape.
    quint8 septet;
    char16_t character;
};

constexpr Extension extension[] = {
    { 0x0A, u'\f' },
    { 0x14, u'^' },
    { 0x28, u'{' },
    { 0x29, u'}' },
    { 0x2F, u'\\' },
    { 0x3C, u'[' },
    { 0x3D, u'~' },
    { 0x3E, u']' },
    { 0x40, u'|' },
    { 0x65, u'€' },
};

char16_t extended(quint8 septet)
{
    for (const Extension &e : extension)
        if (e.septet == septet)
            return e.character;
    // A code reserved for another extension table shows as a space; any other unknown code as the
    // main table's character.
    return septet == Gsm7Alphabet::Escape ? u' ' : basic[septet & 0x7F];
}

} // namespace

QString Gsm7Alphabet::decode(const quint8 *septets, qsizetype count)
{
    QString text;
    text.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Only the low seven bits are used, so the index stays within 0-127.
        const quint8 s = septets[i] & 0x7F;
        if (s != Escape) {
            text.append(QChar(basic[s]));
        } else if (i + 1 < count) {
            // The escape takes the next septet too, so 1B 65 gives one character, the euro sign.
            text.append(QChar(extended(septets[++i] & 0x7F)));
        } else {
            text.append(u' '); // an escape with nothing after it
        }
    }
    return text;
}

QByteArray Gsm7Alphabet::encode(QStringView text, bool *ok)
{
    if (ok)
        *ok = true;
    QByteArray septets;
    septets.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const auto *hit = std::find(std::begin(basic), std::end(basic), u);
        // The main table is searched first, so a character found there never takes the two-septet
        // form. A match at the escape's own position 0x1B is not used, so that character falls
        // through to the extension table or to '?'.
        if (hit != std::end(basic) && static_cast<quint8>(hit - basic) != Escape) {
            septets.append(static_cast<char>(hit - basic));
            continue;
        }
        const auto *ext = std::find_if(
            std::begin(extension), std::end(extension), [u](const Extension &e) { return e.character == u; });
        if (ext != std::end(extension)) {
            septets.append(static_cast<char>(Escape));
            septets.append(static_cast<char>(ext->septet));
            continue;
        }
        if (ok)
            *ok = false;
        // A character in neither table clears *ok and becomes one '?' septet.
        septets.append('?');
    }
    return septets;
}

QByteArray Gsm7Alphabet::unpack(const quint8 *octets, qsizetype octetCount, qsizetype first, qsizetype count)
{
    QByteArray septets;
    if (first < 0 || count <= 0)
        return septets;
    septets.reserve(count);
    // Septet i starts at bit 7*i. Septet 3 starts at bit 21, which is octet 2 at shift 5, so its
    // low 3 bits come from octet 2 and its other 4 from octet 3.
    for (qsizetype i = first; i < first + count; ++i) {
        const qsizetype bit = i * 7;
        const qsizetype index = bit / 8;
        const int shift = static_cast<int>(bit % 8);
        // Running out of octets stops early, so the result can hold fewer than count septets.
        if (index >= octetCount)
            break;
        unsigned value = octets[index] >> shift;
        if (shift > 1) {
            // The septet reaches into the next octet.
            if (index + 1 >= octetCount)
                break;
            value |= static_cast<unsigned>(octets[index + 1]) << (8 - shift);
        }
        septets.append(static_cast<char>(value & 0x7F));
    }
    return septets;
}

QByteArray Gsm7Alphabet::pack(const QByteArray &septets, int fillBits)
{
    const qsizetype bits = fillBits + septets.size() * 7;
    // The octets start zeroed and each septet is ORed in; a septet crossing a boundary puts its
    // high bits in the next octet.
    QByteArray octets((bits + 7) / 8, '\0');
    for (qsizetype i = 0; i < septets.size(); ++i) {
        // With 1 fill bit, septet 0 lands at bit 1 of octet 0 and septet 1 at bit 8, the start of
        // octet 1.
        const qsizetype bit = fillBits + i * 7;
        const unsigned value = static_cast<unsigned>(septets[i] & 0x7F) << (bit % 8);
        octets[bit / 8] = static_cast<char>(static_cast<quint8>(octets[bit / 8]) | (value & 0xFF));
        if (value > 0xFF)
            octets[bit / 8 + 1] = static_cast<char>(static_cast<quint8>(octets[bit / 8 + 1]) | (value >> 8));
    }
    return octets;
}
