// Showing a hit on the map (the kind table against a recording map) and the parcel
// details of a hit.
#include "services/gazetteer_fakekarte.h"
#include "services/gazetteer_suche.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include "common/global.h"
#include "common/text.h"
#include "database/dao.h"
#include "database/xmltabelle.h"
#include "map/kartenzustand.h"

#include <QTemporaryDir>

namespace {

OrtssucheZustand EinTreffer(const QString& zeile, const QString& umring = QStringLiteral("100 200 300 400"))
{
    OrtssucheZustand z;
    z.tab = 1;
    z.listSucheNach = {zeile};
    z.sevGridSuche.push_back({QString(), QStringLiteral("385336.4"), QStringLiteral("5716633.6"), umring});
    z.listIndex = 0;
    return z;
}

}  // namespace

TEST(GazetteerTreffer, KindTable)
{
    struct Fall
    {
        const char* zeile;
        const char* anzeige;   // scale shown before
        const char* ebene1;    // level 1 before
        QStringList aufrufe;
        const char* ebene1Danach;
    };
    const QString mitte = QStringLiteral("Mitte 385336;5716634");
    const QString umring = QStringLiteral("Umring 100 200 300 400");
    const Fall fälle[] = {
        {"Postleitzahlgebiet: 14467 Potsdam", "1:5000", "BB-ALKIS",
         {"Maßstab 100000", "Ebene1 BB-TOP", mitte, umring}, "BB-TOP"},
        // Already at the scale: no scale step, no swap, even from ALKIS.
        {"Postleitzahlgebiet: 14467 Potsdam", "1:100000", "BB-ALKIS", {mitte, umring}, "BB-ALKIS"},
        // The street always sends its scale.
        {"Strasse: Weg, Potsdam", "1:10000", "BB-TOP", {"Maßstab 10000", mitte, umring}, "BB-TOP"},
        {"Strasse: Weg, Potsdam", "1:10000", "BB-ALKIS", {"Ebene1 BB-TOP", "Maßstab 10000", mitte, umring}, "BB-TOP"},
        {"Flurstück: 31/50 - 12192700500031005000", "1:5000", "BB-TOP",
         {"Ebene1 BB-ALKIS", "Ebene2 BB-TOP", "Maßstab 1000", mitte, umring}, "BB-ALKIS"},
        {"Hauskoordinaten: Weg 1", "1:1000", "BB-ALKIS", {mitte, "Punkt 385336 5716634"}, "BB-ALKIS"},
        {"Kreis: Potsdam", "1:5000", "BB-ALKIS",
         {"Ebene1 BB-Verwaltungsgrenzen", "Ebene2 BB-TOP", "Maßstab 250000", mitte, umring}, "BB-Verwaltungsgrenzen"},
        {"Gemarkung: Bornim, Gemeinde: Potsdam", "1:5000", "BB-ALKIS",
         {"Ebene1 BB-Verwaltungsgrenzen", "Ebene2 BB-TOP", "Maßstab 50000", mitte, umring}, "BB-Verwaltungsgrenzen"},
        {"Flur: 5, Gemarkung: 121927=Bornim", "1:10000", "BB-ALKIS",
         {"Ebene1 BB-Flurgrenzen", "Ebene2 BB-TOP", mitte, umring}, "BB-Flurgrenzen"},
        {"Amt: Amt A, Kreis", "1:5000", "BB-TOP",
         {"Ebene1 BB-Verwaltungsgrenzen", "Ebene2 BB-TOP", "Maßstab 100000", mitte, umring}, "BB-Verwaltungsgrenzen"},
        // Other kinds go to 1:100000, guarded against that scale.
        {"Wohnplatz: Xdorf", "1:10000", "BB-ALKIS", {"Maßstab 100000", "Ebene1 BB-TOP", mitte, umring}, "BB-TOP"},
        {"Wohnplatz: Xdorf", "1:100000", "BB-ALKIS", {mitte, umring}, "BB-ALKIS"},
    };
    for (const Fall& f : fälle) {
        FakeKarte k;
        k.anzeige = U(f.anzeige);
        k.ebene[1] = U(f.ebene1);
        OrtssucheZustand z = EinTreffer(U(f.zeile));
        z.txtFKZ = QStringLiteral("alt");
        listSucheNach_Click(z, &k);
        EXPECT_EQ(k.aufrufe, f.aufrufe) << f.zeile << " / " << f.anzeige;
        EXPECT_EQ(k.ebene[1], U(f.ebene1Danach)) << f.zeile;
        EXPECT_EQ(k.ebene[2], QString(U(f.zeile).startsWith(U("Strasse")) || U(f.zeile).startsWith(U("Post")) ||
                                              U(f.zeile).startsWith(U("Haus")) || U(f.zeile).startsWith(U("Wohn"))
                                          ? "ohne"
                                          : "BB-TOP"))
            << f.zeile;
        EXPECT_EQ(z.KooYX, QStringLiteral("385336;5716634"));
        EXPECT_EQ(MapMitteRechtswert, 385336);
        EXPECT_EQ(OrtssucheTreffer, TrimZeichen(U(f.zeile).section(':', 0, 0), " "));
        EXPECT_TRUE(z.listEnabled);
        EXPECT_TRUE(MapAutoZeichnen);
        const QString art = OrtssucheTreffer;
        if (art == "Kreis" || art == "Gemarkung" || art == "Flur") {
            EXPECT_TRUE(z.txtFKZ.isEmpty()) << f.zeile;
        } else if (art == "Flurstück") {
            EXPECT_EQ(z.txtFKZ, QStringLiteral("12192700500031005000"));
        } else {
            EXPECT_EQ(z.txtFKZ, QStringLiteral("alt")) << f.zeile;
        }
        if (art == "Flurstück" || art == "Hauskoordinaten") {
            EXPECT_EQ(OrtssucheKoordinaten, z.KooYX);
        }
    }
}

TEST(GazetteerTreffer, EntryTestsCoordinatesAndCentre)
{
    {   // "ohne Ergebnis", a blank line, no selection: nothing happens.
        for (const char* zeile : {"ohne Ergebnis", "   "}) {
            FakeKarte k;
            OrtssucheZustand z = EinTreffer(U(zeile));
            listSucheNach_Click(z, &k);
            EXPECT_TRUE(k.aufrufe.isEmpty());
            EXPECT_TRUE(z.listEnabled);
        }
        FakeKarte k;
        OrtssucheZustand z = EinTreffer(U("Kreis: X"));
        z.listIndex = -1;
        listSucheNach_Click(z, &k);
        EXPECT_TRUE(k.aufrufe.isEmpty());
    }
    {   // The coordinates tab: the typed pair, 1:10000, ALKIS swapped, the list emptied.
        FakeKarte k;
        OrtssucheZustand z = EinTreffer(U("Kreis: X"));
        z.tab = 3;
        z.txtKoord = QStringLiteral("385336;5716633");
        listSucheNach_Click(z, &k);
        EXPECT_EQ(k.aufrufe, (QStringList{"Mitte 385336;5716633", "Maßstab 10000", "Ebene1 BB-TOP"}));
        EXPECT_TRUE(z.listSucheNach.isEmpty());
        EXPECT_TRUE(z.sevGridSuche.empty());
        // Again: centre and scale already there, nothing is applied.
        k.aufrufe.clear();
        z.listIndex = -1;
        listSucheNach_Click(z, &k);
        EXPECT_TRUE(k.aufrufe.isEmpty());
    }
    {   // The centre of the outline: a 10 m square, not closed; zone digits dropped.
        FakeKarte k;
        OrtssucheZustand z = EinTreffer(U("Strasse: W"), QStringLiteral("33385330  5716630 33385340 5716630 "
                                                                          "33385340 5716640 33385330 5716640"));
        z.chkSchwerpunkt = true;
        listSucheNach_Click(z, &k);
        EXPECT_EQ(z.KooYX, QStringLiteral("385335;5716635"));
        // No pair in the outline: the reference point.
        OrtssucheZustand y = EinTreffer(U("Strasse: W"), QStringLiteral("7"));
        y.chkSchwerpunkt = true;
        listSucheNach_Click(y, &k);
        EXPECT_EQ(y.KooYX, QStringLiteral("385336;5716634"));
    }
    {   // A parcel line with nothing after ":": the box, txtFKZ kept, the end steps run.
        Dienst().einträge.clear();
        FakeKarte k;
        OrtssucheZustand z = EinTreffer(U("Flurstück:"));
        z.txtFKZ = QStringLiteral("alt");
        listSucheNach_Click(z, &k);
        EXPECT_EQ(z.txtFKZ, QStringLiteral("alt"));
        ASSERT_FALSE(Dienst().einträge.empty());
        EXPECT_EQ(Dienst().einträge[0].titel, QStringLiteral("Katavo: suche nach..."));
        EXPECT_TRUE(Dienst().einträge[0].text.startsWith(QStringLiteral("Fehler: [")));
        EXPECT_TRUE(z.listEnabled);
        Dienst().einträge.clear();
    }
}

TEST(GazetteerTreffer, ParcelDetailsLayouts)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + '/';
    const QStringList liste = {
        U("Gemarkung: Bornim, Gemeinde: Potsdam"), U("Gemarkung: Golm, Gemeinde: Potsdam-West"),
        U("Flur: 5, Gemarkung: 121927=Bornim"), U("Flur: 2, Gemarkung: 121928=Golm"),
        U("Flurstück: 31/50 - 12192700500031005000"), U("Flurstück: 7 - 12192800200007000000")};
    struct Fall { int p; const char* fkz; const char* gem; const char* gemeinde; };
    const Fall fälle[] = {
        {0, "", "Bornim", "Potsdam"},
        {3, "", "Golm", "Potsdam-West"},               // the Gemeinde of the earlier Gemarkung line
        {4, "12192700500031005000", "Bornim", "Potsdam"},   // line 4 - 4 = 0
        {5, "12192800200007000000", "Golm", "Potsdam-West"},
    };
    for (const Fall& f : fälle) {
        OrtssucheZustand z;
        z.listSucheNach = liste;
        z.listIndex = f.p;
        z.txtFKZ = U(f.fkz);
        z.txtKreis = QStringLiteral("K");
        z.txtFlur = QStringLiteral("005");
        TrefferDetails(z);
        EXPECT_EQ(z.txtGem, U(f.gem)) << f.p;
        EXPECT_EQ(z.txtGemeinde, U(f.gemeinde)) << f.p;
        EXPECT_EQ(z.txtKreis, QStringLiteral("K")) << f.p;   // no answer table here
    }
    {   // Three lines, the parcel line takes line 0; the description.
        OrtssucheZustand z;
        z.listSucheNach = {liste[0], liste[2], liste[4]};
        z.listIndex = 2;
        z.txtFKZ = QStringLiteral("12192700500031005000");
        z.txtKreis = QStringLiteral("Potsdam");
        z.txtFlur = QStringLiteral("005");
        TrefferDetails(z);
        EXPECT_EQ(z.txtGem, QStringLiteral("Bornim"));
        EXPECT_EQ(OrtssucheErgebnisText,
                  QStringLiteral("Kreis: Potsdam, Gemeinde: Potsdam, Gemarkung: Bornim, Flur: 5, Flst: 31/50"));
        z.txtFKZ = QStringLiteral("12192700500031000000");
        TrefferDetails(z);
        EXPECT_TRUE(OrtssucheErgebnisText.endsWith(QStringLiteral(", Flst: 31")));
        z.listSucheNach = {U("Kreis: X")};
        z.listIndex = 0;
        z.txtGemeinde.clear();
        TrefferDetails(z);
        EXPECT_TRUE(OrtssucheErgebnisText.isEmpty());
    }
    {   // A parcel line in a list not made of three groups: the box, both fields empty.
        Dienst().einträge.clear();
        OrtssucheZustand z;
        z.listSucheNach = {U("Flurstück: 1 - 1"), U("x"), U("y"), U("z")};
        z.listIndex = 0;
        z.txtGem = "a", z.txtGemeinde = "b";
        TrefferDetails(z);   // 0 - 8/3 rounds to -3
        EXPECT_EQ(Dienst().einträge.size(), 1u);
        EXPECT_TRUE(z.txtGemeinde.isEmpty());
        Dienst().einträge.clear();
    }
}

TEST(GazetteerTreffer, DetailsFromAnswerTableBindTheKey)
{
    // The test asks at its end that no box was shown: boxes of earlier tests do not count.
    Dienst().einträge.clear();
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + '/';
    {
        // The file name differs in case from the one the search writes.
        Datenbank db = Datenbank::Erstellen(dir.filePath("TMP_DAO_GAZ_" + EigenerProzess() + ".sqlite"));
        db.Ausführen(QStringLiteral("CREATE TABLE XML (XMLId TEXT, \"iso19112:geographicIdentifier\" TEXT, "
                                    "\"dog:kreisname\" TEXT, \"dog:gemeindename\" TEXT)"));
        db.Ausführen(QStringLiteral("INSERT INTO XML VALUES ('1', 'x''y', 'Kq', 'Gq'), "
                                    "('2', '12192700500031005000', 'Potsdam', 'Potsdam'), ('3', '12192700500031005000', 'K3', 'G3')"));
        db.Schließen();
    }
    OrtssucheZustand z;
    z.listSucheNach = {U("Kreis: X")};
    z.listIndex = 0;
    z.txtFKZ = QStringLiteral("12192700500031005000");
    TrefferDetails(z);
    EXPECT_EQ(z.txtKreis, QStringLiteral("Potsdam"));   // the first matching row
    EXPECT_EQ(z.gridDAOZeilen.size(), 3u);
    // A quote in the key is a value, not SQL; LIKE keeps its wildcard: "_" matches any.
    z.txtFKZ = QStringLiteral("x'y_________________").left(20);
    z.txtKreis.clear();
    TrefferDetails(z);
    EXPECT_TRUE(z.txtKreis.isEmpty());
    z.txtFKZ = QStringLiteral("121927005000310050_0");
    TrefferDetails(z);
    EXPECT_EQ(z.txtKreis, QStringLiteral("Potsdam"));
    // 19 characters: not looked up.
    z.txtKreis = QStringLiteral("alt");
    z.txtFKZ = QStringLiteral("1219270050003100500");
    z.gridDAOZeilen.clear();
    TrefferDetails(z);
    EXPECT_EQ(z.txtKreis, QStringLiteral("alt"));
    EXPECT_TRUE(z.gridDAOZeilen.empty());
    EXPECT_TRUE(Dienst().einträge.empty()) << Dienst().LetzterText().toStdString();
}

// A street hit moves the map to the middle of its line, however few its points, with the
// centre box off; the hit list comes from the answer table as the search reads it.
TEST(GazetteerTreffer, EineStraßeAusZweiPunktenZeigtDieMitteIhrerLinie)
{
    Testordner dir;
    const QString datei = dir.filePath(QStringLiteral("antwort.sqlite"));
    {
        Datenbank db = Datenbank::Erstellen(datei);
        db.Ausführen(QStringLiteral("CREATE TABLE XML (XMLId TEXT, typename TEXT, \"gml:posList\" TEXT, "
                                    "\"iso19112:geographicIdentifier\" TEXT, \"iso19112:parent\" TEXT)"));
        db.Ausführen(QStringLiteral(
            "INSERT INTO XML VALUES ('1', 'Strassen', '385300 5716600 385400 5716700', 'Kurzweg', 'Potsdam'), "
            "('2', 'Strassen', '385300 5716600 385350 5716650 385400 5716700', 'Langweg', 'Potsdam'), "
            "('3', 'Strassen', '385300 5716600 385300 5716600', 'Stichweg', 'Potsdam')"));
        db.Schließen();
    }
    OrtssucheZustand z;
    ASSERT_TRUE(XMLGazetteerAuswerten(datei, QStringLiteral("XML"), z)) << Dienst().LetzterText().toStdString();
    ASSERT_EQ(z.listSucheNach.size(), 3);
    const char* mitte[] = {"Mitte 385350;5716650", "Mitte 385350;5716650", "Mitte 385300;5716600"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(z.listSucheNach[i].toStdString());
        FakeKarte k;
        z.listIndex = i;
        z.chkSchwerpunkt = false;
        listSucheNach_Click(z, &k);
        EXPECT_TRUE(k.aufrufe.contains(QString::fromUtf8(mitte[i]))) << k.aufrufe.join(" | ").toStdString();
    }
}
