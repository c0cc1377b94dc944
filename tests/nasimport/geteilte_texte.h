#pragma once
// A NAS file whose every value inside its objects is cut by XML's own means: a comment, a
// processing instruction or a CDATA section in the middle of each text. XML reads the text
// of an element as its pieces joined, so the file means what the uncut file means. The
// header before the objects stays as it is: its reference systems are read line by line.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

enum class Teilung
{
    Kommentar,      // "412<!--geteilt-->040.000"
    Anweisung,      // "412<?teil?>040.000"
    CData,          // "412<![CDATA[0]]>40.000"
};

inline const char* Name(Teilung t)
{
    switch (t) {
    case Teilung::Kommentar: return "Kommentar";
    case Teilung::Anweisung: return "Anweisung";
    case Teilung::CData: return "CData";
    }
    return "";
}

// The file with each text of two characters or more in its objects cut in its middle (a
// reference like "&amp;" is not cut); `anzahl` gets the number of texts cut.
inline QByteArray TexteGeteilt(const QByteArray& datei, Teilung art, int* anzahl = nullptr)
{
    const QString text = QString::fromUtf8(datei);
    // the objects begin with <enthaelt> (<adv:enthaelt> where every element is prefixed)
    const qsizetype objekte = text.indexOf(QStringLiteral("enthaelt>"));
    if (objekte < 0)
        return datei;
    static const QRegularExpression wert(QStringLiteral(">([^<>]+)<"));
    QString aus = text.left(objekte);
    qsizetype bis = objekte;
    int n = 0;
    for (auto it = wert.globalMatch(text, objekte); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString w = m.captured(1);
        if (w.trimmed().size() < 2)
            continue;
        qsizetype mitte = w.size() / 2;
        // not inside a reference: after its ";"
        const qsizetype und = w.lastIndexOf(QLatin1Char('&'), mitte - 1);
        if (und >= 0 && w.indexOf(QLatin1Char(';'), und) >= mitte)
            mitte = w.indexOf(QLatin1Char(';'), und) + 1;
        if (mitte >= w.size())
            continue;
        aus += QStringView(text).mid(bis, m.capturedStart(1) - bis);
        const QString links = w.left(mitte), rechts = w.mid(mitte);
        if (art == Teilung::Kommentar)
            aus += links + QStringLiteral("<!--geteilt-->") + rechts;
        else if (art == Teilung::Anweisung)
            aus += links + QStringLiteral("<?teil?>") + rechts;
        else if (rechts.front() == QLatin1Char('&'))
            aus += links + QStringLiteral("<![CDATA[]]>") + rechts;
        else
            aus += links + QStringLiteral("<![CDATA[") + rechts.front() + QStringLiteral("]]>") + rechts.mid(1);
        bis = m.capturedEnd(1);
        ++n;
    }
    aus += QStringView(text).mid(bis);
    if (anzahl)
        *anzahl = n;
    return aus.toUtf8();
}
