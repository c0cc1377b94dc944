// The ALB XML extract reader: the tag rules, the bookings walk, the wrappers, the
// character sets and the import into the grid.
#include "alb_optionen.h"
#include "albimport/alb_einlesen.h"
#include "albimport/albxml.h"
#include "common/datagrid.h"
#include "mainwindow/hauptzustand.h"
#include "support/frist.h"
#include "support/wachstum.h"
#include "support/testhilfe.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

std::vector<QHash<QString, QString>> Zeilen(const char* datei, bool tauschen = false)
{
    std::vector<QHash<QString, QString>> zeilen;
    AlbXmlLeser l({tauschen});
    l.zeileSchreiben = [&](const QHash<QString, QString>& s) { zeilen.push_back(s); };
    l.Lesen(AlbXmlLeser::DateiZeilen(Bytes(Datei(datei))));
    return zeilen;
}

QString W(const QHash<QString, QString>& s, const char* k) { return s.value(QString::fromUtf8(k)); }

// One feature whose sections repeat their lines n times: street lines, classes, procedure
// name lines, and `bestände` (n unless told) holdings that no "</bestand>" closes, each with
// an addition that starts with `kommas` empty parts. With `langeTexte` the street, key,
// class and name texts are long, so that a field copied whole for every line shows beside
// the lines' own cost. The file holds `merkmale` such features.
QByteArray Wiederholungen(int n, int kommas, int bestände = -1, bool langeTexte = false, int merkmale = 1)
{
    if (bestände < 0)
        bestände = n;
    const QByteArray straße = langeTexte ? QByteArray("Am Feld ").repeated(8) + "7" : QByteArray("Am Feld");
    const QByteArray verfahren = langeTexte ? QByteArray("Flurbereinigung ").repeated(8) : QByteArray("Flurbereinigung ");
    const QByteArray schlüssel = langeTexte ? QByteArray("00100").repeated(8) : QByteArray("00100");
    const QByteArray klasse = langeTexte ? QByteArray("Ackerland ").repeated(6) : QByteArray("Acker");
    QByteArray t = "<gml:featureMember>\n"
                   "<auszug format=\"31\" aktualitaet=\"07\" kennzeichen=\"12010000100012003\">\n<lage>\n";
    for (int i = 0; i < n; ++i)
        t += "<unverschluesselt>" + straße + "</unverschluesselt>\n";
    for (int i = 0; i < n; ++i)
        t += "<verschluesselt id=\"" + schlüssel + "\">Hauptstraße 12</verschluesselt>\n";
    t += "</lage>\n<klassifizierung>\n";
    for (int i = 0; i < n; ++i)
        t += "<klasse schluessel=\"32123\" flaeche=\"500\" schaetzung=\"L\" wertzahl=\"045047\" emz=\"225\">" + klasse +
             "</klasse>\n";
    t += "</klassifizierung>\n<ausfuehrendeStelle>\n";
    for (int i = 0; i < n; ++i)
        t += "<namenszeile nr=\"1\"><![CDATA[" + verfahren + "]]></namenszeile>\n";
    t += "</ausfuehrendeStelle>\n<bestaende>\n";
    for (int i = 0; i < bestände; ++i)
        t += "<bestand laufendeNummer=\"1\" buchungsart=\"1\" buchungsblattkennzeichen=\"1200010000123\">\n<zusatz>" +
             QByteArray(2 * kommas, ' ').replace("  ", ", ") + "Erben</zusatz>\n<eigentuemer nr=\"0001.01\">\n"
             "<namenszeile nr=\"1\"><![CDATA[Muster,Erika]]></namenszeile>\n</eigentuemer>\n";
    t += "</bestaende>\n</auszug>\n</gml:featureMember>\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wfs:FeatureCollection>\n" + t.repeated(merkmale) +
           "</wfs:FeatureCollection>\n";
}

std::vector<QHash<QString, QString>> Lesen(const QByteArray& daten)
{
    std::vector<QHash<QString, QString>> zeilen;
    AlbXmlLeser l({false});
    l.zeileSchreiben = [&](const QHash<QString, QString>& s) { zeilen.push_back(s); };
    l.Lesen(AlbXmlLeser::DateiZeilen(daten));
    return zeilen;
}

// The number of rows the reading of the bytes writes, and the last of them (the rows before
// are not kept, so that holding them costs nothing).
std::pair<int, QHash<QString, QString>> Letzte(const QByteArray& daten)
{
    std::pair<int, QHash<QString, QString>> ergebnis{0, {}};
    AlbXmlLeser l({false});
    l.zeileSchreiben = [&](const QHash<QString, QString>& s) {
        ++ergebnis.first;
        ergebnis.second = s;
    };
    l.Lesen(AlbXmlLeser::DateiZeilen(daten));
    return ergebnis;
}

}  // namespace

TEST(AlbXml, RegelnDerAbschnitte)
{
    const auto z = Zeilen("auszug_gml.xml");
    ASSERT_EQ(z.size(), 3u);  // two owners, then one
    const auto& a = z[0];
    struct { const char* feld; const char* wert; } fälle[] = {
        {"Auszug Format", "31"}, {"Flur", "001"}, {"Flurstück", "00012/003"},
        {"Katasteramt", "Katasteramt Musterkreis Außenstelle"}, {"Landkreis", "Musterkreis"},
        {"Gemeindeschlüssel", "12060020"}, {"Gemarkungsschlüssel", "120100"}, {"Finanzamtsschlüssel", "3050"},
        {"Entstehung", "1998/123-1"}, {"Fortführung", "2005/5-1"}, {"Fläche", "000001234"},
        {"Rechtswert", "3412345.67"}, {"Hochwert", "5812345.89"}, {"Lagebezeichnung", "Hauptstraße 12"},
        {"Straßenschlüssel", "00100"}, {"Nutzungsart", "21-001 0001234"}, {"NA-Fläche", "0001234"},
        {"Klassifizierung", "32-123 0000500"}, {"BZ", "45"}, {"AZ", "47"}, {"EMZ", "225"}, {"EMZ-Summe", "225"},
        {"AZ-Mittel", "47"}, {"Angaben_Klassifizierung", "L-045/047-225"}, {"BZ-AZ-Fläche", "0000500"},
        {"Bezeichnung_Klassifizierung", "Ackerland"}, {"BVNR", "1"}, {"Grundbuchblatt", "00012"},
        {"Grundbuchbezirkschlüssel", "120001"}, {"Amtsgericht", "Musterhausen"}, {"Amtsgerichtsschlüssel", "A123"},
        {"Grundbuchbezirk", "Nordfeld"}, {"Eigentümerposition", "0001"}, {"Name", "Mustermann, Erika"},
        {"Namenszusatz", "geb. Beispiel *01.02.1950"}, {"Ort", "12345 Musterstadt"},
        {"Anteilsverhältnis", "1/2"}, {"Eigentümerzusatz", "Anteil 1/2, Erbengemeinschaft"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(W(a, f.feld), U(f.wert)) << f.feld << ": " << W(a, f.feld).toStdString();
    EXPECT_EQ(W(z[1], "Name"), U("Müller, Hans"));  // a third part is dropped
    EXPECT_EQ(W(z[1], "Eigentümerposition"), U("0002"));
    EXPECT_EQ(W(z[2], "Eigentümerposition"), U("0001"));  // counted per feature
    EXPECT_EQ(W(z[2], "Flurstück"), U("00013/000"));
    EXPECT_EQ(W(Zeilen("auszug_gml.xml", true)[0], "Name"), U("Erika Mustermann"));
    EXPECT_EQ(FlurstückZähler(U("00012/003")), U("12"));
    EXPECT_EQ(FlurstückNenner(U("00012/003")), U("3"));
    EXPECT_EQ(FlurstückZähler(QString()), U("0"));
}

// Lines that repeat within one feature add up to each field once: the values as the rules
// give them, and the reading of a feature of 20,000 lines of each section, of 3,200
// holdings, or of an addition of 100,000 empty parts costs what the reading of sixteen
// features of a sixteenth each costs, not up to sixteen times that as the square of its
// lines would. The sixteenths are large enough that a field copied whole for every line,
// the holdings' additions looked for again for every holding, or the empty parts cut off a
// copy at a time cost them a good part of their lines' cost already (each such fault made
// the one feature cost at least 8.9 times the sixteen).
TEST(AlbXml, WiederholteZeilenEinesObjekts)
{
    const auto z = Lesen(Wiederholungen(2, 2));
    ASSERT_EQ(z.size(), 2u);
    struct { const char* feld; const char* wert; } fälle[] = {
        {"Lagebezeichnung", "Am Feld; Am Feld; Hauptstraße 12; Hauptstraße 12"},
        {"Straßenschlüssel", "00100; 00100"},
        {"Angaben_Klassifizierung", "L-045/047-225;  L-045/047-225"},
        {"AZ", "47; 47"}, {"AZ-Mittel", "47"}, {"EMZ-Summe", "450"},
        {"sonstigesBOV", "Flurbereinigung Flurbereinigung"},
        {"Eigentümerzusatz", "Erben"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(W(z[1], f.feld), U(f.wert)) << f.feld;

    // Each case on its own, so that the rows the others write do not hide its growth.
    struct Fall
    {
        const char* was;
        int n;
        std::function<QByteArray(int merkmale, int k)> datei;
        std::map<int, QByteArray> dateien = {};
        std::pair<int, QHash<QString, QString>> letzte = {};
    } fälleGroß[] = {
        {"lines of each section", 1250, [](int m, int k) { return Wiederholungen(k, 2, 1, true, m); }},
        {"holdings", 200, [](int m, int k) { return Wiederholungen(1, 2, k, false, m); }},
        {"empty parts of an addition", 6250, [](int m, int k) { return Wiederholungen(1, k, 1, false, m); }},
    };
    Frist frist(120, "the reading of features of many lines");
    for (Fall& f : fälleGroß) {
        SCOPED_TRACE(f.was);
        f.dateien[WachstumTeile] = f.datei(WachstumTeile, f.n);
        f.dateien[1] = f.datei(1, WachstumTeile * f.n);
        const double wachstum = Wachstum(
            [&](int teile, int) {
                const auto gelesen = Letzte(f.dateien[teile]);
                if (teile == 1)
                    f.letzte = gelesen;
            },
            f.n);
        ASSERT_LT(wachstum, LinearGrenze) << wachstum;
    }
    const auto& [zeilen, g] = fälleGroß[0].letzte;
    ASSERT_EQ(zeilen, 1);
    EXPECT_EQ(W(g, "Straßenschlüssel").size(), 20000 * 42 - 2);
    EXPECT_EQ(W(g, "Bezeichnung_Klassifizierung").size(), 20000 * 61 - 2);
    EXPECT_EQ(W(g, "AZ-Mittel"), U("47"));
    EXPECT_TRUE(W(g, "Angaben_Klassifizierung").endsWith(U("-225;  L-045/047-225")));
    EXPECT_EQ(W(g, "sonstigesBOV").size(), 20000 * 128 - 1);
    EXPECT_EQ(fälleGroß[1].letzte.first, 3200);
    EXPECT_EQ(W(fälleGroß[1].letzte.second, "Eigentümerzusatz"), U("Erben"));
    EXPECT_EQ(fälleGroß[2].letzte.first, 1);
    EXPECT_EQ(W(fälleGroß[2].letzte.second, "Eigentümerzusatz"), U("Erben"));
}

namespace {

// One feature of `eigentümer` owners whose parcel and holding texts are long (each just
// below the length from which the grid keeps a text once for all rows): every owner row
// carries them all.
QByteArray VieleEigentümerLangeTexte(int eigentümer)
{
    const auto lang = [](const char* wort) {
        QByteArray t;
        while (t.size() < 900)
            t += QByteArray(wort) + ' ';
        return t.trimmed();
    };
    QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wfs:FeatureCollection>\n<gml:featureMember>\n"
                   "<auszug format=\"31\" aktualitaet=\"07\" kennzeichen=\"12010000100012003\">\n"
                   "<zustaendigeStelle>\n<amt id=\"1234\">" + lang("Katasteramt") + "</amt>\n<stelle>Stelle</stelle>\n"
                   "</zustaendigeStelle>\n<verwaltungsangaben>\n<kreis id=\"12060\">" +
                   lang("Kreis") + "</kreis>\n<gemeindezugehoerigkeit id=\"060020\">" + lang("Gemeinde") +
                   "</gemeindezugehoerigkeit>\n<gemarkung id=\"0100\">Nordfeld</gemarkung>\n<finanzamt id=\"3050\">" +
                   lang("Finanzamt") + "</finanzamt>\n</verwaltungsangaben>\n<basisangaben>\n<liegenschaftskarte>" +
                   lang("Karte") + "</liegenschaftskarte>\n</basisangaben>\n<lage>\n<unverschluesselt>" +
                   lang("Feldweg") + "</unverschluesselt>\n</lage>\n<nutzungsarten>\n"
                   "<abschnitt schluessel=\"21001\" flaeche=\"1234\">" + lang("Nutzung") + "</abschnitt>\n"
                   "</nutzungsarten>\n<klassifizierung>\n<klasse schluessel=\"32123\" flaeche=\"500\" "
                   "schaetzung=\"L\" wertzahl=\"045047\" emz=\"225\">" + lang("Acker") + "</klasse>\n"
                   "</klassifizierung>\n<ausfuehrendeStelle>\n<namenszeile nr=\"1\"><![CDATA[" +
                   lang("Flurbereinigung") + "]]></namenszeile>\n</ausfuehrendeStelle>\n<hinweise>\n"
                   "<hinweis schluessel=\"1\">" + lang("Hinweis") + "</hinweis>\n</hinweise>\n<bestaende>\n"
                   "<bestand laufendeNummer=\"1\" buchungsart=\"1\" beschreibungDesSondereigentums=\"" +
                   lang("Wohnung") + "\" buchungsblattkennzeichen=\"1200010000123\">\n<amtsgericht id=\"A123\">" + lang("Amtsgericht") +
                   "</amtsgericht>\n<buchungsblattbezirk id=\"0001\">" + lang("Bezirk") +
                   "</buchungsblattbezirk>\n<zusatz>" + lang("Erben") + "</zusatz>\n";
    for (int i = 1; i <= eigentümer; ++i)
        t += "<eigentuemer nr=\"" + QByteArray::number(i).rightJustified(4, '0') + ".01\">\n"
             "<namenszeile nr=\"1\"><![CDATA[Muster,Erika" + QByteArray::number(i) + "]]></namenszeile>\n"
             "</eigentuemer>\n";
    return t + "</bestand>\n</bestaende>\n</auszug>\n</gml:featureMember>\n</wfs:FeatureCollection>\n";
}

}  // namespace

// The load into the grid costs each owner row its cells once: 3,000 rows of sixteen long
// texts are 3,000 row records written, not a rewrite of the row for every one of its cells.
TEST(AlbXml, EigentümerzeilenKostenIhreZellenEinmal)
{
    AlbOptionenZurücksetzen();   // the names as a fresh program orders them
    Testordner ordner;
    const QString datei = ordner.path() + QStringLiteral("/viele_eigentuemer.xml");
    {
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(VieleEigentümerLangeTexte(3000));
    }
    Dienst().einträge.clear();
    DataGrid grid;
    AlbUmgebung u;
    Frist frist(60, "the load of many owner rows with long texts");
    ASSERT_TRUE(XMLDatenLaden({datei}, grid, u));
    ASSERT_EQ(grid.ZeilenAnzahl(), 3000);
    EXPECT_EQ(grid.GeschriebeneZeilen(), 3000u);
    const int letzte = grid.SuchenGleich(U("3000"), grid.SpaltenNummer(U("Eigentümerposition")));
    ASSERT_GT(letzte, 0);
    EXPECT_EQ(grid.Zelle(letzte, U("Name")), U("Muster, Erika3000"));
    EXPECT_TRUE(grid.Zelle(letzte, U("Lagebezeichnung")).startsWith(U("Feldweg Feldweg")));
    EXPECT_GT(grid.Zelle(letzte, U("Eigentümerzusatz")).size(), 890);
    EXPECT_TRUE(grid.Zelle(letzte, U("Katasteramt")).endsWith(U("Stelle")));
    EXPECT_TRUE(grid.Zelle(letzte, U("Beschreibung Sondereigentum")).startsWith(U("Wohnung Wohnung")));
    EXPECT_TRUE(grid.Zelle(letzte, U("Bezeichnung_Hinweis_Flurstück")).startsWith(U("Hinweis Hinweis")));
}

// An "emz" is rounded to a whole number with halves to even; one beyond any integer type keeps
// its size (before, 1e103 was cast to a 64-bit integer: undefined).
TEST(AlbXml, ErtragsmesszahlJenseitsDerGanzzahlen)
{
    struct { const char* emz; const char* ergebnis; } fälle[] = {
        {"1e103", "1E+103"}, {"-1e103", "-1E+103"}, {"9.3e18", "9.3E+18"}, {"2.5", "2"}, {"3.5", "4"}, {"-0.4", "0"},
    };
    for (const auto& f : fälle) {
        const auto z = Lesen(Wiederholungen(1, 0).replace("emz=\"225\"", QByteArray("emz=\"") + f.emz + '"'));
        ASSERT_EQ(z.size(), 1u) << f.emz;
        EXPECT_EQ(W(z[0], "EMZ"), U(f.ergebnis)) << f.emz;
        EXPECT_EQ(W(z[0], "EMZ-Summe"), U(f.ergebnis)) << f.emz;
    }
}

TEST(AlbXml, FormenDerAuszüge)
{
    // The wfs:member wrapper with LF line ends reads like the gml one.
    const auto gml = Zeilen("auszug_gml.xml"), wfs = Zeilen("auszug_wfs.xml");
    ASSERT_EQ(wfs.size(), gml.size());
    EXPECT_EQ(W(wfs[0], "Name"), W(gml[0], "Name"));
    EXPECT_EQ(W(wfs[0], "Rechtswert"), U("3412345.67"));  // gml: points inside wfs:member
    // UTF-8 declared: the same letters, not their bytes read as Windows-1252.
    const auto utf8 = Zeilen("auszug_utf8.xml");
    ASSERT_EQ(utf8.size(), gml.size());
    EXPECT_EQ(W(utf8[1], "Name"), U("Müller, Hans"));
    EXPECT_EQ(W(utf8[0], "Katasteramt"), W(gml[0], "Katasteramt"));
    // Format 30: one row per booking, no owners.
    const auto f30 = Zeilen("auszug_format30.xml");
    ASSERT_EQ(f30.size(), 4u);
    EXPECT_EQ(W(f30[1], "BVNR"), U("2"));
    EXPECT_EQ(W(f30[1], "Name"), QString());
    // An empty list of bookings: one row per parcel.
    const auto leer = Zeilen("auszug_leer.xml");
    ASSERT_EQ(leer.size(), 2u);
    EXPECT_EQ(W(leer[0], "Name"), U("Flurstück historisch?"));
    EXPECT_EQ(W(leer[0], "BVNR"), QString());
    // A single coordinate value: the northing stays empty and the rows are still written.
    const auto eins = Zeilen("auszug_ein_wert.xml");
    ASSERT_EQ(eins.size(), 3u);
    EXPECT_EQ(W(eins[0], "Rechtswert"), U("3412345.67"));
    EXPECT_EQ(W(eins[0], "Hochwert"), QString());
    // No wrapper line: no feature.
    EXPECT_TRUE(Zeilen("auszug_ohne_huelle.xml").empty());
}

// The zone digit of the easting: each reference system of the table on both sides of the
// bound 500000; any other system, and an easting with its zone already, stay unchanged.
TEST(AlbXml, ZonenzifferJeBezugssystem)
{
    struct Fall { const char* system; const char* koordinaten; const char* rechtswert; };
    const Fall fälle[] = {
        {"EPSG:25832", "412345.67 5812345.89", "2412345.67"}, {"EPSG:25833", "412345.67 5812345.89", "3412345.67"},
        {"EPSG:25834", "412345.67 5812345.89", "4412345.67"}, {"EPSG:25832", "499999.99 5812345.89", "2499999.99"},
        {"EPSG:25834", "499999.99 5812345.89", "4499999.99"}, {"EPSG:25833", "499999.99 5812345.89", "3499999.99"},
        {"EPSG:25833", "500000 5812345.89", "500000"},         {"EPSG:25832", "500000.01 5812345.89", "500000.01"},
        {"EPSG:25834", "612345.67 5812345.89", "612345.67"},   {"EPSG:25833", "0 5812345.89", "3000000"},
        {"EPSG:31467", "412345.67 5812345.89", "412345.67"},   {"EPSG:25831", "412345.67 5812345.89", "412345.67"},
        {"EPSG:25835", "412345.67 5812345.89", "412345.67"},   {"EPSG:258330", "412345.67 5812345.89", "412345.67"},
        {"EPSG:25833", "3412345.67 5812345.89", "3412345.67"},
    };
    const QByteArray vorlage = Bytes(Datei("auszug_gml.xml"));
    ASSERT_TRUE(vorlage.contains("srsName=\"EPSG:25833\"") && vorlage.contains("412345.67 5812345.89"));
    for (const Fall& f : fälle) {
        SCOPED_TRACE(std::string(f.system) + " " + f.koordinaten);
        QByteArray text = vorlage;
        text.replace("srsName=\"EPSG:25833\"", QByteArray("srsName=\"") + f.system + "\"");
        text.replace("412345.67 5812345.89", f.koordinaten);
        std::vector<QHash<QString, QString>> zeilen;
        AlbXmlLeser l({false});
        l.zeileSchreiben = [&](const QHash<QString, QString>& s) { zeilen.push_back(s); };
        l.Lesen(AlbXmlLeser::DateiZeilen(text));
        ASSERT_EQ(zeilen.size(), 3u);
        for (const auto& z : zeilen) {
            EXPECT_EQ(W(z, "Rechtswert"), U(f.rechtswert));
            EXPECT_EQ(W(z, "Hochwert"), U("5812345.89"));
        }
    }
}

TEST(AlbXml, InsGrid)
{
    AlbOptionenZurücksetzen();   // the names as a fresh program orders them
    Dienst().einträge.clear();
    DataGrid grid;
    AlbUmgebung u;
    QMap<int, QString> panel;
    QString ansicht;
    Datenart art = Datenart::ALKIS;
    u.status = [&](int p, const QString& t) { panel[p] = t; };
    u.ansichtSetzen = [&](DataGrid&, const QString& a) { ansicht = a; };
    u.datenart = [&](Datenart a) { art = a; };
    const QByteArray vorher = Bytes(Datei("auszug_gml.xml"));
    ASSERT_TRUE(XMLDatenLaden({Datei("auszug_gml.xml"), Datei("auszug_wfs.xml")}, grid, u));
    EXPECT_EQ(Bytes(Datei("auszug_gml.xml")), vorher);
    EXPECT_EQ(grid.SpaltenAnzahl(), 66);
    EXPECT_EQ(grid.ZeilenAnzahl(), 6);
    EXPECT_EQ(panel[4], U("ALB-Zeilen: 6, Flurstücke: 4   "));
    EXPECT_EQ(ansicht, U("Kataster"));
    EXPECT_EQ(art, Datenart::ALBXML);
    const int mark = grid.SpaltenNummer(U("checkdruck"));
    int markiert = 0;
    for (int z = 1; z <= grid.ZeilenAnzahl(); ++z) {
        const bool erster = grid.Zelle(z, U("Eigentümerposition")) == U("0001");
        EXPECT_EQ(grid.Häkchen(z, mark), erster) << z;
        markiert += erster;
    }
    EXPECT_EQ(markiert, 4);
    EXPECT_FALSE(grid.Ausgewählt(1));
    EXPECT_EQ(grid.Zelle(1, U("Flurstück-Zähler")), U("12"));
    EXPECT_EQ(grid.Zelle(1, U("Flurstück-Nenner")), U("3"));

    // Rows in the grid and the answer No: nothing is read.
    Dienst().antworten.push_back(Antwort::Nein);
    EXPECT_FALSE(XMLDatenLaden({Datei("auszug_format30.xml")}, grid, u));
    EXPECT_EQ(grid.ZeilenAnzahl(), 6);

    // An extract without wrapper lines: a message, no rows.
    Dienst().einträge.clear();
    ASSERT_TRUE(XMLDatenLaden({Datei("auszug_ohne_huelle.xml")}, grid, u));
    EXPECT_EQ(grid.ZeilenAnzahl(), 0);
    EXPECT_TRUE(Dienst().LetzterText().contains(U("enthält kein Objekt")));
}

TEST(AlbXml, PeersZählenDieObjekte)
{
    for (const char* datei : {"auszug_gml.xml", "auszug_wfs.xml", "auszug_utf8.xml", "auszug_format30.xml"}) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Datei(datei)});
        ASSERT_TRUE(p.waitForFinished(20000)) << "xmllint fehlt";
        EXPECT_EQ(p.exitCode(), 0) << datei << p.readAllStandardError().toStdString();
        QProcess x;
        x.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(//auszug)"), Datei(datei)});
        ASSERT_TRUE(x.waitForFinished(20000));
        EXPECT_EQ(x.readAllStandardOutput().trimmed(), QByteArray("2")) << datei;
    }
    // GDAL's GML reader sees the same two parcels and our coordinates.
    for (const char* datei : {"auszug_gml.xml", "auszug_wfs.xml"}) {
        QProcess o;
        o.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"),
                                            QStringLiteral("-oo"), QStringLiteral("WRITE_GFS=NO"), Datei(datei)});
        ASSERT_TRUE(o.waitForFinished(30000)) << "ogrinfo fehlt";
        const QByteArray aus = o.readAllStandardOutput();
        EXPECT_TRUE(aus.contains("Feature Count: 2")) << datei << aus.toStdString();
        EXPECT_TRUE(aus.contains("412345.67")) << datei;
        EXPECT_EQ(Zeilen(datei).size(), 3u);
    }
}


// Every column of the first grid row, in grid order, against the first owner of the first
// feature of the fixture (scripts/make-wldge-samples.py).
TEST(AlbXml, JedeSpalteDerErstenZeile)
{
    AlbOptionenZurücksetzen();   // the names as a fresh program orders them
    DataGrid grid;
    AlbUmgebung u;
    ASSERT_TRUE(XMLDatenLaden({Datei("auszug_gml.xml")}, grid, u));
    struct Spalte { const char* schlüssel; const char* wert; };
    const Spalte spalten[] = {
        {"Landkreis", "Musterkreis"}, {"Katasteramt", "Katasteramt Musterkreis Außenstelle"},
        {"Gemeinde", "Musterstadt"}, {"Gemeindeschlüssel", "12060020"}, {"Gemarkung", "Nordfeld"},
        {"Gemarkungsschlüssel", "120100"}, {"Flur", "001"}, {"Amtsgericht", "Musterhausen"},
        {"Amtsgerichtsschlüssel", "A123"}, {"Grundbuchbezirk", "Nordfeld"}, {"Grundbuchblatt", "00012"},
        {"BVNR", "1"}, {"Buchungsart", "1"}, {"Flurstück", "00012/003"}, {"Nutzungsart", "21-001 0001234"},
        {"Fläche", "000001234"}, {"Prüfzeichen", ""}, {"Aktualitätsnummer", "07"}, {"Eigentümerposition", "0001"},
        {"Name", "Mustermann, Erika"}, {"Namenszusatz", "geb. Beispiel *01.02.1950"}, {"Straße", "Hauptstraße 1"},
        {"Ort", "12345 Musterstadt"}, {"Eigentümerzusatz", "Anteil 1/2, Erbengemeinschaft"}, {"sonstigesBOV", ""},
        {"Lagebezeichnung", "Hauptstraße 12"}, {"Straßenschlüssel", "00100"}, {"Rechtswert", "3412345.67"},
        {"Hochwert", "5812345.89"}, {"checkdruck", "True"}, {"Nutzung_tatsächlich", "Gebäude- und Freifläche"},
        {"NA_Klassifizierung", "21-001"}, {"NA-Fläche", "0001234"}, {"NrStp", ""},
        {"Flurstückskennzeichen", "12010000100012003"}, {"Finanzamt", "Finanzamt Muster"},
        {"Finanzamtsschlüssel", "3050"}, {"Klassifizierung", "32-123 0000500"}, {"Namensnummer", "0001.01"},
        {"Flurstück-Vorgänger", ""}, {"Flurstück-Nachfolger", ""}, {"Flurstück-Zähler", "12"},
        {"Flurstück-Nenner", "3"}, {"BZ", "45"}, {"AZ", "47"}, {"AZ-Mittel", "47"}, {"EMZ", "225"},
        {"EMZ-Summe", "225"}, {"BZ-AZ-Fläche", "0000500"}, {"Angaben_Klassifizierung", "L-045/047-225"},
        {"Schlüssel_Klassifizierung", "32-123"}, {"Bezeichnung_Klassifizierung", "Ackerland"}, {"Schätzung", "L"},
        {"Vorname_sonstiges", ""}, {"Geburtsname", ""}, {"Anteilsverhältnis", "1/2"}, {"Entstehung", "1998/123-1"},
        {"Fortführung", "2005/5-1"}, {"LiegenschKarte", "K-0815"}, {"Grundbuchbezirkschlüssel", "120001"},
        {"Schlüssel_Bezeichnung_Hinweis_Flurstück", ""}, {"Bezeichnung_Hinweis_Flurstück", ""},
        {"GB-Aktualität", "3"}, {"F-Anteil", ""}, {"Beschreibung Sondereigentum", ""}, {"Auszug Format", "31"},
    };
    ASSERT_EQ(grid.SpaltenAnzahl(), int(std::size(spalten)));
    for (int s = 1; s <= grid.SpaltenAnzahl(); ++s) {
        EXPECT_EQ(grid.SpaltenSchlüssel(s), U(spalten[s - 1].schlüssel)) << s;
        EXPECT_EQ(grid.Zelle(1, s).toStdString(), spalten[s - 1].wert) << spalten[s - 1].schlüssel;
    }
}
