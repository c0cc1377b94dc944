/*
 * Runs a gazetteer request for each well-formed line of a parcel list and appends one row per line
 * to a CSV file beside the list. A line is split, requested, its result documents are loaded into
 * a working database, and the evaluation leaves its findings in the search window's state, from
 * which the row is built. Arbeitstabelle keeps lines apart in that database: Leeren has to run
 * before a line's documents are loaded and Geladen after the last of them. An exception inside the
 * loop ends the run with a message, and the rows appended so far stay in the file.
 */
#include "services/gazetteer_batch.h"
#include "common/zitat.h"

#include "services/gazetteer_anfrage.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "geometry/ringe.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

namespace {

const QString WarteText = QStringLiteral("Bitte haben Sie einen Augenblick Geduld...");

// A part formatted with a digit pattern when it is numeric; otherwise as it stands.
QString Muster(const QString& teil, const QString& muster)
{
    // "31" with the pattern "00000" becomes "00031"; an empty part stays empty instead of turning
    // into zeros.
    double w = 0;
    if (teil.isEmpty() || !ZahlLesen(teil, &w))
        return teil;
    return ZahlFormat(w, muster);
}

void Entfernen(const QString& pfad)
{
    // A file that does not exist is no error. One that cannot be removed throws, which stops the
    // run before old data can mix with new.
    if (QFileInfo(pfad).isFile() && !QFile::remove(pfad))
        throw std::runtime_error(("Die Datei " + PfadText(pfad) + " kann nicht gelöscht werden.").toStdString());
}

// Each parcel starts from a fresh working table. The run's first parcel removes the
// database file; later ones drop the table through one connection kept for the run, which
// spares creating a database file for every list line. The table goes with its columns:
// the evaluation renames columns, and a kept column would change how the next parcel's
// documents are read.
class Arbeitstabelle
{
public:
    explicit Arbeitstabelle(QString pfad) : pfad(std::move(pfad)) {}
    // Runs before the run's catch block is entered as well, so the connection is closed by the
    // time the error message appears.
    ~Arbeitstabelle()
    {
        if (db.IstOffen())
            db.Schließen();
    }
    void Leeren()
    {
        // Without a file there is nothing to empty, but a connection still open would belong to a
        // file that is gone. `erstes` keeps its value here, so a run that begins without a
        // database still deletes the file once at a later parcel before it goes over to dropping
        // the table.
        if (!QFileInfo(pfad).isFile()) {
            if (db.IstOffen())
                db.Schließen();
            return;
        }
        if (erstes || !db.IstOffen()) {
            erstes = false;
            // The connection goes first, because an open database file may refuse to be deleted.
            if (db.IstOffen())
                db.Schließen();
            Entfernen(pfad);
            return;
        }
        try {
            // The same table name is handed to XMLGazetteerAuswerten in the run. IF EXISTS covers
            // a parcel that left no table behind.
            db.Ausführen(QStringLiteral("DROP TABLE IF EXISTS \"XML\""));
        } catch (const DBFehler&) {
            // When the table cannot be dropped, deleting the whole file reaches the same empty
            // start; Geladen then opens a new connection.
            db.Schließen();
            Entfernen(pfad);
        }
    }
    // After a parcel's documents are loaded: the connection for the next parcel.
    void Geladen()
    {
        if (db.IstOffen() || !QFileInfo(pfad).isFile())
            return;
        // A failed opening may be ignored, since the connection only saves time: Leeren finds none
        // open and deletes the file instead.
        try {
            db = Datenbank::Öffnen(pfad);
            db.Arbeitsmodus();
        } catch (const DBFehler&) {
        }
    }

private:
    QString pfad;
    Datenbank db;
    bool erstes = true;
};

}  // namespace

FkzZeile FkzZeileZerlegen(const QString& zeile)
{
    FkzZeile z;
    // Collapsing blank runs first matters for the blank-separated form: in "4711   0512" the
    // second field would otherwise be the empty text between two blanks.
    z.bereinigt = MehrfachLeerzeichenEntfernen(zeile);
    const QString& l = z.bereinigt;
    // The separators are tried in a fixed order, ";" before TAB before blank, so an order number
    // may contain blanks when a ";" follows it: "12 a;0512" gives "12 a" and "0512". Fields after
    // the second are ignored, and `gültig` says only that a separator was found, not that the key
    // is well formed.
    if (l.contains(QLatin1Char(';'))) {
        z.gb = TextFeld(l, 1, QStringLiteral(";"));
        z.fkz = TextFeld(l, 2, QStringLiteral(";"));
        z.gültig = true;
    } else if (l.contains(QLatin1Char('\t'))) {
        const QStringList t = l.split(QLatin1Char('\t'));
        z.gb = t.value(0);
        z.fkz = t.value(1);
        z.gültig = true;
    } else if (l.contains(QLatin1Char(' '))) {
        z.gb = TextFeld(l, 1, QStringLiteral(" "));
        z.fkz = TextFeld(l, 2, QStringLiteral(" "));
        z.gültig = true;
    }
    return z;
}

QStringList FkzListeZeilen(const QByteArray& inhalt)
{
    QStringList zeilen;
    qsizetype start = 0;
    while (start < inhalt.size()) {
        qsizetype ende = inhalt.indexOf('\n', start);
        if (ende < 0)
            ende = inhalt.size();
        qsizetype bis = ende;
        // The test against `start` keeps the look back inside the current line, so an empty line
        // never reads the byte before it.
        if (bis > start && inhalt[bis - 1] == '\r')
            --bis;
        zeilen << VonAnsi(inhalt.constData() + start, bis - start);
        // For "a\r\nb\r\n" this reaches the end of the content after "b", so the closing line end
        // adds no empty line.
        start = ende + 1;
    }
    return zeilen;
}

QString FkzCsvZeile(const QStringList& felder)
{
    static const QRegularExpression besonders(QStringLiteral("[;\"\r\n]"));
    QStringList teile;
    // The field A;"B" becomes "A;""B""". The copy is needed because replace changes the string it
    // is called on.
    for (const QString& feld : felder)
        teile << (feld.contains(besonders) ? QLatin1Char('"') + QString(feld).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                                 QLatin1Char('"')
                                           : feld);
    return teile.join(QLatin1Char(';'));
}

QString GazetteerBatchDatei()
{
    return ProzessArbeitsname(tempArbeitsverzeichnis, QStringLiteral("tmp_dao_GazKoo"), QStringLiteral(".xml"));
}

void easyToUseGazetteerKoordAusFKZ(const QString& datei, OrtssucheZustand& z, const FkzUmgebung& u)
{
    z.listSucheNach.clear();
    z.listIndex = -1;
    QFile f(datei);
    if (!QFileInfo(datei).isFile() || !f.open(QIODevice::ReadOnly)) {
        Meldungen().Zeigen(QStringLiteral("Fehler: [Die Liste \"") + PfadText(datei) +
                               QStringLiteral("\" kann nicht gelesen werden] Es wurden keine Gazetteer-Anfragen "
                                              "gestartet!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    QStringList zeilen = FkzListeZeilen(f.readAll());
    f.close();
    // Counts malformed and empty lines too, so the number in the question can be higher than the
    // number of requests sent.
    const int n = static_cast<int>(zeilen.size());
    const QString basis = GazetteerBasisadresse();
    if (basis.isEmpty()) {
        Meldungen().Zeigen(GazetteerOhneAdresseText(), QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung,
                           Antwort::Ok);
        return;
    }
    const QString ausgabe = datei + QStringLiteral(".csv");
    if (Meldungen().Zeigen(QStringLiteral("Möchten Sie ") + QString::number(n) +
                               QStringLiteral(" Gazetteer-Anfragen starten?   "),
                           QStringLiteral("Katavo"), Knöpfe::OkAbbrechen, Symbol::Frage, Antwort::Ok) != Antwort::Ok)
        return;

    // Shared by the normal and the failing end of the run. The returns above do not need it, since
    // the wait frame is not shown before the question is answered. The hooks are tested because
    // calling an empty std::function throws.
    auto ende = [&] {
        if (u.text)
            u.text(WarteText);
        if (u.warten)
            u.warten(false);
        BildschirmMauszeiger(0);
    };
    try {
        // Only now, after OK, the old result goes: a cancelled run keeps it.
        Entfernen(ausgabe);
        if (u.warten)
            u.warten(true);
        BildschirmMauszeiger(11);
        DoEvents();

        const QString arbeitsdatei = GazetteerBatchDatei();
        const QString arbeitsdb = XMLDatenbankPfad(arbeitsdatei);
        Arbeitstabelle tabelle(arbeitsdb);
        // The batch asks for ten times the maximum set in the window: "20" becomes "200".
        const QString maximum = GazetteerMaxFeatures(z.txtMaxFeature, 10);
        bool kopf = false;
        for (int i = 0; i < n; ++i) {
            z.txtFindFeature.clear();
            z.sevGridSuche.clear();
            z.listSucheNach.clear();
            // Each line starts from empty fields, so no line inherits the names of the
            // previous one when its answer lacks a record.
            z.txtKreis.clear();
            z.txtGemeinde.clear();
            z.txtGem.clear();
            z.txtFlur.clear();
            z.txtBBox.clear();
            QString fehler;
            BildschirmMauszeiger(11);

            const FkzZeile zeile = FkzZeileZerlegen(zeilen[i]);
            zeilen[i] = zeile.bereinigt;
            QString gb = zeile.gb, fkz = zeile.fkz;
            if (!zeile.gültig) {
                Meldungen().Zeigen(QString::number(i + 1) +
                                       QStringLiteral(". Zeile Datenformat nicht korrekt! Format: \"Auftragsnummer FKZ\""),
                                   QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
                // This text ends up in the third field of the line's CSV row, so the format error
                // is on record after the message is closed.
                fehler = QStringLiteral(" - Eingabeformatfehler: ") + Zitat(zeile.bereinigt);
                gb.clear();
                fkz.clear();
            }
            z.txtFKZ = fkz;
            // With five lines the steps are 0, 25, 50, 75 and 100; a single line is set to 100
            // because n - 1 would be a division by zero.
            const int prozent = n > 1 ? GanzzahlGeradeInt(i * 100.0 / (n - 1)) : 100;
            if (u.text)
                u.text(QLatin1Char(' ') + QString::number(prozent) + QStringLiteral("% erledigt, FKZ: ") + SatzText(fkz));
            DoEvents();

            QString zeileAus;
            // A malformed line is not sent: its empty filter would ask for any parcel.
            const QString antwort =
                zeile.gültig ? GazetteerAnfrageSenden(GazetteerAnfrageAdresse(basis, fkz, QStringLiteral("kataster"),
                                                                              QStringLiteral("EPSG:325833"), maximum))
                             : QString();
            // Malformed lines, failed requests and answers without features all arrive here; only
            // a malformed line adds its reason in `fehler`.
            if (!GazetteerHatErgebnis(antwort)) {
                zeileAus = FkzCsvZeile({gb, fkz, QStringLiteral("ohne Ergebnis") + fehler});
            } else {
                const QStringList dokumente = GazetteerDokumentAdressen(antwort);
                z.gridDAOSpalten.clear();
                z.gridDAOZeilen.clear();
                Entfernen(arbeitsdatei);
                tabelle.Leeren();
                // The flag is global, so without this reset a hit from an earlier line would count
                // for this one.
                GazetteerFlurstückGefunden = false;
                for (const QString& d : dokumente) {
                    DoEvents();
                    // All documents pass through the same working file, so each has to be loaded
                    // into the database before the next one is fetched. A failed download does not
                    // stop the loop; the remaining documents are still read.
                    GazetteerDokumentLaden(d, arbeitsdatei, false);
                    OpenXMLDocumentAndFillStructure(arbeitsdatei, 0, true, false);
                }
                tabelle.Geladen();
                // Without any document there is nothing to evaluate: the row says so.
                if (!dokumente.isEmpty())
                    XMLGazetteerAuswerten(arbeitsdb, QStringLiteral("XML"), z);
                if (!dokumente.isEmpty() && GazetteerFlurstückGefunden) {
                    const KoordPunkt mitte = RingMittelpunkt(KoordStringZuRing(z.txtBBox, QStringLiteral(";"),
                                                                              QStringLiteral(" ")));
                    // A hit takes its key from `z` as it stands after the evaluation, while rows
                    // without a hit use the key from the list. In "123456789000310005" the
                    // characters from index 9 give "00031" and those from index 14 "0005", written
                    // as "00031/0005". Coordinates joined by ";" make FkzCsvZeile put the last
                    // field in quotes.
                    zeileAus = FkzCsvZeile({gb, z.txtFKZ.left(18), z.txtKreis, z.txtGemeinde, z.txtGem, z.txtFlur,
                                            Muster(z.txtFKZ.mid(9, 5), QStringLiteral("00000")) + QLatin1Char('/') +
                                                Muster(z.txtFKZ.mid(14, 4), QStringLiteral("0000")),
                                            ZahlText(mitte.Rechtswert) + QLatin1Char(' ') + ZahlText(mitte.Hochwert),
                                            z.txtBBox});
                } else {
                    zeileAus = FkzCsvZeile({gb, fkz.left(18), QStringLiteral("ohne Ergebnis")});
                }
            }
            // The header goes out together with the first row, so an empty list leaves no CSV
            // file.
            if (!kopf) {
                DateiAnhängen(ausgabe, FkzCsvKopf);
                kopf = true;
            }
            DateiAnhängen(ausgabe, zeileAus);
            OrtssucheErgebnisText = zeileAus;
        }
    } catch (const std::exception& e) {
        // The wait frame and the pointer are reset before the message, which would otherwise
        // appear while the window still shows waiting.
        ende();
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + QString::fromUtf8(e.what()) + QStringLiteral("]\n") +
                               QStringLiteral("! Bei weiteren Problemen kontaktieren Sie bitte den Programmautor!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    ende();
    Meldungen().Zeigen(QString::number(n) + QStringLiteral(" Gazetteer-Anfragen in Datei: \"") + PfadText(ausgabe) +
                           QStringLiteral("\" gespeichert!   "),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
}
