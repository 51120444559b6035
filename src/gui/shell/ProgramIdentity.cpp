/*
 * Hands Name to Qt as the application name; no other identity is set.
 */
#include "ProgramIdentity.h"

#include <QCoreApplication>

void ProgramIdentity::apply()
{
    QCoreApplication::setApplicationName(Name);
}
