#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// The address book of the older program version (.DAT, table PtLinKman), as the import writes it:
// its directories (flattened: each becomes a top-level directory) and its contacts, each with the
// old identifier of its directory (0 for the old root).
struct OldBook
{
    struct Directory
    {
        qint64 oldId = 0; // P1
        QString name; // P4
    };
    struct Contact
    {
        qint64 oldDirectory = 0; // P3
        QVariantMap fields; // Linker_Info column → value
    };

    QList<Directory> directories;
    QList<Contact> contacts;
};
