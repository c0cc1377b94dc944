// The grid work of the layer control window: the column check, taking services into the
// selection, the switch cells, the "AN" header, moves, the slide show's steps and writing
// the display settings back into the list file.
#include "services/ebenen_raster.h"

#include "common/datagrid.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// A service grid as the list file holds it.
void Dienste(DataGrid& g, const QStringList& namen)
{
    for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl", "Transparenz", "Maßstab", "vTransparenz",
                          "vHelligkeit", "vKontrast", "vInvers", "vSW", "vTxt", "vGrau", "vStyle", "Style", "Ebene"})
        g.SpalteHinzufügen(U(k), U(k), 1000, 0, true,
                           QString(k).startsWith('v') && QString(k).size() <= 7 && QString(k) != "vKontrast" &&
                                   QString(k) != "vTransparenz" && QString(k) != "vHelligkeit"
                               ? SpaltenArt::Häkchen
                               : SpaltenArt::Text);
    for (int i = 0; i < namen.size(); ++i) {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "id", QString::number(i + 1));
        g.SetzeZelle(z, "Web-Service", namen[i]);
        g.SetzeZelle(z, "URL", "http://127.0.0.1/" + namen[i]);
        g.SetzeZelle(z, "LayerAuswahl", "true,false,true");
    }
}

QStringList Spalte(const DataGrid& g, const char* k)
{
    QStringList s;
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
        s << g.Zelle(r, U(k));
    return s;
}

TEST(EbenenRaster, SpalteVorhanden)
{
    DataGrid g;
    g.SpalteHinzufügen("vSW", "vSW", 500, 0, true, SpaltenArt::Häkchen);
    EXPECT_TRUE(SpalteVorhanden(&g, "vSW", true, "2"));
    EXPECT_EQ(g.SpaltenAnzahl(), 1);
    EXPECT_FALSE(SpalteVorhanden(&g, "vsw", true, "2"));   // keys differ by case
    EXPECT_EQ(g.SpaltenAnzahl(), 2);
    EXPECT_EQ(g.Spalte(2)->art, SpaltenArt::Häkchen);
    EXPECT_EQ(g.Spalte(2)->titel, "vsw");
    EXPECT_EQ(g.Spalte(2)->breite, 1000);
    EXPECT_TRUE(SpalteVorhanden(&g, "vsw", true, "2"));
    EXPECT_FALSE(SpalteVorhanden(&g, "Style", false, ""));
    EXPECT_EQ(g.SpaltenAnzahl(), 2);
    EXPECT_FALSE(SpalteVorhanden(nullptr, "x", true, ""));
}

TEST(EbenenRaster, UebernehmenSchaltenKopfUndStil)
{
    DataGrid d, a;
    Dienste(d, {"Luftbild grau", "Karte", "Relief"});
    Dienste(a, {});
    AuswahlGridEinrichten(a);
    for (int r : {1, 2, 3})
        EXPECT_EQ(DienstÜbernehmen(d, a, r, false), r);
    EXPECT_EQ(DienstÜbernehmen(d, a, 2, false), -1);   // already chosen
    EXPECT_EQ(DienstÜbernehmen(d, a, 0, false), 0);
    EXPECT_EQ(Spalte(a, "Ebene"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Spalte(a, "EbeneEinAus"), (QStringList{"True", "True", "True"}));
    EXPECT_EQ(DienstÜbernehmen(d, a, 2, true), 4);     // a quick selection may take it twice

    // A display switch changes both grids; the on/off switch only the selection.
    ASSERT_TRUE(SchalterUmschalten(a, d, 2, "vGrau"));
    EXPECT_EQ(a.Zelle(2, "vGrau"), "True");
    EXPECT_EQ(d.Zelle(2, "vGrau"), "True");
    ASSERT_TRUE(SchalterUmschalten(a, d, 2, "EbeneEinAus"));
    EXPECT_EQ(a.Zelle(2, "EbeneEinAus"), "False");
    EXPECT_FALSE(SchalterUmschalten(a, d, 2, "URL"));
    // The style switch makes the style list from the service row.
    ASSERT_TRUE(SchalterUmschalten(a, d, 1, "vStyle"));
    EXPECT_EQ(a.Zelle(1, "Style"), "grau,grau");
    EXPECT_EQ(d.Zelle(1, "Style"), "");
    ASSERT_TRUE(SchalterUmschalten(a, d, 1, "vStyle"));
    EXPECT_EQ(a.Zelle(1, "Style"), "");

    // The link to the service row holds even when `id` is stale.
    a.SetzeZelle(3, "id", "1");
    ASSERT_TRUE(SchalterUmschalten(a, d, 3, "vSW"));
    EXPECT_EQ(d.Zelle(3, "vSW"), "True");
    EXPECT_EQ(d.Zelle(1, "vSW"), "False");

    // "AN": row 1 on switches all but the last off; then all on again.
    KopfKlickAN(a);
    EXPECT_EQ(Spalte(a, "EbeneEinAus"), (QStringList{"False", "False", "False", "True"}));
    EXPECT_EQ(Spalte(a, "DateiLoad"), (QStringList{"?", "?", "?", ""}));
    // The only switched-on row cannot be switched off.
    ASSERT_TRUE(SchalterUmschalten(a, d, 4, "EbeneEinAus"));
    EXPECT_EQ(a.Zelle(4, "EbeneEinAus"), "True");
    KopfKlickAN(a);
    EXPECT_EQ(Spalte(a, "EbeneEinAus"), (QStringList{"True", "True", "True", "True"}));

    EXPECT_EQ(KopfTooltip("Load"), "Dienst geladen");
    EXPECT_EQ(KopfTooltip("STY"), "Grafik lt. Style");
    EXPECT_EQ(KopfTooltip("ab M 1:"), "");
}

TEST(EbenenRaster, VerschiebenLoeschenUndDemo)
{
    DataGrid d, a;
    Dienste(d, {"A", "B", "C", "D", "E"});
    Dienste(a, {});
    AuswahlGridEinrichten(a);
    for (int r = 1; r <= 5; ++r)
        DienstÜbernehmen(d, a, r, false);
    struct Fall { int z; QString aktion; bool getan; int aktuell; QStringList folge; };
    const std::vector<Fall> fälle = {
        {3, "vor", true, 2, {"A", "C", "B", "D", "E"}},
        {1, "vor", false, 0, {"A", "C", "B", "D", "E"}},
        {1, "first", false, 0, {"A", "C", "B", "D", "E"}},
        {5, U("zurück"), false, 0, {"A", "C", "B", "D", "E"}},
        {4, "first", true, 1, {"D", "A", "C", "B", "E"}},
        {2, U("zurück"), true, 3, {"D", "C", "A", "B", "E"}},
        {1, "last", true, 5, {"C", "A", "B", "E", "D"}},
    };
    for (const Fall& f : fälle) {
        int aktuell = 0;
        EXPECT_EQ(AuswahlZeileVerschieben(a, f.z, f.aktion, &aktuell), f.getan) << f.aktion.toStdString();
        EXPECT_EQ(aktuell, f.aktuell) << f.aktion.toStdString();
        EXPECT_EQ(Spalte(a, "Web-Service"), f.folge) << f.aktion.toStdString();
        EXPECT_EQ(Spalte(a, "Ebene"), (QStringList{"1", "2", "3", "4", "5"}));
    }
    // Deleting the only switched-on row switches row 1 on; the last row becomes current.
    for (int r = 1; r <= 5; ++r)
        a.SetzeZelle(r, "EbeneEinAus", r == 2 ? "True" : "False");
    int aktuell = 0;
    ASSERT_TRUE(AuswahlZeileVerschieben(a, 2, "delete", &aktuell));
    EXPECT_EQ(aktuell, 4);
    EXPECT_EQ(Spalte(a, "Web-Service"), (QStringList{"C", "B", "E", "D"}));
    EXPECT_EQ(Spalte(a, "EbeneEinAus"), (QStringList{"True", "False", "False", "False"}));

    // Slide show: four rows give 1+4, 2+4, 3+4, 1+4.
    int nr = 0;
    for (const QStringList& erwartet : {QStringList{"True", "False", "False", "True"}, QStringList{"False", "True", "False", "True"},
                                        QStringList{"False", "False", "True", "True"}, QStringList{"True", "False", "False", "True"}}) {
        ASSERT_TRUE(DemoSchritt(a, nr));
        EXPECT_EQ(Spalte(a, "EbeneEinAus"), erwartet);
    }
    // Rows removed during the show: the step starts again at row 1.
    nr = 4;
    AuswahlZeileVerschieben(a, 4, "delete", &aktuell);
    ASSERT_TRUE(DemoSchritt(a, nr));
    EXPECT_EQ(Spalte(a, "EbeneEinAus"), (QStringList{"True", "False", "True"}));
    // One row: always on.
    DataGrid eins;
    Dienste(eins, {"X"});
    AuswahlGridEinrichten(eins);
    DienstÜbernehmen(d, eins, 1, false);
    nr = 0;
    ASSERT_TRUE(DemoSchritt(eins, nr));
    EXPECT_EQ(eins.Zelle(1, "EbeneEinAus"), "True");
    DataGrid leer;
    EXPECT_FALSE(DemoSchritt(leer, nr));
    // The last row of the selection cannot be deleted.
    EXPECT_FALSE(AuswahlZeileVerschieben(eins, 1, "delete", &aktuell));
}

TEST(EbenenRaster, DarstellungZurueckschreiben)
{
    Testordner t;
    const QString datei = t.path() + "/WebService.fil";
    DataGrid liste;
    for (const char* k : {"id", "Web-Service", "URL", "Transparenz", "vTransparenz", "Sonst"})
        liste.SpalteHinzufügen(U(k), U(k), 1000);
    for (int i = 1; i <= 9; ++i) {
        const int z = liste.ZeileHinzufügen();
        liste.SetzeZelle(z, "id", QString::number(i));
        liste.SetzeZelle(z, "Web-Service", "D" + QString::number(i));
        liste.SetzeZelle(z, "URL", "http://h/" + QString::number(i));
        liste.SetzeZelle(z, "Sonst", "s" + QString::number(i));
    }
    ASSERT_TRUE(liste.DateiSpeichern(datei));

    DataGrid d, a, arbeit;
    ASSERT_TRUE(d.DateiLaden(datei));
    ASSERT_TRUE(a.DateiLaden(datei));
    for (const auto& s : GarantierteSpalten()) {
        SpalteVorhanden(&d, s.first, true, s.second);
        SpalteVorhanden(&a, s.first, true, s.second);
    }
    AuswahlGridEinrichten(a);
    for (int r : {2, 5, 9})
        DienstÜbernehmen(d, a, r, false);
    for (int r = 1; r <= 3; ++r) {
        a.SetzeZelle(r, "vTransparenz", QString::number(10 * r));
        a.SetzeZelle(r, "vGrau", "True");
    }

    // Meanwhile the catalogue saved the list with a row inserted at the top and D9 removed.
    liste.SetzeZelle(9, "Web-Service", "anders");
    DataGrid neu;
    for (const char* k : {"id", "Web-Service", "URL", "Transparenz", "vTransparenz", "Sonst"})
        neu.SpalteHinzufügen(U(k), U(k), 1000);
    const int oben = neu.ZeileHinzufügen();
    neu.SetzeZelle(oben, "Web-Service", "Neu");
    for (int i = 1; i <= 8; ++i) {
        const int z = neu.ZeileHinzufügen();
        for (int s = 1; s <= 6; ++s)
            neu.SetzeZelle(z, s, liste.Zelle(i, s));
    }
    ASSERT_TRUE(neu.DateiSpeichern(datei));

    const RückschreibErgebnis e = DarstellungZurückschreiben(arbeit, a, datei);
    EXPECT_TRUE(e.geladen && e.gespeichert) << e.fehler.toStdString();
    EXPECT_EQ(e.nichtZugeordnet, QStringList{"D9"});
    DataGrid gelesen;
    ASSERT_TRUE(gelesen.DateiLaden(datei));
    ASSERT_GT(gelesen.SpaltenNummer("vGrau"), 0);
    EXPECT_EQ(gelesen.Spalte("vGrau")->art, SpaltenArt::Häkchen);
    // D2 and D5 now stand one row lower: found by name and address, not by the stale id.
    EXPECT_EQ(gelesen.Zelle(3, "Web-Service"), "D2");
    EXPECT_EQ(gelesen.Zelle(3, "vTransparenz"), "10");
    EXPECT_EQ(gelesen.Zelle(6, "vTransparenz"), "20");
    EXPECT_EQ(gelesen.Zelle(6, "vGrau"), "True");
    EXPECT_EQ(gelesen.Zelle(2, "vTransparenz"), "");
    EXPECT_EQ(gelesen.Zelle(6, "Sonst"), "s5");

    // A list that cannot be loaded is not overwritten.
    Anlegen(datei, "kein Grid");
    const RückschreibErgebnis f = DarstellungZurückschreiben(arbeit, a, datei);
    EXPECT_FALSE(f.geladen);
    EXPECT_FALSE(f.gespeichert);
    EXPECT_EQ(Bytes(datei), "kein Grid");
}

}  // namespace
