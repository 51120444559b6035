/*
 * Answers rights and message-list questions from the fields filled at login, and reads the
 * organisation name from an INI file.
 */
#include "OperatorSession.h"

#include "core/base/IniFile.h"

bool OperatorSession::has(Right right) const
{
    if (right == Right::SuperUser)
        return superUser;
    const int i = int(right);
    return i >= 0 && i < OperatorRights::Count && rights[i];
}

ListFilter OperatorSession::listFilter() const
{
    return superUser ? ListFilter::none() : ListFilter::forOperator(User_ID);
}

QString OperatorSession::readUnitName(const QString &intercalateIni)
{
    return IniFile::ReadIniValue(QStringLiteral("Userinfo"), QStringLiteral("Unit_Name"), intercalateIni);
}
