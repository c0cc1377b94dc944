#pragma once
// A NAS file's position texts (gml:posList, gml:pos) written as pretty-printed deliveries
// write them: the numbers separated by line breaks, TABs or runs of them instead of one blank.
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

enum class Positionsform
{
    Zeilen,       // the file in LF, one point per line
    ZeilenCrLf,   // the file in CR LF, one point per line
    Eingerückt,   // one point per line, indented, the end tag on a line of its own
    Tabs,         // TABs alone: one between the numbers of a point, two between points, one before the first
};
constexpr Positionsform kPositionsformen[] = {Positionsform::Zeilen, Positionsform::ZeilenCrLf, Positionsform::Eingerückt,
                                              Positionsform::Tabs};

inline const char* Name(Positionsform f)
{
    switch (f) {
    case Positionsform::Zeilen: return "Zeilen";
    case Positionsform::ZeilenCrLf: return "ZeilenCrLf";
    case Positionsform::Eingerückt: return "Eingerückt";
    case Positionsform::Tabs: return "Tabs";
    }
    return "";
}

// `text` with each position element that `muster` finds (its name in the first capture, its
// numbers, one blank apart, in the second) written anew: `neu` gets the name and the places,
// the numbers two by two, and answers the element's whole text.
inline QString PositionenNeuSchreiben(const QString& text, const QRegularExpression& muster,
                                      const std::function<QString(const QString& name, const QStringList& orte)>& neu)
{
    QString aus;
    qsizetype bis = 0;
    for (auto it = muster.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        aus += QStringView(text).mid(bis, m.capturedStart() - bis);
        bis = m.capturedEnd();
        const QStringList zahlen = m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList orte;
        for (qsizetype i = 0; i + 1 < zahlen.size(); i += 2)
            orte << zahlen[i] + QLatin1Char(' ') + zahlen[i + 1];
        aus += neu(m.captured(1), orte);
    }
    aus += QStringView(text).mid(bis);
    return aus;
}

inline QByteArray PositionenUmbrechen(const QByteArray& datei, Positionsform form)
{
    const QByteArray nl = form == Positionsform::ZeilenCrLf ? "\r\n" : "\n";
    QString text = QString::fromUtf8(datei);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QRegularExpression position(QStringLiteral("<(gml:posList|gml:pos)>([^<]*)</\\1>"));
    const QString aus = PositionenNeuSchreiben(text, position, [form](const QString& name, QStringList punkte) {
        if (form == Positionsform::Tabs)
            punkte.replaceInStrings(QStringLiteral(" "), QStringLiteral("\t"));
        QString inhalt;
        if (form == Positionsform::Tabs)
            inhalt = QStringLiteral("\t") + punkte.join(QStringLiteral("\t\t"));
        else if (form == Positionsform::Eingerückt)
            inhalt = QStringLiteral("\n    ") + punkte.join(QStringLiteral("\n    ")) + QStringLiteral("\n  ");
        else
            inhalt = punkte.join(QStringLiteral("\n"));
        return QStringLiteral("<") + name + QStringLiteral(">") + inhalt + QStringLiteral("</") + name + QStringLiteral(">");
    });
    QByteArray bytes = aus.toUtf8();
    if (nl.size() == 2)
        bytes.replace("\n", "\r\n");
    return bytes;
}

inline bool PositionenUmbrechen(const QString& quelle, const QString& ziel, Positionsform form)
{
    QFile q(quelle), z(ziel);
    if (!q.open(QIODevice::ReadOnly) || !z.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray b = PositionenUmbrechen(q.readAll(), form);
    return z.write(b) == b.size();
}
