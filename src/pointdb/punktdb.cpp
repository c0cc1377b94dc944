#include "pointdb/punktdb.h"
#include "common/zitat.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/datei.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "common/zeilenende.h"
#include "database/export.h"
#include "database/mdbimport.h"
#include "pointdb/zwischendurch.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

// The one state shared by the whole process, built on the first call. C++ guards that construction
// against concurrent calls, but later access to the members is not synchronised here.
PunktZustand& QGISZustand()
{
    static PunktZustand z;
    return z;
}

// Runs a command unless another is still running, and returns false without calling it in that
// case. Long commands yield in their loops, so a second one could otherwise start in the middle of
// an open transaction.
bool PunktBefehl(PunktZustand& z, const std::function<void()>& befehl)
{
    if (z.beschäftigt)
        return false;
    z.beschäftigt = true;
    // Clears the flag on leaving the scope, also when befehl throws; otherwise one exception would
    // block every later command.
    struct Ende { bool& b; ~Ende() { b = false; } } ende{z.beschäftigt};
    befehl();
    return true;
}

// The order is relied on elsewhere: PunkttabelleAnlegen takes the first twenty names, and
// PunktdateiSpalten refers to positions in this list. A new field has to respect both.
const QStringList& PunktFelder()
{
    static const QStringList f = {
        "rev_pnr", "jahr", "folge", "linientyp", "linienname", "pnr", "rw", "hw", "dhhn92",
        "diff", "messtyp", "zustand", "the_geom", "zeitstempel", "vat", "diff_Hoehe",
        "y_utm", "x_utm", "lfdNr_rev_pnr", "NrDummy", "link"};
    return f;
}

// Pads on the left to 20 characters so that a text sort puts short numbers before long ones: "7"
// comes before "12", which plain text order would reverse. A longer number is kept whole, since
// truncation is switched off. PunktdatenbankLaden builds the same form in SQL.
QString NrDummy(const QString& nummer)
{
    return nummer.rightJustified(20, QLatin1Char(' '), false);
}

// Empty input stays empty, and text that is no number comes back exactly as given, blanks
// included, so that nothing from the file is lost by formatting.
QString PunktZahlFormat(const QString& wert, const QString& muster)
{
    const QString t = wert.trimmed();
    if (t.isEmpty())
        return QString();
    double z = 0;
    if (!ZahlLesen(KommaZuPunkt(t), &z))
        return wert;
    return ZahlFormat(z, muster);
}

// Splits at commas outside single quotes: 'a,b', 3 gives the two values 'a,b' and 3. A doubled
// quote inside a text switches the state twice and so does not end it. An empty list gives one
// empty value, not none.
QStringList SqlWerteTeilen(const QString& liste)
{
    QStringList werte;
    QString aktuell;
    bool inText = false;
    for (const QChar c : liste) {
        if (c == QLatin1Char('\'')) {
            inText = !inText;
        } else if (c == QLatin1Char(',') && !inText) {
            werte << aktuell;
            aktuell.clear();
            continue;
        }
        // The quote itself is kept in the value, because Sqlzeile later uses it to recognise and
        // cut out quoted texts.
        aktuell += c;
    }
    werte << aktuell;
    for (QString& w : werte)
        w = w.remove(QLatin1Char('\t')).trimmed();
    return werte;
}

// Sorts an easting into -1 (empty or no number), 0 (accepted), 1 (fewer than seven digits, zone
// missing) or 2 (seven or more, starting with 5). So 32512345.6 gives 0, 512345 gives 1 and
// 5412345 gives 2. The length is tested first, which is why 512345 is case 1 despite its leading
// 5.
int ZonenPrüfung(const QString& yUtm)
{
    double z = 0;
    if (yUtm.trimmed().isEmpty() || !ZahlLesen(yUtm, &z))
        return -1;
    // Rounded before the digits are counted, since rounding can add one: 999999.6 becomes 1000000
    // and has seven.
    const double gerundet = RundenKaufmännisch(z, 0);
    // An easting beyond the 64-bit range (twenty digits in a broken file) has no whole-number
    // form to convert to: its digits are counted on its decimal text.
    const QString ganz = std::fabs(gerundet) < 9.2e18 ? ZahlText(static_cast<std::int64_t>(gerundet))
                                                      : QString::number(gerundet, 'f', 0);
    if (ganz.size() < 7)
        return 1;
    if (ganz.startsWith(QLatin1Char('5')))
        return 2;
    return 0;
}

// Hands each line, without its end, to the callback. The callback returns false to stop early,
// which still counts as success; false from this function means that opening or reading failed.
// Lines before a read error have then already been delivered, so callers that need all or nothing
// must undo them. Exceptions from the callback pass through.
bool TextdateiLesen(const QString& pfad, const std::function<bool(const QString&)>& zeile, QString* fehler)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = QStringLiteral("Datei '%1' kann nicht gelesen werden: %2").arg(PfadText(pfad), f.errorString());
        return false;
    }
    // Read in blocks so that the memory does not grow with the file; a line ends at LF,
    // CR LF or CR. Files in UTF-8 are taken as such, all others as Windows-1252.
    // A block is at most 1 MB and no larger than the file needs: a small file is read
    // without setting aside the room of a large one.
    const qint64 blockGröße = std::clamp<qint64>(f.size() + 1, 1 << 16, 1 << 20);
    // Holds the unfinished line from the blocks before, followed by the bytes of the current
    // block.
    QByteArray rest;
    // The flag nachCr remembers across blocks that the last byte was a CR whose possible LF has
    // not been seen yet.
    bool utf8 = false, erster = true, nachCr = false, weiter = true;
    auto ausgeben = [&](const char* p, qsizetype n) {
        weiter = zeile(utf8 ? QString::fromUtf8(p, n) : VonAnsi(p, n));
    };
    while (true) {
        QByteArray block = f.read(blockGröße);
        if (block.isEmpty())
            break;
        if (erster) {
            // Judged on whole lines of the first block: a multi-byte character may be cut at its end.
            const qsizetype ende = std::max(block.lastIndexOf('\n'), block.lastIndexOf('\r'));
            // Without a line end in the first block, the whole block is judged.
            const QByteArray probe = ende > 0 ? block.left(ende) : block;
            // Decided once for the whole file. A first block of pure ASCII counts as not UTF-8, as
            // does one with high bytes that do not form valid UTF-8.
            utf8 = std::any_of(probe.begin(), probe.end(), [](char c) { return (c & 0x80) != 0; }) && IstUtf8(probe);
            erster = false;
        }
        // The unfinished line kept from the blocks before holds no line end: only the new
        // bytes are looked at, so that a line longer than a block is read once.
        const qsizetype gesehen = rest.size();
        rest += block;
        qsizetype start = 0;
        for (qsizetype i = gesehen; i < rest.size(); ++i) {
            const char c = rest.at(i);
            // After a CR at the very end of a block the buffer is emptied, so the matching LF can
            // only be the first byte of the next one. Without this test, it would be reported as
            // an extra empty line.
            if (c == '\n' && nachCr && i == start) {   // the LF of a CR LF split by the block end
                nachCr = false;
                start = i + 1;
                continue;
            }
            nachCr = false;
            if (c == '\r' || c == '\n') {
                ausgeben(rest.constData() + start, i - start);
                if (!weiter)
                    return true;
                // For "a", CR, LF, "b" the CR delivers "a", the LF is skipped here and the next
                // line starts at "b". If the CR is the last byte, the decision is left to the next
                // block.
                if (c == '\r') {
                    if (i + 1 < rest.size()) {
                        if (rest.at(i + 1) == '\n')
                            ++i;
                    } else {
                        nachCr = true;
                    }
                }
                start = i + 1;
            }
        }
        // The delivered lines are dropped once per block, not one by one, so that the remaining
        // bytes are moved a single time.
        rest.remove(0, start);
    }
    // An empty block means the end of the file or an error, and only the error state tells them
    // apart. This comes before the last line is delivered, so that a cut-off line is not taken for
    // a complete one.
    if (f.error() != QFileDevice::NoError) {
        if (fehler)
            *fehler = QStringLiteral("Datei '%1' kann nicht gelesen werden: %2").arg(PfadText(pfad), f.errorString());
        return false;
    }
    // Text after the last line end is a line of its own; a file that ends with a line end gets no
    // additional empty one.
    if (!rest.isEmpty())
        ausgeben(rest.constData(), rest.size());
    return true;
}

// The list is emptied first. After a failed read it keeps the lines received until then, so the
// return value has to be checked.
bool TextdateiZeilen(const QString& pfad, QStringList* zeilen, QString* fehler)
{
    zeilen->clear();
    return TextdateiLesen(pfad, [&](const QString& z) { zeilen->append(z); return true; }, fehler);
}

// Creates the table and its indexes; both fail with DBFehler if they exist already. The index on
// rev_pnr serves the prefix search, the height history and the updates and deletions by point
// number.
void PunkttabelleAnlegen(Datenbank& db)
{
    QStringList spalten;
    const QStringList& f = PunktFelder();
    // Stops before the last name, link. That column is added by QGIS_öffnen or QGIS_LinksPrüfen
    // when a table lacks it.
    for (int i = 0; i < 20; ++i) {
        QString typ = QStringLiteral("TEXT");
        if (f[i] == QLatin1String("jahr") || f[i] == QLatin1String("zeitstempel"))
            typ = QStringLiteral("DATETIME");
        else if (f[i] == QLatin1String("lfdNr_rev_pnr"))
            typ = QStringLiteral("INTEGER");
        spalten << Bezeichner(f[i]) + QLatin1Char(' ') + typ;
    }
    db.Ausführen(QStringLiteral("CREATE TABLE \"QGIS\" (%1)").arg(spalten.join(QStringLiteral(", "))));
    for (const char* feld : {"rev_pnr", "y_utm", "x_utm"})
        db.Ausführen(QStringLiteral("CREATE INDEX %1 ON \"QGIS\" (%1)").arg(Bezeichner(QString::fromLatin1(feld))));
}

// Returns a name that is already recorded for ArbeitskopienAufräumen. In the normal case an empty
// file lies under it, which the caller has to replace, fill or remove.
QString NeueArbeitskopie(PunktZustand& z, const QString& arbeitsverzeichnis)
{
    // The name is reserved at once (the file created empty, for the user alone): no other
    // instance, and no later call within the same second, can take it. Its process in the
    // name lets start and exit tell this instance's copies from another's.
    const QString anfang = QStringLiteral("_tmp_DAODB_QGIS_") + ZeitStempel();
    const QString endung = QStringLiteral(".sqlite");
    QString name;
    // A recorded name whose file has been deleted meanwhile could be reserved a second time; the
    // check against the list makes the loop ask for another.
    do {
        name = ProzessArbeitsname(arbeitsverzeichnis, anfang, endung, Namensart::Reserviert);
        if (name.isEmpty()) {
            // A folder that takes no file: the database's own creation reports why.
            name = ProzessArbeitsname(arbeitsverzeichnis, anfang, endung, Namensart::Frei);
            break;
        }
    } while (z.eigeneArbeitskopien.contains(name));
    z.eigeneArbeitskopien << name;
    return name;
}

// Deletes the recorded copies together with the side files SQLite may leave next to a database.
// QGISDatenbankDatei is not touched, so a caller that goes on working has to set it anew.
void ArbeitskopienAufräumen(PunktZustand& z)
{
    for (const QString& d : std::as_const(z.eigeneArbeitskopien)) {
        QFile::remove(d);
        QFile::remove(d + QStringLiteral("-journal"));
        QFile::remove(d + QStringLiteral("-wal"));
        QFile::remove(d + QStringLiteral("-shm"));
    }
    z.eigeneArbeitskopien.clear();
}

// Saves the current database into a new working copy and returns its path. Empty means that no
// database is open or that the copy failed; the current database stays the same in each case.
QString ArbeitskopieAblegen(PunktZustand& z, const QString& arbeitsverzeichnis)
{
    if (z.QGISDatenbankDatei.isEmpty())
        return QString();
    const QString kopie = NeueArbeitskopie(z, arbeitsverzeichnis);
    if (DatenbankKopieren(z.QGISDatenbankDatei, kopie).ok)
        return kopie;
    // DatenbankKopieren replaces the target in its last step, so after a failure the reserved file
    // is still there and has to go, along with its entry in the list.
    QFile::remove(kopie);   // the reserved name, still empty
    z.eigeneArbeitskopien.removeAll(kopie);
    return QString();
}

namespace {

// In ISO form the text order of dates is their calendar order, which the sorting by jahr in the
// queries and in SqlZeilenNummerieren depends on.
QString Heute()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// Both ends of the prepared line.
QString Vorbereiten(const QString& zeile)
{
    return MehrfachLeerzeichenEntfernen(zeile).trimmed();
}

// Columns count from 1. The line has to pass through Vorbereiten first, because repeated blanks
// would otherwise produce empty columns and shift the rest.
QString Spalte(const QString& zeile, int n)
{
    return TextFeld(zeile, n, QStringLiteral(" "));
}

// Gives the text between the first two quotes. Without a closing quote it is the rest of the text,
// without any quote it is empty.
QString ZwischenHochkommas(const QString& t)
{
    const int a = t.indexOf(QLatin1Char('\''));
    if (a < 0)
        return QString();
    const int b = t.indexOf(QLatin1Char('\''), a + 1);
    return b < 0 ? t.mid(a + 1) : t.mid(a + 1, b - a - 1);
}

// The insert of one row; the point file and the SQL file set different fields.
const char* const kEinfügen =
    "INSERT INTO \"QGIS\" (rev_pnr, jahr, linientyp, linienname, pnr, rw, hw, dhhn92, messtyp,"
    " zustand, the_geom, zeitstempel, vat, diff_Hoehe, y_utm, x_utm, lfdNr_rev_pnr, NrDummy)"
    " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

struct Zeile
{
    // Indexed in the column order of kEinfügen, not of PunktFelder: 0 is rev_pnr, 7 dhhn92, 14
    // y_utm, 16 lfdNr_rev_pnr. A change to the insert statement therefore has to be followed in
    // Punktzeile, Sqlzeile, Binden and the zone check of PunktzeilenSchreiben.
    QString werte[18];
    bool lfdNull = false;   // SQL rows get their number afterwards
};

// Maps the file columns number, vat, y_utm, x_utm and height to their places in the insert. A
// missing column comes out empty instead of failing, and columns after the fifth are ignored.
// PunktdateiSpalten and InExport use the same column order.
Zeile Punktzeile(const QString& z, const QString& heute)
{
    Zeile r;
    // The columns as TextFeld gives them (tabs removed, then split at blanks), split once.
    QString ohneTabs = z;
    // Tabs are deleted, not turned into blanks, so a tab alone does not separate two columns.
    ohneTabs.remove(QLatin1Char('\t'));
    const QStringList s = ohneTabs.split(QLatin1Char(' '));
    auto spalte = [&](int n) { return s.value(n - 1).trimmed(); };
    r.werte[0] = spalte(1);
    r.werte[1] = heute;
    r.werte[7] = spalte(5);
    r.werte[11] = heute;
    r.werte[12] = spalte(2);
    r.werte[13] = QStringLiteral("0.0000");
    r.werte[14] = spalte(3);
    r.werte[15] = spalte(4);
    // Each point-file row carries the number 1, so the list with nurEinmal in QGIS_öffnen, which
    // filters on 1, shows them all.
    r.werte[16] = QStringLiteral("1");
    r.werte[17] = NrDummy(r.werte[0]);
    return r;
}

// An SQL row; a date "dd.mm.yyyy" that is no calendar date is an error.
Zeile Sqlzeile(const QString& zeile, const QString& heute, QString* fehler)
{
    Zeile r;
    r.lfdNull = true;
    QString liste;
    // Takes what follows the first VALUES( up to a second one, if there is any. The spelling must
    // match exactly. A line without it leaves the values empty and yields a row holding little
    // more than today's date.
    const int p = zeile.indexOf(QLatin1String("VALUES("));
    if (p >= 0) {
        // The 7 is the length of "VALUES(". The closing bracket stays in the last value and is cut
        // off there by TextVor.
        liste = zeile.mid(p + 7);
        const int q = liste.indexOf(QLatin1String("VALUES("));
        if (q >= 0)
            liste = liste.left(q);
    }
    const QStringList v = p >= 0 ? SqlWerteTeilen(liste) : QStringList();
    // Counts from 1 like the positions in the SQL list; a position past the end is empty, so short
    // lists need no check of their own.
    auto w = [&](int n) { return n <= v.size() ? v[n - 1] : QString(); };
    r.werte[1] = heute;
    // Without a quoted date in the dotted shape, jahr keeps today's date. '01.02.2020' becomes
    // 2020-02-01, while '31.02.2020' has the shape but is no date and reports an error.
    const QString d = w(1).count(QLatin1Char('\'')) >= 2 ? ZwischenHochkommas(w(1)) : QString();
    // The length test has to come first, since at(5) requires at least six characters.
    if (d.size() >= 6 && d.at(2) == QLatin1Char('.') && d.at(5) == QLatin1Char('.')) {
        const QDate datum = QDate::fromString(d, QStringLiteral("dd.MM.yyyy"));
        if (!datum.isValid()) {
            *fehler = QStringLiteral("ungültiges Datum %1").arg(d);
            return r;
        }
        r.werte[1] = datum.toString(Qt::ISODate);
    }
    r.werte[2] = w(2);
    r.werte[3] = w(3);
    r.werte[4] = w(4);
    // The point number is the fifth value in the SQL list but the first column of the insert.
    // Values 12 and 13 are not read, and y_utm and x_utm are not set for SQL rows.
    r.werte[0] = w(5);
    r.werte[5] = PunktZahlFormat(w(6), QStringLiteral(".000"));
    r.werte[6] = PunktZahlFormat(w(7), QStringLiteral("0.000"));
    r.werte[7] = PunktZahlFormat(w(8), QStringLiteral("0.0000"));
    r.werte[8] = w(9);
    r.werte[9] = ZwischenHochkommas(w(10));
    // The list was split at commas outside quotes, so ST_GeomFromText('POINT(1 2)',5) arrives as
    // two values: ST_GeomFromText('POINT(1 2)' here and 5) as the next one. From the first, "1 2"
    // is stored; any other form leaves the_geom empty.
    const QString geom = w(11);
    const QString kopf = QStringLiteral("ST_GeomFromText('POINT(");
    if (geom.startsWith(kopf))
        r.werte[10] = TextVor(geom.mid(kopf.size()), QStringLiteral(")")).trimmed();
    r.werte[11] = heute;
    r.werte[12] = TextVor(w(14), QStringLiteral(")")).trimmed();
    r.werte[13] = QStringLiteral("0.0000");
    return r;
}

// Array positions start at 0, SQL parameters at 1. The row number is bound as an integer. With
// lfdNull set, both the row number and NrDummy become NULL. Every parameter is set for each row,
// so no value of the row before remains.
void Binden(Anweisung& a, const Zeile& r)
{
    for (int i = 0; i < 18; ++i) {
        if (i == 16 && r.lfdNull)
            a.BindenNull(i + 1);
        else if (i == 16)
            a.Binden(i + 1, static_cast<std::int64_t>(r.werte[i].toLongLong()));
        else if (i == 17 && r.lfdNull)
            a.BindenNull(i + 1);
        else
            a.Binden(i + 1, r.werte[i]);
    }
}

// Case 1 names the line and then adds the general text; the other case gives the general text
// alone. The number n counts point lines, not file lines, because empty lines are left out.
QString ZonenMeldung(int fall, int n)
{
    const QString etrs = QStringLiteral("Es können nur ETRS89 Koordinaten eingelesen werden!   \nAbbruch!   ");
    if (fall == 1)
        return QStringLiteral("Das Meridiankennzeichen der %1.Y-Koordinate fehlt!\n").arg(n) + etrs;
    return etrs;
}

// The lines of a file as TextdateiLesen reads them: a LF, a CR LF or a CR ends one, and text
// after the last end is one more. 0 when the file cannot be read (the reading reports that).
int Zeilenanzahl(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 n = 0;
    // Both flags live outside the block loop, so a CR LF divided between two blocks still counts
    // once. The flag offen tells whether bytes follow the last line end.
    bool nachCr = false, offen = false;
    while (true) {
        const QByteArray block = f.read(1 << 20);
        if (block.isEmpty())
            break;
        for (const char c : block) {
            if (c == '\n' && nachCr) {
                nachCr = false;
                continue;
            }
            nachCr = c == '\r';
            if (c == '\r' || c == '\n') {
                ++n;
                offen = false;
            } else {
                offen = true;
            }
        }
    }
    // Limited to the range of int, which the progress hook takes.
    return int(std::min<qint64>(n + (offen ? 1 : 0), std::numeric_limits<int>::max()));
}

// Reads the point lines of a point file into table QGIS; stops at the first bad row
// (the rows before it stay). The progress hook gets the file's line count as its maximum
// and the number of point lines read so far.
PunktErgebnis PunktzeilenSchreiben(Datenbank& db, const QString& datei, bool punktdatei,
                                   const std::function<void(int maximum, int wert)>& fortschritt)
{
    PunktErgebnis e;
    // Counting means reading the whole file once more, so it is done just when somebody watches
    // the progress. Empty lines are counted here but not in n, so the progress may end below its
    // maximum.
    const int anzahl = fortschritt ? Zeilenanzahl(datei) : 0;
    if (fortschritt)
        fortschritt(anzahl, 0);
    Zwischendurch zwischendurch;
    Anweisung ein = db.Vorbereiten(QString::fromLatin1(kEinfügen));
    int n = 0;
    QString lesefehler;
    const QString heute = Heute();   // one date for the whole run
    try {
        const bool gelesen = TextdateiLesen(datei, [&](const QString& roh) {
            const QString z = Vorbereiten(roh);
            if (z.isEmpty())
                return true;
            ++n;
            // Set before the row is checked and inserted, so after a stop the count includes the
            // line that caused it.
            e.zeilen = n;
            if (fortschritt)
                fortschritt(anzahl, n);
            QString fehler;
            const Zeile r = punktdatei ? Punktzeile(z, heute) : Sqlzeile(z, heute, &fehler);
            // Thrown from within the callback, this leaves TextdateiLesen and ends in the handler
            // below, which adds the line number.
            if (!fehler.isEmpty())
                throw DBFehler(3075, fehler);
            if (punktdatei) {
                const int fall = ZonenPrüfung(r.werte[14]);
                // A wrong zone has its own title and message. Returning false ends the reading
                // without an error, so gelesen stays true and the message set here is not
                // overwritten.
                if (fall > 0) {
                    e.ok = false;
                    e.titel = QStringLiteral("Veltrano");
                    e.meldung = ZonenMeldung(fall, n);
                    return false;
                }
                if (fall < 0)
                    throw DBFehler(13, QStringLiteral("Typen unverträglich (Rechtswert '%1')").arg(SatzText(r.werte[14])));
            }
            Binden(ein, r);
            ein.Ausführen();
            // The statement is reset before the yield and before the next row binds its values to
            // it.
            ein.Zurücksetzen();
            zwischendurch();
            return true;
        }, &lesefehler);
        if (!gelesen)
            throw DBFehler(53, lesefehler);
    } catch (const DBFehler& f) {
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("Fehler: %1, siehe eventuell Zeile Punktdatei: %2, Abbruch!   ")
                        .arg(f.beschreibung).arg(n);
    }
    return e;
}

// A point with rows of 2020-01-01 and 2010-01-01 gets 2 for the first and 1 for the second, so
// number 1 is the oldest measurement. The dates have to be in ISO form for this.
void SqlZeilenNummerieren(Datenbank& db)
{
    // Rows of one point 1, 2, 3 ... in the order of jahr (equal dates in storage order).
    db.Ausführen(QStringLiteral(
        "UPDATE \"QGIS\" SET lfdNr_rev_pnr = n.nr FROM (SELECT rowid AS id, row_number() OVER"
        " (PARTITION BY rev_pnr ORDER BY jahr, rowid) AS nr FROM \"QGIS\") AS n WHERE \"QGIS\".rowid = n.id"));
}

// Looks up the column without regard to ASCII case. A missing table has no columns and also gives
// false, which QGIS_anhängen uses as its test for the table. The names are bound as values and
// need no quoting.
bool HatFeld(Datenbank& db, const QString& tabelle, const QString& feld)
{
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"));
    a.Binden(1, tabelle).Binden(2, feld);
    return a.Schritt();
}

// Runs a query and holds the whole result in memory as text. The values are bound in order, the
// first to parameter 1.
PunktListe Abfrage(Datenbank& db, const QString& sql, const std::vector<Wert>& werte)
{
    PunktListe l;
    Anweisung a = db.Vorbereiten(sql);
    for (size_t i = 0; i < werte.size(); ++i)
        a.Binden(static_cast<int>(i + 1), werte[i]);
    bool erste = true;
    while (a.Schritt()) {
        if (erste) {
            for (int i = 0; i < a.Spalten(); ++i)
                l.felder << a.SpaltenName(i);
            erste = false;
        }
        QStringList z;
        for (int i = 0; i < a.Spalten(); ++i)
            z << a.Text(i);
        l.zeilen.push_back(z);
    }
    // A result without rows still gets its column names, so that an empty table can be shown with
    // its headings.
    if (erste)
        for (int i = 0; i < a.Spalten(); ++i)
            l.felder << a.SpaltenName(i);
    return l;
}

// A working copy is a temporary file of this program, rebuilt from its input when lost:
// its changes need no waiting for the disk. A database the user chose keeps full syncing.
Datenbank PunktdatenbankÖffnen(const QString& pfad)
{
    Datenbank db = Datenbank::Öffnen(pfad);
    // The prefix must agree with the one NeueArbeitskopie builds, since the name is what marks a
    // file as a working copy. The setting holds for this connection, not for the file.
    if (QFileInfo(pfad).fileName().startsWith(QLatin1String("_tmp_DAODB_QGIS_")))
        db.Ausführen(QStringLiteral("PRAGMA synchronous = OFF"));
    return db;
}

// A command that yields while its one transaction is open keeps its changed pages in memory:
// spilling them would lock the file, and the map's drawing, reading the same table during
// the yield, would fail instead of seeing the last committed state.
void OhneAuslagerung(Datenbank& db)
{
    // Also a setting of the connection, so each command has to call it on its own database, and
    // before its transaction changes anything.
    db.Ausführen(QStringLiteral("PRAGMA cache_spill = OFF"));
}

// Puts the error number before its description; callers that need more put their own words in
// front.
PunktErgebnis Fehler(const QString& titel, const DBFehler& f)
{
    PunktErgebnis e;
    e.ok = false;
    e.titel = titel;
    e.meldung = QStringLiteral("%1, %2").arg(f.nummer).arg(f.beschreibung);
    return e;
}

}  // namespace

// Builds a new working copy from the file and makes it the current database. Unlike QGIS_anhängen
// it keeps the rows read before a bad line, so a result that is not ok may still have a filled
// table behind it.
PunktErgebnis QGIS_einlesen(PunktZustand& z, const QString& datei, bool punktdatei,
                            const QString& arbeitsverzeichnis)
{
    // Tested before the state is changed: with an unreadable file the database in use stays the
    // current one.
    if (!QFileInfo(datei).isFile() || !QFileInfo(datei).isReadable()) {
        PunktErgebnis e;
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("Fehler: Datei '%1' kann nicht gelesen werden, siehe eventuell Zeile Punktdatei: , Abbruch!   ").arg(PfadText(datei));
        return e;
    }
    z.QGISDatenbankDatei = NeueArbeitskopie(z, arbeitsverzeichnis);
    try {
        // The reserved empty file makes way for the new database; its name is this
        // process's, so no one else takes it in between.
        QFile::remove(z.QGISDatenbankDatei);
        Datenbank db = Datenbank::Erstellen(z.QGISDatenbankDatei);
        // A working copy: no syncing needed. The page cache is kept at a fixed size so that
        // the memory of an import does not grow with the file.
        db.Ausführen(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; "
                                    "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -16384"));
        // Runs before the transaction starts, so the table and its indexes exist even if the
        // import is rolled back.
        PunkttabelleAnlegen(db);
        Transaktion t(db);
        PunktErgebnis e = PunktzeilenSchreiben(db, datei, punktdatei, z.Fortschritt);
        // Complete or stopped, the bar is emptied.
        if (z.Fortschritt)
            z.Fortschritt(100, 0);
        // Needs the complete set of rows of a point, so it waits for the end of the file. After a
        // stop the SQL rows keep an empty number.
        if (e.ok && !punktdatei)
            SqlZeilenNummerieren(db);
        // The rows before a stop stay stored.
        t.Bestätigen();
        return e;
    } catch (const DBFehler& f) {
        if (z.Fortschritt)
            z.Fortschritt(100, 0);
        PunktErgebnis e;
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("Fehler: %1, siehe eventuell Zeile Punktdatei: , Abbruch!   ").arg(f.beschreibung);
        return e;
    }
}

// Adds a point file to an existing database, as a whole or not at all. The state supplies the
// progress hook here; the current database is not changed.
PunktErgebnis QGIS_anhängen(PunktZustand& z, const QString& datei, const QString& datenbank)
{
    if (!QFileInfo(datei).isFile() || !QFileInfo(datei).isReadable()) {
        PunktErgebnis e;
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("53, Datei '%1' kann nicht gelesen werden").arg(PfadText(datei));
        return e;
    }
    try {
        Datenbank db = PunktdatenbankÖffnen(datenbank);
        if (!HatFeld(db, QStringLiteral("QGIS"), QStringLiteral("rev_pnr")))
            throw DBFehler(3078, QStringLiteral("Die Tabelle 'QGIS' wurde nicht gefunden."));
        Transaktion t(db);
        PunktErgebnis e = PunktzeilenSchreiben(db, datei, true, z.Fortschritt);
        if (!e.ok)
            return e;   // nothing of this file is kept: the transaction rolls back
        t.Bestätigen();
        if (z.Fortschritt)
            z.Fortschritt(100, 0);
        e.titel = QStringLiteral("Datenbank");
        e.meldung = QStringLiteral("Es wurden %1 Datensätze angehängt!   ").arg(e.zeilen);
        return e;
    } catch (const DBFehler& f) {
        return Fehler(QStringLiteral("Katavo"), f);
    }
}

// Lists the tables by name without SQLite's own and without those starting with MSYS, the system
// tables of Access. An error gives what was found so far, so an empty list can also mean an
// unreadable database.
QStringList PunktTabellen(const QString& datenbank)
{
    QStringList t;
    try {
        Datenbank db = Datenbank::Öffnen(datenbank, true);
        Anweisung a = db.Vorbereiten(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
        while (a.Schritt())
            if (!a.Text(0).toUpper().startsWith(QLatin1String("MSYS")))
                t << a.Text(0);
    } catch (const DBFehler&) {
    }
    return t;
}

// Lists a table, with or without point columns. This can write to the database, because a point
// table without the column link receives it.
PunktErgebnis QGIS_öffnen(const QString& datenbank, const QString& tabelle, bool nurEinmal,
                          PunktListe* liste)
{
    *liste = PunktListe();
    try {
        Datenbank db = PunktdatenbankÖffnen(datenbank);
        const bool punkttabelle = HatFeld(db, tabelle, QStringLiteral("rev_pnr"));
        // A table without rev_pnr may still be listed, so the error is raised only when
        // sqlite_master does not know the name either.
        if (!punkttabelle && !HatFeld(db, tabelle, QStringLiteral("rowid")) &&
            db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"),
                          {Wert(tabelle)}).Ganzzahl() == 0)
            throw DBFehler(3078, QStringLiteral("Die Tabelle '%1' wurde nicht gefunden.").arg(SatzText(tabelle)));
        if (punkttabelle && !HatFeld(db, tabelle, QStringLiteral("link")))
            db.Ausführen(QStringLiteral("ALTER TABLE %1 ADD COLUMN link BOOLEAN").arg(Bezeichner(tabelle)));
        // Limited to number 1, the list shows one measurement per point after an SQL import. Other
        // tables have no such column, so nurEinmal has no effect on them.
        QString sql = punkttabelle && nurEinmal
                          ? QStringLiteral("SELECT DISTINCT * FROM %1 WHERE lfdNr_rev_pnr = 1")
                          : QStringLiteral("SELECT * FROM %1");
        // A table name cannot be bound as a parameter, so it is quoted by Bezeichner and put into
        // the text.
        sql = sql.arg(Bezeichner(tabelle));
        if (punkttabelle && HatFeld(db, tabelle, QStringLiteral("NrDummy")) && HatFeld(db, tabelle, QStringLiteral("jahr")))
            sql += QStringLiteral(" ORDER BY rev_pnr, NrDummy, jahr");
        // An empty table is listed empty, without a message.
        *liste = Abfrage(db, sql, {});
        return PunktErgebnis();
    } catch (const DBFehler& f) {
        PunktErgebnis e = Fehler(QStringLiteral("QGIS öffnen"), f);
        e.meldung = QStringLiteral("Fehler QGIS_öffnen: ") + e.meldung;
        return e;
    }
}

// Finds point numbers that begin with the prefix: "12" finds "12" and "123", not "112". The upper
// bound appends the highest Unicode code point. An empty prefix lists every row that has a number.
// An error looks the same as no match.
PunktListe PunktSuchen(const QString& datenbank, const QString& prefix)
{
    try {
        Datenbank db = Datenbank::Öffnen(datenbank, true);
        // A literal prefix: substr compares the characters as they are, no pattern signs;
        // the range before it lets the index on rev_pnr find the rows.
        return Abfrage(db, QStringLiteral("SELECT * FROM \"QGIS\" WHERE rev_pnr >= ?1 AND rev_pnr < ?1 || char(1114111)"
                                          " AND substr(rev_pnr, 1, length(?1)) = ?1"
                                          " ORDER BY NrDummy, jahr"),
                       {Wert(prefix)});
    } catch (const DBFehler&) {
        return PunktListe();
    }
}

// Lists the measurements of a point, newest first, and on the way stores each one's height
// difference to the newest. It therefore writes to the database, and reads the list a second time
// to return the new differences.
PunktListe HöhenHistorie(const QString& datenbank, const QString& nummer)
{
    const QString hist = QStringLiteral(
        "SELECT rev_pnr, jahr, dhhn92, diff_Hoehe, rw, hw FROM \"QGIS\" WHERE rev_pnr = ? ORDER BY jahr DESC");
    try {
        Datenbank db = PunktdatenbankÖffnen(datenbank);
        PunktListe l = Abfrage(db, hist, {Wert(nummer)});
        if (l.zeilen.empty())
            return l;
        double neu = 0;
        // Column 2 of the list is dhhn92, and the first row is the newest. Without a usable height
        // there, no difference can be formed and the stored ones are returned as they are.
        if (!ZahlLesen(l.zeilen.front()[2], &neu) || neu == 0)
            return l;
        Transaktion t(db);
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT rowid, dhhn92 FROM \"QGIS\" WHERE rev_pnr = ?"));
        a.Binden(1, nummer);
        Anweisung u = db.Vorbereiten(QStringLiteral("UPDATE \"QGIS\" SET diff_Hoehe = ? WHERE rowid = ?"));
        // The updates run while this selection is still open. They change neither rev_pnr nor
        // rowid, so the rows it goes through stay the same.
        while (a.Schritt()) {
            double h = 0;
            // A measurement without a readable height keeps its stored difference.
            if (!ZahlLesen(a.Text(1), &h))
                continue;
            // With a newest height of 50.100, an older one of 50.125 gets 0.0250 and the newest
            // itself 0.0000. Columns are read from 0, parameters are bound from 1.
            u.Binden(1, ZahlFormat(h - neu, QStringLiteral("0.0000"))).Binden(2, a.Ganzzahl(0));
            u.Ausführen();
            u.Zurücksetzen();
        }
        t.Bestätigen();
        return Abfrage(db, hist, {Wert(nummer)});
    } catch (const DBFehler&) {
        return PunktListe();
    }
}

// Deletes by point number, or with nurDieseZeilen by number and jahr, and returns the count of
// deleted rows. Everything is one transaction: an error undoes it all and returns 0, just as when
// nothing matched.
int PunkteLöschen(const QString& datenbank, const QString& tabelle,
                  const std::vector<std::pair<QString, QString>>& auswahl, bool nurDieseZeilen,
                  const std::function<void(int zeile, int anzahl)>& fortschritt)
{
    try {
        Datenbank db = PunktdatenbankÖffnen(datenbank);
        OhneAuslagerung(db);
        Transaktion t(db);
        Anweisung a = db.Vorbereiten(
            nurDieseZeilen ? QStringLiteral("DELETE FROM %1 WHERE rev_pnr = ? AND jahr = ?").arg(Bezeichner(tabelle))
                           : QStringLiteral("DELETE FROM %1 WHERE rev_pnr = ?").arg(Bezeichner(tabelle)));
        int n = 0;
        Zwischendurch zwischendurch;
        int k = 0;
        for (const auto& [nr, jahr] : auswahl) {
            if (fortschritt)
                fortschritt(k++, int(auswahl.size()));
            zwischendurch();
            a.Binden(1, nr);
            if (nurDieseZeilen)
                a.Binden(2, jahr);
            a.Ausführen();
            // Counts what this one deletion removed. If a number is selected twice without
            // nurDieseZeilen, the second pass finds nothing more and adds 0.
            n += db.Änderungen();
            a.Zurücksetzen();
        }
        t.Bestätigen();
        return n;
    } catch (const DBFehler&) {
        return 0;
    }
}

// Finds the PDF named after a point without regard to case and returns the name as the folder
// spells it, because a case-sensitive file system needs that spelling: "a12" may give "A12.PDF".
// Numbers with a slash or backslash are refused, since they would be paths and not file names.
QString PunktDokument(const QStringList& listing, const QString& nummer)
{
    if (nummer.isEmpty() || nummer.contains(QLatin1Char('/')) || nummer.contains(QLatin1Char('\\')))
        return QString();
    const QString gesucht = nummer + QStringLiteral(".pdf");
    for (const QString& n : listing)
        if (n.compare(gesucht, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

QString PunktDokumentPfad(const QString& ordner, const QString& nummer)
{
    const QString name = PunktDokument(VerzeichnisListe(ordner), nummer);
    if (name.isEmpty())
        return QString();
    return QDir(ordner).filePath(name);
}

// True means that a document was found and handed over for opening; it says nothing about whether
// a program showed it.
bool PunktDokumentÖffnen(const QString& ordner, const QString& nummer)
{
    const QString pfad = PunktDokumentPfad(ordner, nummer);
    if (pfad.isEmpty())
        return false;
    DateiExternÖffnen(pfad);
    return true;
}

// Sets link for each point according to whether its PDF lies in the description folder, or clears
// all links if QGISLinksLöschenModus is set. On success e.zeilen is the number of rows, not of
// points, without a document.
PunktErgebnis QGIS_LinksPrüfen(PunktZustand& z, const QString& datenbank, const QString& tabelle,
                              const std::function<void(int zeile, int anzahl)>& fortschritt)
{
    // Ends the clearing mode however the function is left, including the early return and errors,
    // so that it holds for one run.
    struct Zurück { bool& b; ~Zurück() { b = false; } } zurück{z.QGISLinksLöschenModus};
    PunktErgebnis e;
    try {
        Datenbank db = PunktdatenbankÖffnen(datenbank);
        if (!HatFeld(db, tabelle, QStringLiteral("rev_pnr"))) {
            e.ok = false;
            e.titel = QStringLiteral("QGIS Links prüfen");
            e.meldung = QStringLiteral("Diese Datenbank kann nicht geprüft werden!   ");
            return e;
        }
        // Has to precede the statements below, which all name the column link and could not be
        // prepared without it.
        if (!HatFeld(db, tabelle, QStringLiteral("link")))
            db.Ausführen(QStringLiteral("ALTER TABLE %1 ADD COLUMN link BOOLEAN").arg(Bezeichner(tabelle)));
        OhneAuslagerung(db);
        Transaktion t(db);
        const QString tab = Bezeichner(tabelle);
        if (z.QGISLinksLöschenModus) {
            db.Ausführen(QStringLiteral("UPDATE %1 SET link = 0").arg(tab));
            // Cleared, every point is one without a document.
            e.zeilen = static_cast<int>(db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tab), {}).Ganzzahl());
        } else {
            // One listing per run, looked up by its case-blind name.
            QSet<QString> namen;
            for (const QString& n : VerzeichnisListe(z.QGISBeschreibungPfad))
                if (!n.isEmpty())
                    namen.insert(n.toLower());
            // Points flagged by an earlier run are not looked up again and keep their flag.
            const int n = static_cast<int>(db.Einzelwert(
                QStringLiteral("SELECT COUNT(DISTINCT rev_pnr) FROM %1 WHERE IFNULL(link, 0) = 0").arg(tab), {}).Ganzzahl());
            Anweisung a = db.Vorbereiten(QStringLiteral("SELECT DISTINCT rev_pnr FROM %1 WHERE IFNULL(link, 0) = 0").arg(tab));
            Anweisung u = db.Vorbereiten(QStringLiteral("UPDATE %1 SET link = ? WHERE rev_pnr = ?").arg(tab));
            int r = 0;
            Zwischendurch zwischendurch;
            while (a.Schritt()) {
                // Reports every fifth point: at 5, 10, 15 and so on, measured against the number
                // of distinct points.
                if (++r % 5 == 0 && fortschritt)
                    fortschritt(r, n);
                zwischendurch();
                const QString nr = a.Text(0);
                // The same rule as in PunktDokument; if the two differed, a point could be flagged
                // although its document cannot be opened.
                const bool gültig = !nr.isEmpty() && !nr.contains(QLatin1Char('/')) && !nr.contains(QLatin1Char('\\'));
                const bool da = gültig && namen.contains((nr + QStringLiteral(".pdf")).toLower());
                // One look-up sets the flag for all rows of the point, which is why the selection
                // is DISTINCT.
                u.Binden(1, Wert(da)).Binden(2, nr);
                u.Ausführen();
                u.Zurücksetzen();
            }
            // The rows still without a document.
            e.zeilen = static_cast<int>(db.Einzelwert(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(link, 0) = 0").arg(tab), {}).Ganzzahl());
        }
        t.Bestätigen();
    } catch (const DBFehler& f) {
        PunktErgebnis fe = Fehler(QStringLiteral("QGIS Links prüfen"), f);
        fe.meldung = QStringLiteral("Fehler QGIS_LinksPrüfen: ") + fe.meldung + QStringLiteral("   ");
        return fe;
    }
    return e;
}

// Makes the path end in the wanted one of the two subfolders. With zorvak set, both /d and
// /d/Yldren become /d/Zorvak, and /d/Zorvak stays. The replacement acts on every occurrence in the
// path, not just on the last folder.
QString UnterordnerRegel(const QString& ordner, bool zorvak)
{
    const QString s = zorvak ? QStringLiteral("/Zorvak") : QStringLiteral("/Yldren");
    const QString t = zorvak ? QStringLiteral("/Yldren") : QStringLiteral("/Zorvak");
    QString r = ordner;
    r.replace(t, s, Qt::CaseSensitive);
    if (!r.endsWith(s, Qt::CaseSensitive))
        r += s;
    return r;
}

// Writes a copy of the database to the target. If umbenennen is given, it takes the place of the
// final replacement step and has to return whether it succeeded.
PunktErgebnis DatenbankKopieren(const QString& datenbank, const QString& ziel,
                                const std::function<bool(const QString& von, const QString& nach)>& umbenennen)
{
    // Declared outside the try block so that the handler can delete the work file. It is still
    // empty if the failure came before the file was created.
    QString arbeit;
    try {
        if (QFileInfo(ziel).absoluteFilePath() == QFileInfo(datenbank).absoluteFilePath())
            throw DBFehler(3204, QStringLiteral("Ziel und Quelle sind dieselbe Datei."));
        if (!QFileInfo(datenbank).isFile())
            throw DBFehler(3024, QStringLiteral("Die Datei '%1' wurde nicht gefunden.").arg(PfadText(datenbank)));
        // The copy is made in a work file of this user's own (created exclusively, never through
        // a link) and replaces the target in one step: until then the old file stays whole.
        QString grund;
        arbeit = ArbeitsDateiAnlegen(QStringLiteral(".sqlite"), &grund);
        if (arbeit.isEmpty())
            throw DBFehler(3051, grund);
        {
            // The inner block closes the database before the work file gets its rights and is
            // moved.
            Datenbank db = Datenbank::Öffnen(datenbank, true);
            // VACUUM INTO writes a consistent, compacted copy and accepts an existing target only
            // if it is empty, as the new work file is.
            Anweisung a = db.Vorbereiten(QStringLiteral("VACUUM INTO ?1"));
            a.Binden(1, arbeit);
            a.Ausführen();
        }
        // The rights of the file it replaces, or those of any new file of the user.
        const QFileInfo zi(ziel);
        if (zi.exists()) {
            QFile::setPermissions(arbeit, zi.permissions());
        } else {
            // The mask can only be read by setting it, so it is put back at once. With a mask of
            // 022 the file gets 0666 & ~022, that is 0644.
            const mode_t maske = ::umask(0);
            ::umask(maske);
            ::chmod(QFile::encodeName(arbeit).constData(), 0666 & ~maske);
        }
        const bool ersetzt = umbenennen ? umbenennen(arbeit, ziel) : DateiEinsetzen(arbeit, ziel, &grund);
        if (!ersetzt)
            throw DBFehler(3051, QStringLiteral("Die Datei '%1' kann nicht geschrieben werden.").arg(PfadText(ziel)));
        return PunktErgebnis();
    } catch (const DBFehler& f) {
        if (!arbeit.isEmpty())
            QFile::remove(arbeit);
        PunktErgebnis e = Fehler(QStringLiteral("Speichern"), f);
        e.meldung = QStringLiteral("Die Datenbank wurde nicht gespeichert: ") + e.meldung;
        return e;
    }
}

PunktErgebnis ExcelExport(const QString& datenbank, const QString& tabelle, const QString& ziel)
{
    PunktErgebnis e;
    if (!DAO_ExportExcel(datenbank, tabelle, ziel, QStringLiteral("WorkSheet1"), QString(), QString(), true)) {
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("Fehler beim Export der Tabelle nach Excel");
    }
    return e;
}

// Positions in PunktFelder counted from 1: rev_pnr, vat, y_utm, x_utm, dhhn92. This is the column
// order that Punktzeile reads.
const std::vector<int>& PunktdateiSpalten()
{
    static const std::vector<int> s = {1, 15, 17, 18, 9};
    return s;
}

// Writes the rows with blanks between the fields and CR LF at the end, in the ANSI code page.
// Without rows the result is an empty file, not an error.
PunktErgebnis PunktdateiSchreiben(const QString& ziel, const std::vector<QStringList>& zeilen,
                                  const std::function<void(int zeile, int anzahl)>& fortschritt)
{
    AtomarDatei f(ziel);
    bool gut = f.open(QIODevice::WriteOnly);
    const int anzahl = int(zeilen.size());
    for (int i = 0; gut && i < anzahl; ++i) {
        QByteArray z;
        NachAnsiAnhängen(zeilen[size_t(i)].join(QLatin1Char(' ')), z);
        z += "\r\n";
        // A write that takes fewer bytes than given counts as failed and ends the loop.
        gut = f.write(z) == z.size();
        if (fortschritt)
            fortschritt(i + 1, anzahl);
    }
    // The file is committed only after every line was written; after a failure the commit is not
    // even tried.
    if (!gut || !f.commit()) {
        PunktErgebnis e;
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("3051, Die Datei '%1' kann nicht geschrieben werden.").arg(PfadText(ziel));
        return e;
    }
    return PunktErgebnis();
}

// Selects the fields in the order Punktzeile expects, so the file can be read in again as a point
// file.
PunktErgebnis InExport(const QString& datenbank, const QString& tabelle, const QString& ziel)
{
    try {
        Datenbank db = Datenbank::Öffnen(datenbank, true);
        const PunktListe l = Abfrage(db, QStringLiteral("SELECT rev_pnr, vat, y_utm, x_utm, dhhn92 FROM %1 ORDER BY NrDummy, jahr")
                                             .arg(Bezeichner(tabelle)), {});
        return PunktdateiSchreiben(ziel, l.zeilen);
    } catch (const DBFehler& f) {
        return Fehler(QStringLiteral("Katavo"), f);
    }
}

// Fills y_utm from column 3 and x_utm from column 4 into all rows with the point number in column
// 1. A database or read error undoes everything. Lines without usable numbers do not: the rest is
// stored, and the result is still not ok so that the message is shown.
PunktErgebnis Etrs89Füllen(const QString& datenbank, const QString& datei,
                           const std::function<void(int zeile, int anzahl)>& fortschritt)
{
    PunktErgebnis e;
    qint64 anzahl = 0;
    try {
        anzahl = DateiZeilenZählen(datei);
    } catch (...) {
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("Datei '%1' kann nicht gelesen werden.").arg(PfadText(datei));
        return e;
    }
    QList<int> übersprungen;
    try {
        Datenbank db = PunktdatenbankÖffnen(datenbank);
        OhneAuslagerung(db);
        Transaktion t(db);
        Anweisung rechts = db.Vorbereiten(QStringLiteral("UPDATE \"QGIS\" SET y_utm = ? WHERE rev_pnr = ?"));
        Anweisung hoch = db.Vorbereiten(QStringLiteral("UPDATE \"QGIS\" SET x_utm = ? WHERE rev_pnr = ?"));
        Zwischendurch zwischendurch;
        // Compares with the line directly before, so a repeated point is recognised only if its
        // lines are adjacent; an empty line between them resets the comparison.
        QString vorher;
        int n = 0;
        QString fehler;
        const bool gelesen = TextdateiLesen(datei, [&](const QString& roh) {
            // Empty lines count here too, so the numbers in the message are real line numbers of
            // the file, other than in PunktzeilenSchreiben.
            ++n;
            const QString z = Vorbereiten(roh);
            const QString nummer = Spalte(z, 1);
            // The same point on the next line again: its first line stands.
            if (nummer == vorher)
                return true;
            // The maximum is raised to n if more lines are read than were counted before.
            if (fortschritt)
                fortschritt(n, int(std::max<qint64>(anzahl, n)));
            zwischendurch();
            bool beide = true;
            for (auto [feld, a] : {std::pair{3, &rechts}, std::pair{4, &hoch}}) {
                const QString wert = Spalte(z, feld);
                double d = 0;
                if (!ZahlLesen(wert, &d)) {
                    beide = false;   // empty, or with a comma: this field changes nothing
                    continue;
                }
                // Stores the text as it stands in the file; the parsed number serves as a check.
                a->Binden(1, wert).Binden(2, nummer);
                a->Ausführen();
                a->Zurücksetzen();
            }
            if (!beide && !z.isEmpty())
                übersprungen << n;
            vorher = nummer;
            return true;
        }, &fehler);
        if (!gelesen)
            throw DBFehler(53, fehler);
        t.Bestätigen();
    } catch (const DBFehler& f) {
        return Fehler(QStringLiteral("Katavo"), f);
    }
    if (!übersprungen.isEmpty()) {
        QStringList nummern;
        // Names at most 20 lines so that the message stays readable; with 23 skipped lines, 20
        // numbers and "..." follow.
        for (int i = 0; i < std::min<qsizetype>(übersprungen.size(), 20); ++i)
            nummern << QString::number(übersprungen[i]);
        if (übersprungen.size() > 20)
            nummern << QStringLiteral("...");
        e.ok = false;
        // Here the count is of the skipped lines, not of those taken over.
        e.zeilen = int(übersprungen.size());
        e.titel = QStringLiteral("Katavo");
        e.meldung = QStringLiteral("ETRS89-Koordinaten: %1 Zeile(n) ohne Rechts- oder Hochwert als Zahl wurden "
                                   "nicht oder nur teilweise übernommen (Zeile %2)!   ")
                        .arg(übersprungen.size())
                        .arg(nummern.join(QStringLiteral(", ")));
    }
    return e;
}

// Finds the centre and the map scale at which all points fit the picture. The picture size is
// given in points of 1/72 inch. Without a single usable point the result stays invalid.
Einpassung EinpassungBerechnen(const std::vector<std::pair<double, double>>& punkte,
                               double bildBreitePunkte, double bildHöhePunkte)
{
    Einpassung r;
    double minR = 0, maxR = 0, minH = 0, maxH = 0;
    for (const auto& [re, ho] : punkte) {
        // Written as a negation so that NaN, for which each comparison is false, is left out too.
        if (!(re > 0 && ho > 0))
            continue;   // records without coordinates do not stop the fit
        if (!r.gültig) {
            minR = maxR = re;
            minH = maxH = ho;
            r.gültig = true;
        } else {
            minR = std::min(minR, re); maxR = std::max(maxR, re);
            minH = std::min(minH, ho); maxH = std::max(maxH, ho);
        }
    }
    if (!r.gültig)
        return r;
    r.rechts = std::round(minR + (maxR - minR) / 2);
    r.hoch = std::round(minH + (maxH - minH) / 2);
    // 72 points are one inch, 2.54 cm; dividing by 7200 instead of 72 gives metres, so 720 points
    // are 0.254.
    auto meter = [](double v) { return v * 2.54 / 7200; };
    // The direction that needs the larger scale number decides. For 1000 by 500 on 720 by 720
    // points this is 1000 / 0.254, about 3937; with half added below it becomes 5906. A direction
    // without picture size counts as 0.
    double m = std::max(bildBreitePunkte > 0 ? (maxR - minR) / meter(bildBreitePunkte) : 0,
                        bildHöhePunkte > 0 ? (maxH - minH) / meter(bildHöhePunkte) : 0);
    m += m * 0.5;
    // A single point has no extent and would give 0, so the scale number never falls below 1000.
    if (!(m >= 1000))   // NaN as well, from infinite coordinates of a broken file
        m = 1000;
    r.maßstab = GanzzahlAbgeschnitten(RundenKaufmännisch(m, 0));
    return r;
}

// Reads all coordinates into memory and leaves the calculation to EinpassungBerechnen, which also
// drops rows without coordinates. A database error gives an unset result.
Einpassung PunktwolkeEinpassen(const QString& datenbank, double bildBreitePunkte, double bildHöhePunkte,
                                const std::function<void(int anzahl, int wert)>& fortschritt)
{
    std::vector<std::pair<double, double>> p;
    try {
        Datenbank db = Datenbank::Öffnen(datenbank, true);
        int anzahl = 0;
        if (fortschritt) {
            Anweisung n = db.Vorbereiten(QStringLiteral("SELECT count(*) FROM \"QGIS\""));
            if (n.Schritt())
                anzahl = GanzzahlAbgeschnittenInt(Val(n.Text(0)));
            fortschritt(anzahl, 0);
        }
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT y_utm, x_utm FROM \"QGIS\""));
        Zwischendurch zwischendurch;
        int gelesen = 0;
        while (a.Schritt()) {
            p.emplace_back(Val(a.Text(0)), Val(a.Text(1)));
            // Reported at every 10000th row, so a smaller table shows just the initial 0.
            if (++gelesen % 10000 == 0 && fortschritt)
                fortschritt(anzahl, gelesen);
            zwischendurch();
        }
    } catch (const DBFehler&) {
        return Einpassung();
    }
    return EinpassungBerechnen(p, bildBreitePunkte, bildHöhePunkte);
}

// Centres on the given position with a fixed scale; the coordinates are not examined, and the
// result counts as valid in every case.
Einpassung LinienEinpassen(double rechts, double hoch)
{
    Einpassung r;
    r.gültig = true;
    r.rechts = std::round(rechts);
    r.hoch = std::round(hoch);
    r.maßstab = 25000;
    return r;
}

// Keeps .sqlite and .mdb in any case of letters and otherwise replaces the extension or appends
// one.
QString PunktdatenbankName(const QString& gewählt)
{
    const QString klein = gewählt.toLower();
    if (klein.endsWith(QLatin1String(".sqlite")) || klein.endsWith(QLatin1String(".mdb")))
        return gewählt;
    // The later of the last slash and the last dot decides, so that a dot in a folder name is no
    // extension: a/b.txt becomes a/b.sqlite, but a.b/c becomes a.b/c.sqlite.
    const qsizetype schnitt = std::max(gewählt.lastIndexOf(QLatin1Char('/')), gewählt.lastIndexOf(QLatin1Char('.')));
    if (schnitt >= 0 && gewählt.at(schnitt) == QLatin1Char('.'))
        return gewählt.left(schnitt) + QStringLiteral(".sqlite");
    return gewählt + QStringLiteral(".sqlite");
}

// Makes a chosen database the current one and returns the table to list. An old-format file is
// converted into a working copy, whereas an SQLite file is used in place and so is itself changed
// by the steps below.
PunktErgebnis PunktdatenbankLaden(PunktZustand& z, const QString& datei, const QString& arbeitsverzeichnis,
                                  QString* tabelle)
{
    try {
        if (!QFileInfo(datei).isFile())
            throw DBFehler(3024, QStringLiteral("Die Datei '%1' wurde nicht gefunden.").arg(PfadText(datei)));
        QString pfad = datei;
        if (IstAltDatenbank(datei)) {
            pfad = NeueArbeitskopie(z, arbeitsverzeichnis);
            MdbNachSqlite(datei, pfad);
        } else {
            // A failed compaction has shown its message, and a database behind a link or of
            // another user is not compacted at all: either way it is used as it is.
            DAO_Komprimieren(pfad);
        }
        const QStringList tabellen = PunktTabellen(pfad);
        if (tabellen.isEmpty())
            throw DBFehler(3078, QStringLiteral("Die Datenbank '%1' enthält keine Tabelle.").arg(PfadText(datei)));
        // PunktTabellen sorts by name, so with several tables the alphabetically first is taken.
        const QString t = tabellen.first();
        {
            Datenbank db = Datenbank::Öffnen(pfad);
            const QString tab = Bezeichner(t);
            // Each step may fail on a table of another layout (an indexed NrDummy, no
            // rev_pnr): the table is listed all the same.
            auto versuchen = [&](const QString& sql) {
                try {
                    db.Ausführen(sql);
                } catch (const DBFehler&) {
                }
            };
            // The column is dropped and created again so that its type and content do not depend
            // on what the file contained. If dropping fails it remains, the second test skips the
            // creation, and the values are still refreshed.
            if (HatFeld(db, t, QStringLiteral("NrDummy")))
                versuchen(QStringLiteral("ALTER TABLE %1 DROP COLUMN NrDummy").arg(tab));
            if (!HatFeld(db, t, QStringLiteral("NrDummy")))
                versuchen(QStringLiteral("ALTER TABLE %1 ADD COLUMN NrDummy TEXT").arg(tab));
            // Must give the same padding as NrDummy. The ! makes SQLite count the width in
            // characters instead of bytes, which matters for numbers with umlauts.
            versuchen(QStringLiteral("UPDATE %1 SET NrDummy = CASE WHEN rev_pnr IS NULL THEN NULL "
                                     "ELSE printf('%!20s', rev_pnr) END").arg(tab));
        }
        // Set last, so that a failure in any step before leaves the previous database current.
        z.QGISDatenbankDatei = pfad;
        z.QGISDatei = datei;
        if (tabelle)
            *tabelle = t;
        return PunktErgebnis();
    } catch (const DBFehler& f) {
        PunktErgebnis e = Fehler(QStringLiteral("QGIS öffnen"), f);
        e.meldung = QStringLiteral("Fehler QGIS_öffnen: ") + e.meldung + QStringLiteral("   ");
        return e;
    }
}
