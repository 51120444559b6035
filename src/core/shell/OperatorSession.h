#pragma once

#include "OperatorRights.h"
#include "core/store/ListFilter.h"

#include <QString>

// The logged-in operator: who is working, which commands they may use and which messages they
// see. Filled at every successful login; between a lock and the next login the previous
// operator's values stay in force for the scheduler and the devices.
class OperatorSession final
{
public:
    qint64 User_ID = 0;
    QString User_Name;
    QString Unit_Name;
    bool superUser = false;
    OperatorRights::Flags rights {};

    bool loggedIn() const { return User_ID > 0; }
    // A right is granted when its column is 1, for super users too; Right::SuperUser asks for
    // the super-user flag.
    bool has(Right right) const;
    // Nothing for a super user, the operator's own messages otherwise.
    ListFilter listFilter() const;

    static inline const QString UnitFile = QStringLiteral("Intercalate.ini");
    // The organisation name printed in report headers: key Unit_Name of section Userinfo.
    static QString readUnitName(const QString &intercalateIni);
};
