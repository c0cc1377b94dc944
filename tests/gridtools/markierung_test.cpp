// The marking commands, the saved list and the parcel-list search on the fixture grids.
#include "common/zitat.h"
#include "common/global.h"
#include "common/zitat.h"
#include "gridhilfe.h"
#include "gridtools/fkzliste.h"
#include "gridtools/markierung.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <tuple>

namespace {

struct Lauf
{
    std::unique_ptr<DataGrid> g = Fixture(QStringLiteral("eigentuemer"));
    QStringList status;
    int markierteZeile = 7;
    bool wartet = false;
    GridUmgebung u;
    Lauf()
    {
        Dienst().einträge.clear();
        Dienst().antworten.clear();
        Dienst().texte.clear();
        u.grid = g.get();
        u.status = [this](int panel, const QString& t) {
            if (panel == 2)
                status << t;
        };
        u.warten = [this](bool an, const QString&) { wartet = an; };
        u.markierteZeile = &markierteZeile;
    }
    int m() const { return MarkerSpalte(*g); }
    QList<int> Marker() const
    {
        QList<int> r;
        for (int z = 1; z <= g->ZeilenAnzahl(); ++z)
            if (g->Häkchen(z, m()))
                r << z;
        return r;
    }
    QList<int> Auswahl() const
    {
        QList<int> r;
        for (int z = 1; z <= g->ZeilenAnzahl(); ++z)
            if (g->Ausgewählt(z))
                r << z;
        return r;
    }
};

TEST(Markierung, MarkerUndAuswahlKopieren)
{
    Lauf l;
    l.g->SetzeHäkchen(2, l.m(), true);
    l.g->SetzeHäkchen(5, l.m(), true);
    l.g->SetzeAusgewählt(9, true);
    MarkierungAusMarkerErzeugen(l.u);
    EXPECT_EQ(l.Auswahl(), (QList<int>{2, 5}));
    EXPECT_EQ(l.status.last(), U("alle Markierungen erzeugt  "));
    l.g->SetzeAusgewählt(7, true);
    MarkerAusMarkierungErzeugen(l.u);
    EXPECT_EQ(l.Marker(), (QList<int>{2, 5, 7}));
    EXPECT_EQ(l.Auswahl(), (QList<int>{2, 5, 7}));
    EXPECT_EQ(l.status.last(), U("alle Marker erzeugt  "));
    EXPECT_FALSE(l.wartet);
    EXPECT_FALSE(l.g->Gesperrt());
}

TEST(Markierung, AlleMarkierenUndLöschen)
{
    Lauf l;
    l.g->SetzeZelle(3, U("ID_GG"), U("4"));
    AlleZeilenMarkieren(l.u);
    EXPECT_EQ(l.g->AnzahlAusgewählt(), 20);
    EXPECT_EQ(l.Marker().size(), 20);
    EXPECT_EQ(l.g->Zelle(3, U("ID_GG")), QString());

    // No: nothing changes.
    Dienst().antworten = {Antwort::Nein};
    l.g->SetzeZelle(3, U("ID_GG"), U("4"));
    MarkierungenLöschen(l.u);
    EXPECT_EQ(l.g->AnzahlAusgewählt(), 20);
    EXPECT_EQ(l.g->Zelle(3, U("ID_GG")), U("4"));
    EXPECT_EQ(l.markierteZeile, 7);

    Dienst().antworten = {Antwort::Ja};
    const int position = l.g->SpaltenPosition(l.m());
    MarkierungenLöschen(l.u);
    EXPECT_EQ(l.g->AnzahlAusgewählt(), 0);
    EXPECT_TRUE(l.Marker().isEmpty());
    EXPECT_EQ(l.g->Zelle(3, U("ID_GG")), QString());
    EXPECT_EQ(l.markierteZeile, 0);
    EXPECT_EQ(l.g->SpaltenPosition(l.m()), position);
    EXPECT_EQ(l.status.last(), U("alle Markierungen gelöscht  "));
}

TEST(Markierung, ErsteEigentümerSpringenVonTrefferZuTreffer)
{
    Lauf l;
    l.g->SetzeHäkchen(2, l.m(), true);  // the marker of another row stays
    l.g->SetzeAusgewählt(2, true);
    FlurstückeMarkieren(l.u);
    EXPECT_EQ(l.Auswahl(), (QList<int>{1, 4, 6, 10, 11, 14, 16, 20}));
    EXPECT_EQ(l.Marker(), (QList<int>{1, 2, 4, 6, 10, 11, 14, 16, 20}));
    EXPECT_EQ(l.status.last(), U("8 Markierungen erzeugt  "));

    // 100 rows, 45 first owners: 20 % and 40 % on the way.
    auto g = Grid({U("checkdruck"), U("Eigentümerposition")});
    for (int z = 1; z <= 100; ++z)
        g->SetzeZelle(g->ZeileHinzufügen(), 2, z <= 45 ? U("0001") : U("0002"));
    l.u.grid = g.get();
    l.status.clear();
    FlurstückeMarkieren(l.u);
    EXPECT_EQ(l.status, (QStringList{U("20% selektiert  "), U("40% selektiert  "), U("45 Markierungen erzeugt  ")}));
    // 30 rows, 39 would be needed for a second text: 20 of 30 is 66.7 %, rounded up; 19
    // first owners show nothing on the way.
    for (const auto& [erste, zeilen, erwartet] :
         {std::tuple{20, 30, QStringList{U("67% selektiert  "), U("20 Markierungen erzeugt  ")}},
          std::tuple{39, 60, QStringList{U("33% selektiert  "), U("39 Markierungen erzeugt  ")}},
          std::tuple{19, 19, QStringList{U("19 Markierungen erzeugt  ")}}}) {
        auto t = Grid({U("checkdruck"), U("Eigentümerposition")});
        for (int z = 1; z <= zeilen; ++z)
            t->SetzeZelle(t->ZeileHinzufügen(), 2, z <= erste ? U("0001") : U("0002"));
        l.u.grid = t.get();
        l.status.clear();
        FlurstückeMarkieren(l.u);
        EXPECT_EQ(l.status, erwartet) << erste << " of " << zeilen;
    }
    auto ohne = Grid({U("checkdruck"), U("Eigentümerposition")}, {{"False", "0002"}});
    l.u.grid = ohne.get();
    FlurstückeMarkieren(l.u);
    EXPECT_EQ(l.status.last(), U("0 Markierungen erzeugt  "));
}

// A first owner by its number, whether written with four digits or without leading zeros;
// a number that merely begins or ends with 1, or a text besides the digits, is none.
TEST(Markierung, ErsterEigentümerInJederSchreibweise)
{
    Lauf l;
    const QStringList positionen = {U("1"), U("0001"), U("01"), U("10"), U("0010"), U("11"), U("21"), U("0"),
                                    U("0000"), U(""), U(" 1"), U("1 "), U("1a"), U("1.0"), U("-1"), U("2")};
    l.g = Grid({U("checkdruck"), U("Eigentümerposition")});
    for (const QString& p : positionen)
        l.g->SetzeZelle(l.g->ZeileHinzufügen(), 2, p);
    l.u.grid = l.g.get();
    FlurstückeMarkieren(l.u);
    EXPECT_EQ(l.Auswahl(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(l.Marker(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(l.status.last(), U("3 Markierungen erzeugt  "));
}

TEST(Markierung, ListeSpeichernUndWiederLaden)
{
    Testordner dir;
    Lauf l;
    ImportDatei = dir.filePath(QStringLiteral("flur7.wldge"));
    l.g->SetzeHäkchen(5, l.m(), true);
    MarkierungenSpeichern(l.u);
    const QString liste = ImportDatei + QStringLiteral(".lst");
    EXPECT_EQ(Bytes(liste), l.g->Zelle(5, U("Flurstückskennzeichen")).toLatin1() + "\r\n");
    EXPECT_EQ(Dienst().LetzterText(), U("Markierte Daten wurden unter: ") + PfadText(liste) + U(" abgespeichert!   "));

    // Marked and selected rows: the union, each row once, in grid order.
    l.g->SetzeAusgewählt(5, true);
    l.g->SetzeAusgewählt(6, true);
    l.g->SetzeAusgewählt(20, true);
    EXPECT_EQ(MarkierteKennzeichen(*l.g), l.g->Zelle(5, U("Flurstückskennzeichen")) + U("\r\n") +
                                              l.g->Zelle(6, U("Flurstückskennzeichen")) + U("\r\n") +
                                              l.g->Zelle(20, U("Flurstückskennzeichen")));
    MarkierungenSpeichern(l.u);

    // Read back: every row of the listed parcels, no miss, no error file.
    Lauf zurück;
    const FKZSuchergebnis e = FKZListeSuchen(zurück.u, liste);
    EXPECT_FALSE(e.formatfehler);
    EXPECT_EQ(e.fehlend, 0);
    EXPECT_EQ(e.ausgewählt, 2 + 4 + 1);  // every owner row of the three listed parcels
    EXPECT_FALSE(QFile::exists(liste + QStringLiteral(".err")));
    EXPECT_EQ(Dienst().LetzterText(), U("7 Zeilen selektiert   "));
    EXPECT_EQ(zurück.g->SpaltenPosition(zurück.m()), 1);
    EXPECT_FALSE(zurück.g->Gesperrt());

    // An empty grid writes a list of one empty line and still confirms it.
    auto leer = Grid({U("checkdruck"), U("Flurstückskennzeichen")});
    l.u.grid = leer.get();
    MarkierungenSpeichern(l.u);
    EXPECT_EQ(Bytes(liste), QByteArray("\r\n"));
}

TEST(Markierung, FehlgeschlagenesSpeichernWirdGemeldet)
{
    Testordner dir;
    Lauf l;
    ImportDatei = dir.filePath(QStringLiteral("fehlt/flur7.wldge"));
    l.g->SetzeHäkchen(1, l.m(), true);
    MarkierungenSpeichern(l.u);
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_TRUE(Dienst().LetzterText().startsWith(U("Fehler: ["))) << Dienst().LetzterText().toStdString();
    for (const auto& e : Dienst().einträge)
        EXPECT_FALSE(e.text.contains(U("abgespeichert")));
    EXPECT_FALSE(l.wartet);
}

TEST(FKZListe, ZeilenformenUndNormalisierung)
{
    const char* fälle[][2] = {
        {"12195500700231000100", "12195500700231000100"},
        {"12195500700231000199", "12195500700231000100"},
        {"121955 007 00231/0001", "12195500700231000100"},
        {"121955 7 231/1", "12195500700231000100"},
        {"12-1955-007-00231/0001", "12195500700231000100"},
        {"121955 7 231/0", "12195500700231000000"},
        {"121955 7 231/1 weiteres Feld", "12195500700231000100"},
        {"1955 7 231/1", "195500700231000100"},
        {"121955 x 231/1", "121955x00231000100"},
        {"121955 7 231", ""},
        {"121955-7-231", ""},
        {"12195500700231", ""},
        // The whole key has exactly 20 characters, none of them "-", "/" or a blank.
        {"1219550070023100010", ""},
        {"121955007002310001000", ""},
        {"1219550070023100010-", ""},
        {"", ""},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(FKZAusZeile(U(f[0])), U(f[1])) << f[0];
}

TEST(FKZListe, ZeilenendenLeerzeilenUndFehlerdatei)
{
    Testordner dir;
    const QString liste = dir.filePath(QStringLiteral("gemischt.lst"));
    ASSERT_TRUE(QFile::copy(Testdaten("/gridtools/gemischt.lst"), liste));
    const QByteArray vorher = Bytes(liste);
    QStringList zeilen;
    ASSERT_TRUE(FKZListeLesen(liste, &zeilen));
    EXPECT_EQ(zeilen, (QStringList{U("12195500700231000100"), U("121955 007 00232/0000"), U("121955-012-00015/0003"),
                                   U("12-1956-001-00001/0000"), U("1955 7 231/1"), U("121957 3 410\t/0")}));

    Lauf l;
    ImportDatei = U("/daten/flur7.wldge");
    // An old error file is replaced by the first miss of a run.
    Anlegen(liste + QStringLiteral(".err"), "alt\r\n");
    const FKZSuchergebnis e = FKZListeSuchen(l.u, liste);
    EXPECT_FALSE(e.formatfehler);
    EXPECT_EQ(e.zeilen, 6);
    EXPECT_EQ(e.fehlend, 2);
    // Parcels 1 (3 owners), 2 (2), 4 (1) and 7 (4); "121955-012-..." puts the Flur where the
    // dash form expects the Gemarkung's second half: it finds nothing, like the line without
    // the Land digits.
    EXPECT_EQ(e.ausgewählt, 3 + 2 + 1 + 4);
    const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList fehler = QString::fromLatin1(Bytes(liste + QStringLiteral(".err"))).split(U("\r\n"));
    ASSERT_EQ(fehler.size(), 3) << fehler.join(U("|")).toStdString();
    EXPECT_TRUE(fehler[0].startsWith(heute + U(", "))) << fehler[0].toStdString();
    EXPECT_TRUE(fehler[0].endsWith(U(", FKZ: 12195501200015/0003000000 in \"flur7.wldge\" nicht gefunden")))
        << fehler[0].toStdString();
    EXPECT_TRUE(fehler[1].contains(U(", FKZ: 195500700231000100 in "))) << fehler[1].toStdString();
    EXPECT_EQ(fehler[2], QString());
    EXPECT_EQ(Dienst().LetzterText(), U("10 Zeilen selektiert\n2 von 6 Flurstücken nicht gefunden \nFehler siehe in ") +
                                          liste + U(".err   "));
    // The found rows stand together, all selected and marked.
    QList<int> auswahl = l.Auswahl();
    EXPECT_EQ(auswahl, l.Marker());
    ASSERT_EQ(auswahl.size(), 10);
    EXPECT_EQ(auswahl.last() - auswahl.first(), 9);
    EXPECT_EQ(Bytes(liste), vorher);
}

// The error file names the data file as one text: "Dvořák" with its reference, so that it
// never reads as the file "Dvo?ák".
TEST(FKZListe, DieFehlerdateiNenntDieDatendateiMitIhremText)
{
    Testordner dir;
    const QString liste = dir.filePath(QStringLiteral("fehlt.lst"));
    Anlegen(liste, "99999900100001000000\r\n");
    const auto zurück = qScopeGuard([vorher = ImportDatei] { ImportDatei = vorher; });
    const struct
    {
        const char* datei;
        QByteArray gezeigt;
    } fälle[] = {
        {"/daten/Dvořák.wldge", " in \"Dvo&#x159;\xE1k.wldge\" nicht gefunden\r\n"},
        {"/daten/Dvo?ák.wldge", " in \"Dvo?\xE1k.wldge\" nicht gefunden\r\n"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.datei);
        Lauf l;
        ImportDatei = QString::fromUtf8(f.datei);
        EXPECT_EQ(FKZListeSuchen(l.u, liste).fehlend, 1);
        const QByteArray fehler = Bytes(liste + QStringLiteral(".err"));
        EXPECT_TRUE(fehler.endsWith(", FKZ: 99999900100001000000" + f.gezeigt)) << fehler.toStdString();
    }
}

TEST(FKZListe, FormatfehlerUndNichtsGefunden)
{
    Testordner dir;
    Lauf l;
    l.g->SetzeHäkchen(20, l.m(), true);
    // under a name with a terminal's controls, a line feed and a right-to-left override: the
    // box names the list through the escape
    const QString fehlerhaft = dir.filePath(QString::fromUtf16(u"format\x1b]0;t\x07\n\x202e" u"fehler.lst"));
    ASSERT_TRUE(QFile::copy(Testdaten("/gridtools/formatfehler.lst"), fehlerhaft));
    const FKZSuchergebnis e = FKZListeSuchen(l.u, fehlerhaft);
    EXPECT_TRUE(e.formatfehler);
    EXPECT_EQ(Dienst().LetzterText(), U("Bitte überprüfen Sie die Eingabedatei ") + PfadText(dir.path()) +
                                        U("/format&#x1B;]0;t&#x7;&#xA;&#x202E;fehler.lst! Formatfehler?!   "));
    // The markers of the lines before stay, nothing is selected, the old markers are gone.
    EXPECT_EQ(l.Marker().size(), 3);
    EXPECT_EQ(l.g->AnzahlAusgewählt(), 0);
    EXPECT_FALSE(l.g->Gesperrt());
    EXPECT_FALSE(l.wartet);

    const QString liste = dir.filePath(QStringLiteral("nichts.lst"));
    Anlegen(liste, "99999900100001000000\r\n");
    Lauf k;
    const FKZSuchergebnis n = FKZListeSuchen(k.u, liste);
    EXPECT_EQ(n.ausgewählt, 0);
    EXPECT_EQ(Dienst().LetzterText(), U("Es wurden keine identischen Flurstücke in der Datenbank gefunden und selektiert!\n"
                                        "Fehler siehe in ") + liste + U(".err   "));
    // A list that cannot be read gives no lines and the same stop box.
    FKZListeSuchen(k.u, dir.filePath(QStringLiteral("fehlt.lst")));
    EXPECT_TRUE(Dienst().LetzterText().startsWith(U("Es wurden keine identischen")));

    // Cancelling the dialog ends the command before anything happens.
    Dienst().einträge.clear();
    FKZListeSuchen_Click(k.u);
    ASSERT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(U("Die Daten für die in der Datenbank")));
    EXPECT_EQ(Dienst().einträge[1].art, U("DateiÖffnen"));
}

}  // namespace

namespace {
// The instruction box word for word; a cancelled dialog ends the command without a search:
// the markers stay, no status text, no wait frame.
TEST(FKZListe, AnleitungUndAbgebrochenerDialog)
{
    Lauf l;
    l.g->SetzeHäkchen(3, l.m(), true);
    FKZListeSuchen_Click(l.u);
    ASSERT_FALSE(Dienst().einträge.empty());
    const auto& e = Dienst().einträge.front();
    EXPECT_EQ(e.titel, U("Katavo"));
    EXPECT_EQ(e.text, U("Die Daten für die in der Datenbank zu suchenden Flurstücke müssen nachfolgendes Format haben.   \n"
                        "Die einzelnen Datenblöcke sind durch beliebige Leerzeichen getrennt.\n\n"
                        "Flurstückskennzeichen oder <Gemarkungsnummer> <Flur> <Flurstücksnummer>\n"
                        "z.B.: \"12195500700231000100\", \"121955 007 00231/0001\", \"12-1955-007-00231/0001\" "
                        "oder \"121955 7 231/1\""));
    EXPECT_EQ(l.Marker(), (QList<int>{3}));
    EXPECT_TRUE(l.status.isEmpty());
    EXPECT_FALSE(l.wartet);
}
}  // namespace
