/*
 * Reads and changes the quick-selection file, with no state held between calls. Appending and
 * deleting read all lines, change the list and write the whole file again; a failed read ends them
 * before anything is written. They pass the kept lines on as raw text, so whatever follows a
 * second ":" survives, whereas SchnellwahlSchreiben writes only name and list.
 */
#include "services/schnellwahl_datei.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/datei.h"
#include "common/text.h"

#include <QFile>

namespace {

// "A:x\r\nB:y\r\n" splits into "A:x", "B:y" and an empty piece, which is dropped. An empty file
// gives no lines for the same reason.
QStringList Zeilen(const QByteArray& roh)
{
    QString text = VonAnsi(roh);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList z = text.split(QLatin1Char('\n'));
    if (!z.isEmpty() && z.last().isEmpty())
        z.removeLast();   // after the final line end
    return z;
}

bool Schreiben(const QString& datei, const QStringList& zeilen, QString* fehler)
{
    QByteArray aus;
    for (const QString& z : zeilen) {
        aus += NachAnsi(z);
        aus += "\r\n";
    }
    AtomarDatei f(datei);
    // The chain stops at the first failure, so commit runs only after all bytes were accepted.
    if (!f.open(QIODevice::WriteOnly) || f.write(aus) != aus.size() || !f.commit()) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    return true;
}

bool Lesen(const QString& datei, QStringList* zeilen, QString* fehler)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    *zeilen = Zeilen(f.readAll());
    return true;
}

}  // namespace

std::vector<Schnellwahl> SchnellwahlLesen(const QString& datei, bool* vorhanden)
{
    std::vector<Schnellwahl> aus;
    QStringList zeilen;
    // True only if the file is there and could be opened; otherwise the result is empty.
    const bool da = DateiVorhanden(datei) && Lesen(datei, &zeilen, nullptr);
    if (vorhanden)
        *vorhanden = da;
    for (const QString& z : zeilen)
        aus.push_back({TextFeld(z, 1, QStringLiteral(":")), TextFeld(z, 2, QStringLiteral(":"))});
    return aus;
}

bool SchnellwahlSchreiben(const QString& datei, const std::vector<Schnellwahl>& einträge, QString* fehler)
{
    QStringList zeilen;
    for (const auto& e : einträge)
        zeilen << e.name + QLatin1Char(':') + e.liste;
    return Schreiben(datei, zeilen, fehler);
}

// The file must already exist: a failed read returns false and no new file is made.
bool SchnellwahlAnhängen(const QString& datei, const Schnellwahl& e, QString* fehler)
{
    QStringList zeilen;
    if (!Lesen(datei, &zeilen, fehler))
        return false;
    zeilen << e.name + QLatin1Char(':') + e.liste;
    return Schreiben(datei, zeilen, fehler);
}

bool SchnellwahlLöschen(const QString& datei, const QString& name, int index, QString* fehler)
{
    QStringList zeilen;
    if (!Lesen(datei, &zeilen, fehler))
        return false;
    QStringList bleiben;
    const QString gesucht = name.trimmed();
    // The index counts blank lines too, which matches the positions SchnellwahlLesen gives. With
    // "A:x", "", "B:y" and an empty name, index 2 removes B, and the blank line goes as well. With
    // a name given, the index is ignored and duplicates all go.
    for (int i = 0; i < zeilen.size(); ++i) {
        const QString& z = zeilen[i];
        if (z.trimmed().isEmpty())
            continue;
        if (gesucht.isEmpty() ? i == index : TextFeld(z, 1, QStringLiteral(":")).trimmed() == gesucht)
            continue;
        bleiben << z;
    }
    return Schreiben(datei, bleiben, fehler);
}

QString SchnellwahlSichern(const QString& datei)
{
    const QString ziel = datei + QLatin1Char('_') + ZeitStempel() + QStringLiteral(".dat");
    // QFile::copy does not overwrite, so a copy with the same time stamp has to go first.
    QFile::remove(ziel);
    return QFile::copy(datei, ziel) ? ziel : QString();
}

QStringList SchnellwahlNamen(const QString& liste)
{
    // Splitting an empty text would give one empty name instead of none.
    if (liste.isEmpty())
        return {};
    return liste.split(QLatin1Char(';'));
}
