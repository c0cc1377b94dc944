// Index seek lookups. Keys are texts; a blank key is answered before the database is touched.
#include "database/dao.h"
#include "common/zitat.h"
#include "database/dao_intern.h"

#include "common/meldung.h"

namespace {
// An empty key counts as blank; a tab or any other character makes it a real key.
bool Leer(const QString& schlüssel)
{
    for (QChar c : schlüssel)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// "name # nummer" gives "name" and "nummer"; a text without "#" gives a list of one.
QStringList FeldListe(const QString& felder)
{
    QStringList liste = felder.split(QLatin1Char('#'));
    for (QString& f : liste)
        f = f.trimmed();
    return liste;
}

// A value that must be there: Null is an error, as Jet's "Unzulässige Verwendung von Null".
QString Pflichtwert(const Wert& w)
{
    if (w.IstNull())
        throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null"));
    return w.Text();
}

// Puts the record set on the first record whose index `index` holds the key.
bool Positionieren(Datensatz& rs, const QString& index, const QString& schlüssel)
{
    // The index has to be chosen first, since the search runs on the chosen index.
    rs.IndexWählen(index);
    return rs.Suchen(Wert(schlüssel));
}
}  // namespace

// Three outcomes must be kept apart: the value, "-1" for a blank key or no matching record, and an
// empty string after an error. The errors thrown inside the try block are meant for the catch
// below, which writes them to the protocol.
QString DAO_SeekWert(Datenbank& db, const QString& schlüssel, const QString& tabelle, const QString& index,
                     const QString& feld)
{
    if (Leer(schlüssel))
        return QStringLiteral("-1");
    try {
        if (!db.IstOffen())
            throw DBFehler(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
        QString gespeichert = TabellenNameGespeichert(db, tabelle);
        if (gespeichert.isEmpty())
            throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(SatzText(tabelle)));
        QString indexFeld = IndexFeldVon(db, gespeichert, index);
        if (indexFeld.isEmpty())
            throw DBFehler(3015, QStringLiteral("'%1' ist kein Index in dieser Tabelle.").arg(SatzText(index)));
        // Names cannot be bound as parameters, so they are quoted by Bezeichner and only the key
        // is bound. Among records with the same key the lowest rowid wins.
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 ORDER BY %3, rowid LIMIT 1")
                                         .arg(Bezeichner(feld), Bezeichner(gespeichert), Bezeichner(indexFeld)));
        a.Binden(1, schlüssel);
        if (!a.Schritt())
            return QStringLiteral("-1");
        return Pflichtwert(a.Spalte(0));
    } catch (const DBFehler& e) {
        QString text = QStringLiteral(", ERR: ") + QString::number(e.nummer) + QLatin1Char(' ') + e.beschreibung +
                       QStringLiteral(", Tabelle: ") + SatzText(tabelle) + QStringLiteral(", Index: ") + SatzText(index) +
                       QStringLiteral("...");
        // The same failing lookup may run for many records; its text enters the protocol only
        // once.
        if (!DAOProtokollEnthält(text))
            DAOProtokoll(text);
        return QString();
    }
}

// The name `schlüsselFeld` serves as index and as field, so both must be called the same. Records
// are joined by "}", fields by "#": two records with the fields 1, x and 2, y give "1#x}2#y".
// Blank key, no match and error all give an empty string, and an error discards what was gathered.
QString DAO_SeekAlle(Datensatz& rs, const QString& schlüssel, const QString& schlüsselFeld, const QString& felder)
{
    if (Leer(schlüssel))
        return QString();
    try {
        if (!Positionieren(rs, schlüsselFeld, schlüssel))
            return QString();
        const bool mehrere = felder.contains(QLatin1Char('#'));
        const QStringList liste = FeldListe(felder);
        QString ergebnis;
        bool erster = true;
        // Equal keys lie side by side in index order, so the first different key ends the group.
        while (!rs.AmEnde() && Pflichtwert(rs.Feld(schlüsselFeld)) == schlüssel) {
            if (!erster)
                ergebnis += QLatin1Char('}');
            erster = false;
            if (!mehrere) {
                ergebnis += Pflichtwert(rs.Feld(felder));
            } else {
                QStringList teile;
                // "#" is taken out of the values because it separates the fields; with a single
                // field the value stays as it is.
                for (const QString& f : liste)
                    teile << Pflichtwert(rs.Feld(f)).remove(QLatin1Char('#'));
                ergebnis += teile.join(QLatin1Char('#'));
            }
            rs.Nächster();
        }
        return ergebnis;
    } catch (const DBFehler&) {
        return QString();
    }
}

QString DAO_Seek(Datensatz& rs, const QString& index, const QString& felder, const QString& schlüssel)
{
    if (Leer(schlüssel))
        return QString();
    try {
        if (!Positionieren(rs, index, schlüssel))
            return QStringLiteral("-1");
        if (!felder.contains(QLatin1Char('#')))
            return Pflichtwert(rs.Feld(felder.trimmed()));
        QString ergebnis;
        // Unlike the single field above, a Null among several fields raises no error here. Each
        // value is put behind a "#", and mid(1) removes the first one.
        for (const QString& f : FeldListe(felder))
            ergebnis += QLatin1Char('#') + rs.Feld(f).Text();
        return ergebnis.mid(1);
    } catch (const DBFehler&) {
        return QString();
    }
}

// Finds a partner record with the same `indexB` value. With P1 and P2 in one group, P1 leads to P2
// and P2 to P1. Both names serve as index and as field.
QString DAO_SeekAX_PunktortAU(Datensatz& rs, const QString& indexA, const QString& indexB, const QString& schlüssel)
{
    if (Leer(schlüssel))
        return QString();
    try {
        if (!Positionieren(rs, indexA, schlüssel))
            return QStringLiteral("-1");
        const QString gruppe = Pflichtwert(rs.Feld(indexB));
        if (!Positionieren(rs, indexB, gruppe))
            return QStringLiteral("-1");
        if (Pflichtwert(rs.Feld(indexA)) == schlüssel)
            rs.Nächster();
        // After the step forward the record may belong to the next group or not exist; a group of
        // one thus gives "-1".
        if (!rs.AmEnde() && rs.Feld(indexB).Text() == gruppe)
            return Pflichtwert(rs.Feld(indexA));
        return QStringLiteral("-1");
    } catch (const DBFehler& e) {
        QString b;
        // Reading the field for the message can fail as well; `b` then stays empty and the first
        // error is still shown.
        try {
            if (!rs.AmEnde())
                b = rs.Feld(indexB).Text();
        } catch (const DBFehler&) {
        }
        Meldungen().Zeigen(QStringLiteral("Err_DAO_SeekAX_PunktortAU: ") + e.beschreibung + QLatin1Char(' ') + indexA +
                               QStringLiteral(", ") + indexB + QStringLiteral(", ") + schlüssel + QStringLiteral(", ") + b,
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
        return QString();
    }
}

bool DAO_SeekVorhanden(Datensatz& rs, const QString& index, const QString& schlüssel)
{
    if (Leer(schlüssel))
        return false;
    // On true the record set stays on the record found. A DBFehler is not caught here and reaches
    // the caller.
    return Positionieren(rs, index, schlüssel);
}
