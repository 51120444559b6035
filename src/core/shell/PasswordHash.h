#pragma once

#include <QString>
#include <QVariant>

// Operator passwords are kept as Argon2id hashes (libsodium's crypto_pwhash_str), never as typed.
// A null or empty stored value means "no password": only an empty entry matches it.
class PasswordHash final
{
public:
    // The hash text to store; an empty result means hashing failed (out of memory).
    static QString hash(const QString &password);
    // True when `typed` is the password behind `stored` (a hash, or null/empty for none).
    static bool verify(const QVariant &stored, const QString &typed);
    static bool isHash(const QString &stored);

private:
    PasswordHash() = delete;
};
