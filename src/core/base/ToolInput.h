#pragma once

#include <QString>

#include <optional>

// Checks for the values given to the command-line tools, so that each refuses bad input with one
// clear line instead of acting on what Qt's lenient conversions make of it.
class ToolInput final
{
public:
    // The first argument whose bytes are not valid UTF-8, named by its option where it is one
    // ("--text"), else by its place ("argument 3"); empty when every argument is valid. Qt would
    // turn such bytes into U+FFFD, and a message would go out as "��".
    static QString invalidUtf8Argument(int argc, char *argv[]);

    // A decimal integer from `min` to `max` (no sign, no spaces, no overflow), nothing otherwise.
    static std::optional<int> integer(const QString &text, int min, int max);

private:
    ToolInput() = delete;
};
