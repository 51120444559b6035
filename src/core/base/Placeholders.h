#pragma once

#include <QString>

// The marks an operator puts into a message for what differs per recipient: "#N#" for the name
// (称呼) and "#M#" for the recipient's own text. A mark with nothing to put in its place is left
// out: a customer never receives the mark itself.
class Placeholders final
{
public:
    static inline const QString Name = QStringLiteral("#N#");
    static inline const QString Personal = QStringLiteral("#M#");

    // The text as this recipient receives it.
    static QString filled(const QString &text, const QString &name, const QString &personal);
    static bool hasName(const QString &text) { return text.contains(Name); }

private:
    Placeholders() = delete;
};
