#pragma once
// A text inside a PDF string: backslashes doubled, brackets escaped, in Windows-1252.
#include <QByteArray>
#include <QString>
#include "common/codepage.h"

inline QByteArray PDFEscaped(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('('), QStringLiteral("\\("));
    t.replace(QLatin1Char(')'), QStringLiteral("\\)"));
    return NachAnsi(t);
}
