/*
 * Gives Qt the program's name and answers the organisation for settings, falling back to that
 * name.
 */
#include "common/programmname.h"

#include <QCoreApplication>

void ProgrammNamenSetzen()
{
    QCoreApplication::setOrganizationName(ProgrammName);
    QCoreApplication::setApplicationName(ProgrammName);
}

QString EinstellungsOrganisation()
{
    const QString o = QCoreApplication::organizationName();
    return o.isEmpty() ? ProgrammName : o;
}
