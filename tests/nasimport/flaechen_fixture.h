/*
 * Gives a test its own folder, SQLite database and program settings, so that the area computation
 * can run on a few hand-made shapes without the import before it. SetUp points process-wide
 * variables at the folder and creates an empty parcel table. A test then inserts parcels and class
 * areas, calls Rechnen once they are in place, and reads results back from the database, the
 * protocol file and the window's log text. Because those variables are shared by the whole
 * process, TearDown puts the saved ones back, and two such tests cannot run side by side in one
 * process.
 */
#pragma once
// Set-up of the area computation tests: a working database with a parcel table holding the
// result fields and class tables built by the test, the shipped catalogues, and the stage
// run headless on it.
#include "support/testhilfe.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include "database/dao.h"
#include "nasimport/areas/flaechen.h"
#include "nasimport/zusammenstellung.h"
#include "nasimport/zusammenstellung_intern.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

inline std::string S(const QString& s) { return s.toStdString(); }
// Joins the list with line feeds, so two lists compare as one text and a failure prints one entry
// a line.
inline std::string S(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

// A closed rectangle as coordinate text.
inline QString Rechteck(double e0, double n0, double e1, double n1)
{
    // Three decimals fixed, so 10 becomes "10.000" and large coordinates never turn into exponent
    // notation.
    auto z = [](double v) { return QString::number(v, 'f', 3); };
    // Rechteck(0, 0, 10, 5) runs 0 0, 10 0, 10 5, 0 5 and back to 0 0: five places, the first
    // repeated to close the ring, counter-clockwise as long as e0 < e1 and n0 < n1.
    return QStringLiteral("%1 %2 %3 %2 %3 %4 %1 %4 %1 %2").arg(z(e0), z(n0), z(e1), z(n1));
}

class Flaechen : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The folders must exist before the catalogue tables are copied into one and the database
        // is created in the other.
        QDir().mkpath(dir.path() + QStringLiteral("/programm/config"));
        QDir().mkpath(dir.path() + QStringLiteral("/arbeit"));
        ConfigTabellenKopieren(dir.path() + QStringLiteral("/programm/config"), {"ALKIS_Werteart.dat", "ALKIS_Nutzungsart.dat"});
        // The old value is saved before it is overwritten; TearDown depends on this order here and
        // for the working folder and EPSG below.
        altProgramm = ProgrammOrdner;
        ProgrammOrdner = dir.path() + QStringLiteral("/programm");
        altArbeit = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = dir.path() + QStringLiteral("/arbeit/");
        ProtokollDatei = dir.path() + QStringLiteral("/daten.xml.prn");
        // A fresh window state drops log text and options of an earlier test, so it has to come
        // before the two options are set.
        ZusammenstellungFenster() = ALKISZusammenstellungFenster();
        ZusammenstellungFenster().chkMitNaBerechnung = 1;
        ZusammenstellungFenster().chkSVGlöschen = 1;
        ALKISNaBerechnen = true;
        PrüffelderAnlegen = true;
        zusammenstellung::LaufMarken() = zusammenstellung::Marken();
        zusammenstellung::LaufMarken().stufe = QStringLiteral("1");   // as in the compilation's stage 2
        altEpsg = EPSG;
        EPSG.clear();
        NaSuchweise = NaSuche::Index;
        // The raw pointer lets a test look at the recorded messages while the installed service is
        // owned elsewhere; it must not be used once TearDown has put the old service back.
        dienst = new AufzeichnenderMeldungsDienst;
        altDienst = MeldungsDienstSetzen(std::unique_ptr<MeldungsDienst>(dienst));
        ALKISDatenbank = Datenbank::Erstellen(dir.path() + QStringLiteral("/arbeit/na.sqlite"));
        FlurstückstabelleAnlegen();
    }
    void TearDown() override
    {
        // Protocol lines a step run on its own left in the buffer (the run's end writes them)
        // go to this test's protocol, not into the next test's.
        zusammenstellung::ProtokollLeeren();
        // The database file lies in dir, which is destroyed after TearDown, so the connection is
        // closed while its folder still exists.
        ALKISDatenbank.Schließen();
        ProgrammOrdner = altProgramm;
        tempArbeitsverzeichnis = altArbeit;
        EPSG = altEpsg;
        // Sets the default again in case a test chose another search method.
        NaSuchweise = NaSuche::Index;
        MeldungsDienstSetzen(std::move(altDienst));
    }

    void FlurstückstabelleAnlegen()
    {
        // Holds the input columns that Flurstück fills and the result columns, which stay Null
        // until the computation writes them.
        QStringList spalten = {"id", "flurstueckskennzeichen", "amtlicheFlaeche", "gml:exterior", "gml:interior",
                               "gml:Arc", "AlkisFlaeche", "AlkisNA", "AlkisOriNA", "AlkisNaFlaeche",
                               "AlkisNaBeschreibung", "AlkisOriNaFlaeche", "BS_Bodenschaetzung", "BS_Flaeche",
                               "BS_bodenart", "BS_kulturart", "BS_zustandsstufeOderBodenstufe",
                               "BS_entstehungsartOderKlimastufeWasserverhaeltnisse",
                               "BS_sonstigeAngaben", "BS_bodenzahlOderGruenlandgrundzahl",
                               "BS_ackerzahlOderGruenlandzahl", "BS_Ertragsmesszahl", "BS_GesamtFlaeche",
                               "BS_GesamtErtragsmesszahl", "BS_AzMittel", "KL_bodenart", "KL_kulturart",
                               "KL_zustandsstufeOderBodenstufe", "KL_entstehungsartOderKlimastufeWasserverhaeltnisse",
                               "KL_funktion", "KL_vegetationsmerkmal", "INFO_BauRaumOderBodenordnungsrecht",
                               "AlkisNAFlaechenDifferenz", "AlkisBSFlaechenDifferenz", "AlkisAmtlichFlaechenDifferenz",
                               "BS_OriFlaeche"};
        Tabelle(QStringLiteral("AX_Flurstueck"), spalten);
    }
    void Tabelle(const QString& name, const QStringList& spalten)
    {
        // Columns are TEXT throughout, so SQLite stores a number written to them as text and Feld
        // gives back that text.
        QStringList s;
        for (const QString& c : spalten)
            s << Bezeichner(c) + QStringLiteral(" TEXT");
        ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE ") + Bezeichner(name) + QStringLiteral(" (") +
                                 s.join(QStringLiteral(", ")) + QStringLiteral(")"));
    }
    // A parcel: key of 20 characters, official area, rings.
    void Flurstück(const QString& fkz, const QString& aussen, const QString& innen = {}, double amtlich = 0,
                   const QString& bögen = {})
    {
        // The key also serves as id, so a test needs one name for a parcel; use a different key
        // for each, since Feld looks rows up by it.
        ALKISDatenbank.Ausführen(QStringLiteral("INSERT INTO \"AX_Flurstueck\" (id, flurstueckskennzeichen, "
                                                "amtlicheFlaeche, \"gml:exterior\", \"gml:interior\", \"gml:Arc\") "
                                                "VALUES (?, ?, ?, ?, ?, ?)"),
                                 {fkz, fkz, ZahlOderLeer(amtlich), aussen, innen, bögen});
    }
    // Zero stands for "no official area" and becomes Null, so a parcel with a stored 0 cannot be
    // made this way. Other values keep up to 15 significant digits: 1234.5 becomes "1234.5".
    static Wert ZahlOderLeer(double v) { return v == 0 ? Wert() : Wert(QString::number(v, 'g', 15)); }
    // An area of a class; attributes as name/value pairs (a value "<null>" stays Null).
    void Fläche(const QString& klasse, const QString& aussen, const QString& innen = {},
                const std::vector<std::pair<QString, QString>>& attribute = {}, const QString& bögen = {})
    {
        // The first call for a class creates its table with the attributes of that call. Later
        // calls may leave some out, which gives Null, but a new attribute name would have no
        // column and the INSERT could not work.
        if (!ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {klasse})
                 .Ganzzahl()) {
            QStringList spalten = {"id", "gml:exterior", "gml:interior", "gml:Arc"};
            for (const auto& [n, w] : attribute)
                spalten << n;
            Tabelle(klasse, spalten);
        }
        // Names and values grow in step, as the placeholders are bound by position. The id column
        // is not filled; rows are told apart by rowid.
        QStringList namen = {"\"gml:exterior\"", "\"gml:interior\"", "\"gml:Arc\""};
        std::vector<Wert> werte = {aussen, innen, bögen};
        for (const auto& [n, w] : attribute) {
            namen << Bezeichner(n);
            werte.push_back(w == QLatin1String("<null>") ? Wert() : Wert(w));
        }
        // One placeholder a value: with two attributes there are five.
        QStringList frage;
        for (std::size_t i = 0; i < werte.size(); ++i)
            frage << QStringLiteral("?");
        ALKISDatenbank.Ausführen(QStringLiteral("INSERT INTO ") + Bezeichner(klasse) + QStringLiteral(" (") +
                                     namen.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                     frage.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                 werte);
    }
    void Rechnen(double minFläche = 0.005) { Flächenverschneidung(minFläche, Nutzungsartkatalog()); }
    static QString Nutzungsartkatalog()
    {
        // Read through Quellordner, not from the copy that SetUp placed under ProgrammOrdner.
        return DateiLesen(Quellordner("/config/ALKIS_Nutzungsart.dat"));
    }
    QString Feld(const QString& fkz, const QString& feld)
    {
        const Wert w = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT ") + Bezeichner(feld) +
                                                     QStringLiteral(" FROM \"AX_Flurstueck\" WHERE flurstueckskennzeichen = ?"),
                                                 {fkz});
        // Null gets a visible mark, so a test can tell a field never written from one holding an
        // empty text.
        return w.IstNull() ? QStringLiteral("<null>") : w.Text();
    }
    // For a table filled by Fläche, zeile counts from 1 in the order of the calls, as SQLite
    // assigns rowids.
    QString Prüffeld(const QString& klasse, int zeile, const QString& feld)
    {
        const Wert w = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT ") + Bezeichner(feld) + QStringLiteral(" FROM ") +
                                                     Bezeichner(klasse) + QStringLiteral(" WHERE rowid = ?"),
                                                 {zeile});
        return w.IstNull() ? QStringLiteral("<null>") : w.Text();
    }
    // Protocol lines without time and date.
    QStringList Protokoll()
    {
        QStringList l;
        for (const QString& z : DateiLesen(ProtokollDatei).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            l << (z.size() > 8 && z[8] == QLatin1Char(' ') ? z.mid(19) : z.mid(8));
        // A blank after the eight characters of the time means a date of ten follows, so 8 + 1 +
        // 10 = 19 are cut. Otherwise just the time goes: "10:00:01, ALKIS importiert..." leaves ",
        // ALKIS importiert...", comma included. The size test guards z[8] on short lines.
        return l;
    }
    QStringList Log()
    {
        QStringList l;
        // Taken from the window's text in memory, not from a file; the eight characters of the
        // time are cut and the separator stays.
        for (const QString& z : ZusammenstellungFenster().txtALKISErr().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            l << z.mid(8);
        return l;
    }

    Testordner dir;
    QString altProgramm, altArbeit, altEpsg;
    AufzeichnenderMeldungsDienst* dienst = nullptr;
    std::unique_ptr<MeldungsDienst> altDienst;
};

// Parcel keys: land 05, district 1234, number 00123/0000 (characters 10 to 14 and 15 to 18).
inline QString Fkz(int zähler, int nenner = 0)
{
    // Fkz(123) gives "051234001" + "00123" + "0000" + "__", 20 characters. The widths are
    // minimums, so a zähler above 99999 or a nenner above 9999 would lengthen the key and shift
    // its positions.
    return QStringLiteral("051234001%1%2__").arg(zähler, 5, 10, QLatin1Char('0')).arg(nenner, 4, 10, QLatin1Char('0'));
}
