/*
 * Hashes and checks operator passwords in libsodium's Argon2id string format, initialising the
 * library once on first use; both hash and verify refuse the work when that initialisation failed.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <sodium.h>

namespace {
bool ready()
{
    // Any negative result is failure, and the static keeps the first answer for the life of the
    // program.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}
} // namespace

QString PasswordHash::hash(const QString &password)
{
    if (!ready())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool PasswordHash::verify(const QVariant &stored, const QString &typed)
{
    const QString text = stored.isNull() ? QString() : stored.toString();
    if (text.isEmpty())
        return typed.isEmpty();
    // Anything but a hash is refused: a password is never compared as stored text.
    if (!isHash(text) || !ready())
        return false;
    // The stored hash text is ASCII, so toLatin1 keeps it intact; the typed password goes in as
    // UTF-8, the same bytes that hash() used.
    const QByteArray hashText = text.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}
