#pragma once

#include <QString>

// Text from outside the program (a received message, a name in an imported or queued file) as every
// database column can hold it, on either engine: a PostgreSQL text column refuses U+0000, so it is
// stored as U+FFFD, the mark of a character that could not be kept. Applied where such text enters,
// so that a database moved from SQLite to PostgreSQL later holds nothing the server refuses.
class StorableText final
{
public:
    static constexpr char16_t Replacement = u'\uFFFD';

    // Whether clean() would change the text.
    static bool needsCleaning(const QString &text);
    static QString clean(const QString &text);

private:
    StorableText() = delete;
};
