#pragma once

#include <QString>

// The content of an outgoing message as the editor shows it (ordinary text, or a WAP push's address
// and title) and as SJNote.Send_Info stores it ("[WAP]" + address + "§" + title).
struct MessageContent
{
    bool wap = false;
    QString text; // the ordinary text, or the WAP push's title
    QString url; // WAP push only, without a scheme

    QString stored() const;
    // Reads the stored text itself, never the shown one: a title holding "　" stays whole.
    static MessageContent fromStored(const QString &sendInfo);

    // Why the content cannot be saved as it is ("" when it can): blank parts, and the marks that
    // would make a stored text read back as something else.
    QString problem() const;

    // A WAP address typed with the scheme prefix the program adds itself; true when it was cut.
    static bool cutSchemePrefix(QString &url);

    static inline const QString WapPrefix = QStringLiteral("[WAP]");
    static inline const QChar Separator = QChar(0x00A7); // "§"
};
