#pragma once
// A text inside a PDF string: backslashes doubled, brackets escaped, in Windows-1252.
#include <QByteArray>
#include <QString>
#include "common/codepage.h"

// Appends the escaped text to `ziel`. The three characters that need a backslash are ASCII,
// so escaping the converted bytes gives the same as escaping the text first.
inline void PDFEscapedAnhängen(const QString& text, QByteArray& ziel)
{
    const qsizetype anfang = ziel.size();
    NachAnsiAnhängen(text, ziel);
    qsizetype extra = 0;
    for (qsizetype i = anfang; i < ziel.size(); ++i) {
        const char c = ziel.at(i);
        extra += c == '\\' || c == '(' || c == ')';
    }
    if (extra == 0)
        return;
    qsizetype alt = ziel.size();
    ziel.resize(alt + extra);
    char* p = ziel.data();
    for (qsizetype neu = ziel.size(); alt > anfang;) {
        const char c = p[--alt];
        p[--neu] = c;
        if (c == '\\' || c == '(' || c == ')')
            p[--neu] = '\\';
    }
}

inline QByteArray PDFEscaped(const QString& text)
{
    QByteArray aus;
    aus.reserve(text.size() + 8);
    PDFEscapedAnhängen(text, aus);
    return aus;
}
