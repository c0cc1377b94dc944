#include "common/datagrid.h"
#include "common/meldung.h"
#include "common/dialognamen.h"
#include "mainwindow/gemflurliste.h"
#include "mainwindow/spalten.h"
#include "mainwindow/suche.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Zeile
{
    const char* gemarkung;
    const char* gemSchlüssel;
    const char* flur;
    const char* flurstück;
    const char* blatt;
    const char* position;
    const char* name;
};

// A small main grid with the 34 columns of a WLDGE load plus `ID_GG`.
void Füllen(DataGrid& g, std::initializer_list<Zeile> zeilen)
{
    GridSpaltenAnlegen(g, DateiTypWLDGE);
    g.SpalteHinzufügen("ID_GG", "ID_GG", 600);
    for (const Zeile& z : zeilen) {
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Gemarkung", z.gemarkung);
        g.SetzeZelle(r, "Gemarkungsschlüssel", z.gemSchlüssel);
        g.SetzeZelle(r, "Flur", z.flur);
        g.SetzeZelle(r, "Flurstück", z.flurstück);
        g.SetzeZelle(r, "Grundbuchblatt", z.blatt);
        g.SetzeZelle(r, "Eigentümerposition", z.position);
        g.SetzeZelle(r, "Name", z.name);
    }
    g.SetzeSperre(false);
}

// The same parcels as the WLDGE readers and the NAS transfer store them.
void WLDGEGrid(DataGrid& g)
{
    Füllen(g, {{"Nord", "051234", "003", "00012/003", "00815", "1", "Meier, Anna"},
               {"Nord", "051234", "003", "00012/003", "00815", "2", "Meier, Bernd"},
               {"Nord", "051234", "004", "00007/000", "00900", "1", "Schulz"},
               {"Süd", "051235", "003", "00012/003", "01000", "1", "Meierhof"}});
}

void ALKISGrid(DataGrid& g)
{
    Füllen(g, {{"Nord", "051234", "0003", "00012/0003", "0000815", "0001", "Meier, Anna"},
               {"Nord", "051234", "0003", "00012/0003", "0000815", "0002", "Meier, Bernd"},
               {"Nord", "051234", "0004", "00007/0000", "0000900", "0001", "Schulz"},
               {"Süd", "051235", "0003", "00012/0003", "0001000", "0001", "Meierhof"}});
}

struct Lauf
{
    SuchEingabe e;
    SuchZustand z;
    QString status;
    bool gefunden = false;
    void Suchen(DataGrid& g, const SuchStellen& st)
    {
        SuchDienste d;
        d.status = [this](const QString& t) { status = t; };
        gefunden = GridSuchen(g, e, z, st, d);
    }
};

std::vector<int> Ausgewählt(const DataGrid& g)
{
    std::vector<int> r;
    for (int i = 1; i <= g.ZeilenAnzahl(); ++i)
        if (g.Ausgewählt(i))
            r.push_back(i);
    return r;
}

}  // namespace

TEST(Suchbegriff, Normalisieren)
{
    const SuchStellen alkis = SuchStellenFür(Datenart::ALKIS);
    const SuchStellen wldge = SuchStellenFür(Datenart::WLDGE);
    struct Fall
    {
        const char* feld;
        const char* begriff;
        SuchStellen stellen;
        const char* erwartet;
    };
    const Fall fälle[] = {
        {"Fläche", "1234", alkis, "000001234"},
        {"Grundbuchblatt", "815", alkis, "0000815"},
        {"Flur", "3", alkis, "0003"},
        {"Flur", "12345", alkis, "12345"},
        {"Flur", "a", alkis, "a"},
        {"Flurstück", "7", alkis, "00007/0000"},
        {"Flurstück", "7/1", alkis, "00007/0001"},
        {"Flurstück", "7_1", alkis, "00007_0001"},
        {"Flurstück", "7a/1", alkis, "7a/0001"},
        {"Flurstück", "12_3/4", alkis, "00012_3/4"},  // split at the first "_" only
        {"Flurstück", "12/", alkis, "00012/"},
        {"flur", "3", alkis, "3"},                     // field names compare exactly
        {"Name", "Meier", alkis, "Meier"},
        // The widths the WLDGE readers store.
        {"Flur", "3", wldge, "003"},
        {"Flurstück", "12/3", wldge, "00012/003"},
        {"Flurstück", "12", wldge, "00012/000"},
        {"Grundbuchblatt", "815", wldge, "00815"},
        {"Grundbuchblatt", "815", SuchStellenFür(Datenart::WLDGEVollständig), "000815"},
        {"Grundbuchblatt", "815", SuchStellenFür(Datenart::WLDGE35), "815"},
        {"Flur", "3", SuchStellenFür(Datenart::ALBXML), "003"},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(SuchbegriffNormalisieren(f.feld, f.begriff, f.stellen), f.erwartet)
            << f.feld << " " << f.begriff;
}

TEST(GridSuche, PrefixSucheFindetNachWLDGEUndALKIS)
{
    struct Fall
    {
        void (*füllen)(DataGrid&);
        Datenart art;
    };
    for (const Fall f : {Fall{WLDGEGrid, Datenart::WLDGE}, Fall{ALKISGrid, Datenart::ALKIS}}) {
        for (const auto& [feld, begriff] : std::vector<std::pair<QString, QString>>{
                 {"Flurstück", "12/3"}, {"Flur", "3"}, {"Grundbuchblatt", "815"}}) {
            DataGrid g;
            f.füllen(g);
            Lauf l;
            l.e = {begriff, feld, feld, "", "", ""};
            l.Suchen(g, SuchStellenFür(f.art));
            EXPECT_TRUE(l.gefunden) << feld.toStdString() << " " << int(f.art);
            // The widths read from the rows give the same result (grid files).
            const SuchStellen gelesen = SuchStellenAusGrid(g);
            EXPECT_EQ(SuchbegriffNormalisieren(feld, begriff, gelesen), l.e.begriff);
        }
    }
    // The ALKIS widths on WLDGE rows find nothing: the padding must follow the data.
    DataGrid g;
    WLDGEGrid(g);
    Lauf l;
    l.e = {"12/3", "Flurstück", "Flurstück", "", "", ""};
    l.Suchen(g, SuchStellenFür(Datenart::ALKIS));
    EXPECT_FALSE(l.gefunden);
}

// A grid file tells its widths only through its rows. Sheet numbers stored as plain
// numbers (no leading zero) mean the term is taken as typed; the other widths still come
// from the rows, also when the first rows hold no usable cell.
TEST(GridSuche, StellenAusDenZeilenAuchBeiBlattOhneFührendeNull)
{
    struct Fall
    {
        std::initializer_list<Zeile> zeilen;
        int flur, zähler, nenner, blatt;
    };
    const Fall fälle[] = {
        {{{"Nord", "051234", "003", "00012/003", "815", "1", "Meier"},
          {"Nord", "051234", "004", "00007/000", "1000", "1", "Schulz"}}, 3, 5, 3, 0},
        {{{"Nord", "051234", "", "", "", "1", "Leer"},
          {"Nord", "051234", "x3", "7a/1", "B12", "1", "Unlesbar"},
          {"Nord", "051234", "03", "0012/03", "900", "1", "Meier"},
          {"Nord", "051234", "004", "00007/000", "00900", "1", "Schulz"}}, 2, 4, 2, 0},
        {{{"Nord", "051234", "", "", "", "1", "Leer"},
          {"Nord", "051234", "003", "00012/003", "000815", "1", "Meier"},
          {"Nord", "051234", "004", "00007/000", "1000", "1", "Schulz"}}, 3, 5, 3, 6},
        {{{"Nord", "051234", "", "", "", "1", "Leer"}}, 4, 5, 4, 7},  // nothing to read: ALKIS
    };
    for (const Fall& f : fälle) {
        DataGrid g;
        Füllen(g, f.zeilen);
        const SuchStellen st = SuchStellenAusGrid(g);
        EXPECT_EQ(st.flur, f.flur);
        EXPECT_EQ(st.zähler, f.zähler);
        EXPECT_EQ(st.nenner, f.nenner);
        EXPECT_EQ(st.grundbuchblatt, f.blatt);
        EXPECT_EQ(st.fläche, 9);
    }

    // Searching with those widths finds the plain sheet number and the padded parcel.
    DataGrid g;
    Füllen(g, {{"Nord", "051234", "003", "00012/003", "815", "1", "Meier"},
               {"Nord", "051234", "004", "00007/000", "1000", "1", "Schulz"}});
    const SuchStellen st = SuchStellenAusGrid(g);
    struct Suche { const char* feld; const char* begriff; const char* normalisiert; int zeile; };
    for (const Suche& s : {Suche{"Grundbuchblatt", "1000", "1000", 2}, Suche{"Grundbuchblatt", "815", "815", 1},
                           Suche{"Flurstück", "7", "00007/000", 2}, Suche{"Flur", "4", "004", 2}}) {
        Lauf l;
        l.e = {s.begriff, s.feld, s.feld, "", "", ""};
        l.Suchen(g, st);
        EXPECT_TRUE(l.gefunden) << s.feld << " " << s.begriff;
        EXPECT_EQ(l.e.begriff, s.normalisiert);
        EXPECT_EQ(g.Zelle(g.AktuelleZeile(), "Name"), s.zeile == 1 ? "Meier" : "Schulz") << s.begriff;
    }
}

TEST(GridSuche, NamensanfangWähltGleicheNamenDanach)
{
    DataGrid g;
    Füllen(g, {{"Nord", "1", "001", "00001/000", "1", "1", "Meierhof"},
               {"Nord", "1", "001", "00002/000", "2", "1", "Meier"},
               {"Nord", "1", "001", "00003/000", "3", "1", "Meier"},
               {"Nord", "1", "001", "00004/000", "4", "1", "Meier"},
               {"Nord", "1", "001", "00005/000", "5", "1", "Maier"}});
    Lauf l;
    l.e = {"Mei", "Name", "Name", "", "", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    ASSERT_TRUE(l.gefunden);
    // Sorted by name: Maier, Meier x3, Meierhof; the hit is the first Meier.
    EXPECT_EQ(l.z.GefundeneZeile, 2);
    EXPECT_EQ(g.AktuelleZeile(), 2);
    EXPECT_EQ(Ausgewählt(g), (std::vector<int>{2, 3, 4}));  // the hit and the Meier rows after it
    EXPECT_EQ(l.status, "3 Zeile(n) selektiert  ");
    EXPECT_EQ(l.z.LetzterSuchtreffer, 2);
    EXPECT_EQ(l.z.SortierSpalten, "20, 6, 7, 20, 11, 19, 14");
    EXPECT_FALSE(g.Gesperrt());
}

TEST(GridSuche, GemarkungUndFlurFilter)
{
    DataGrid g;
    WLDGEGrid(g);
    Dienst().einträge.clear();
    Lauf l;
    // Gemarkung filled: the Nord hits come first after the sort by Gemarkung key; "Süd" skips them.
    l.e = {"12/3", "Flurstück", "Flurstück", "Süd", "003", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    ASSERT_TRUE(l.gefunden);
    EXPECT_EQ(g.Zelle(l.z.GefundeneZeile, "Gemarkung"), "Süd");
    EXPECT_EQ(l.z.SortierSpalten, "6, 7, 14, 14, 19, 14");

    // The Flur box is compared as typed: 3 is not 003. A hit in the last row that fails the
    // filter ends the search as having no hit.
    const int vorher = l.z.LetzterSuchtreffer;
    l.e = {"12/3", "Flurstück", "Flurstück", "Süd", "3", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    EXPECT_FALSE(l.gefunden);
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_EQ(Dienst().LetzterText(),
              "Der Suchbegriff <00012/003> Gemarkung: Süd, Flur: 3 wurde nicht gefunden!   ");
    EXPECT_EQ(Dienst().einträge.back().titel, "Katavo");
    EXPECT_EQ(g.AktuelleZeile(), vorher);  // back to the last hit

    // "*" as Gemarkung matches no Gemarkung.
    l.e = {"12/3", "Flurstück", "Flurstück", "*", "*", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    EXPECT_FALSE(l.gefunden);

    // Without Gemarkung the short message.
    l.e = {"99", "Flurstück", "Flurstück", "", "", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    EXPECT_EQ(Dienst().LetzterText(), "Der Suchbegriff <00099/000> wurde nicht gefunden!   ");
    EXPECT_EQ(l.z.SortierSpalten, "14, 6, 7, 14, 11, 19, 14");

    // Only Flur filled.
    l.e = {"12/3", "Flurstück", "Name", "", "003", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    EXPECT_TRUE(l.gefunden);
    EXPECT_EQ(l.z.SortierSpalten, "14, 7, 6, 20, 19, 14");
    // Rows after the hit with the same parcel and Flur are selected (all three 12/3 rows).
    EXPECT_EQ(Ausgewählt(g).size(), 3u);
}

TEST(GridSuche, LeererBegriffUndStempelansicht)
{
    DataGrid g;
    WLDGEGrid(g);
    Dienst().einträge.clear();
    Lauf l;
    l.e = {"   ", "Name", "Name", "", "", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    EXPECT_FALSE(l.gefunden);
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_EQ(l.e.begriff, "   ");
    EXPECT_EQ(g.Zelle(1, "Name"), "Meier, Anna");  // not sorted

    // In the stamp view the hit and the rows that belong are ticked and numbered.
    l.z.MarkierteZeile = 5;
    l.e = {"Meier,", "Name", "Name", "", "", "AL-amtl.Lageplan"};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    ASSERT_TRUE(l.gefunden);
    const int t = l.z.GefundeneZeile;
    EXPECT_TRUE(g.Häkchen(t, g.SpaltenNummer("checkdruck")));
    EXPECT_EQ(g.Zelle(t, "ID_GG"), " 6");
    EXPECT_EQ(l.z.MarkierteZeile, 6);  // "Meier, Bernd" differs: only the hit

    // With owners per parcel the grid is sorted by the sort field alone.
    l.z.EigentümerJeFlurstückWert = true;
    l.z.SortierSpalten = "unverändert";
    l.e = {"Sch", "Name", "Grundbuchblatt", "", "", ""};
    l.Suchen(g, SuchStellenFür(Datenart::WLDGE));
    EXPECT_TRUE(l.gefunden);
    EXPECT_EQ(l.z.SortierSpalten, "unverändert");
    EXPECT_EQ(g.Zelle(1, "Grundbuchblatt"), "00815");
}

TEST(SuchPanel, KästchenUndEnter)
{
    DataGrid g;
    WLDGEGrid(g);
    SuchZustand z;
    SuchPanel p(&g, &z);
    p.stellen = SuchStellenFür(Datenart::WLDGE);
    QString status;
    p.status = [&](const QString& t) { status = t; };
    FeldListeFüllen(p.KatavoSuchenInFeld, p.KatavoSortierenNachFeld, nullptr);

    struct Fall
    {
        const char* eintrag;
        const char* gemarkung;
        const char* flur;
    };
    for (const Fall& f : {Fall{"Musterdorf, Flur: 3", "Musterdorf", "3"},
                          Fall{"Musterdorf, 003", "Musterdorf", "003"},
                          Fall{"A, 1, 2", "A", "1"}}) {
        p.KatavoSuchbegriffGemarkung->clear();
        p.KatavoSuchbegriffGemarkung->addItem(f.eintrag);
        p.KatavoSuchbegriffGemarkung->setCurrentIndex(0);
        p.KatavoSuchbegriffGemarkung_Click();
        EXPECT_EQ(p.KatavoSuchbegriffGemarkung->currentText(), f.gemarkung);
        EXPECT_EQ(p.KatavoSuchbegriffFlur->text(), f.flur);
    }
    p.KatavoSuchbegriffFlur->setText("7");
    p.KatavoSuchbegriffGemarkung->setEditText("ohneKomma");
    p.KatavoSuchbegriffGemarkung_Click();
    EXPECT_EQ(p.KatavoSuchbegriffFlur->text(), "7");
    p.KatavoSuchbegriffGemarkung->setEditText("*");
    EXPECT_EQ(p.KatavoSuchbegriffFlur->text(), "*");
    p.KatavoSuchbegriffGemarkung->setEditText("");
    EXPECT_EQ(p.KatavoSuchbegriffFlur->text(), "");

    p.KatavoSuchenInFeld->setCurrentIndex(5);
    p.KatavoSuchenInFeld_Click();
    EXPECT_EQ(p.KatavoSortierenNachFeld->currentIndex(), 5);

    // Enter in the term box runs the search and leaves the rewritten term selected.
    p.KatavoSuchenInFeld->setCurrentIndex(p.KatavoSuchenInFeld->findText("Flurstück"));
    p.KatavoSuchbegriff->setText("12/3");
    QTest::keyClick(p.KatavoSuchbegriff, Qt::Key_Return);
    EXPECT_EQ(p.KatavoSuchbegriff->text(), "00012/003");
    EXPECT_EQ(p.KatavoSuchbegriff->selectedText(), "00012/003");
    EXPECT_EQ(status, "3 Zeile(n) selektiert  ");
    EXPECT_EQ(z.GefundeneZeile, 2);  // 00007/000 sorts first
}

// A delivery's Gemarkung names that no list would show as themselves: the Gemarkung box's
// list draws each pair through the escape, one line high as a plain one, and the pair the
// user picks puts the very name into the box's field.
TEST(SuchPanel, GemarkungslisteZeigtNamenEscapt)
{
    DataGrid g;
    GridSpaltenAnlegen(g, DateiTypWLDGE);
    const auto& fälle = FeindlicheNamen();
    for (const FeindlicherName& f : fälle) {
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Gemarkung", f.roh);
        g.SetzeZelle(r, "Flur", "003");
    }
    g.SetzeSperre(false);
    SuchZustand z;
    SuchPanel p(&g, &z);
    QComboBox* box = p.KatavoSuchbegriffGemarkung;
    BoxGemFlurFüllen(g, box);
    ASSERT_EQ(box->count(), int(fälle.size()));
    box->addItem("Nord, 003");
    const auto* delegat = dynamic_cast<const NamenDelegat*>(box->view()->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const int höhe = box->view()->sizeHintForIndex(box->model()->index(box->count() - 1, 0)).height();
    for (const FeindlicherName& f : fälle) {
        const int i = box->findText(f.roh + ", 003");
        ASSERT_GE(i, 0) << qPrintable(f.gezeigt);
        EXPECT_EQ(delegat->Gezeigt(box->model()->index(i, 0)), f.gezeigt + ", 003");
        EXPECT_EQ(box->view()->sizeHintForIndex(box->model()->index(i, 0)).height(), höhe) << qPrintable(f.gezeigt);
        box->setCurrentIndex(i);
        p.KatavoSuchbegriffGemarkung_Click();
        EXPECT_EQ(box->currentText(), f.roh);
    }
}

// Enter in the term box, typed for real into a shown panel: the grid scrolls so that three
// rows stand above the hit (none above a hit in the first rows), the hit is the current
// row, and it is selected with the next owner of the same parcel.
TEST(SuchPanel, TrefferDreiZeilenUnterDemOberenRandUndAusgewählt)
{
    QWidget fenster;
    auto* g = new DataGrid(&fenster);
    std::vector<std::string> flurstücke;
    GridSpaltenAnlegen(*g, DateiTypWLDGE);
    // 40 parcels of one owner each, parcel 25 with two: rows 25 and 26 after the sort.
    for (int i = 1; i <= 40; ++i) {
        for (int eigentümer = 1; eigentümer <= (i == 25 ? 2 : 1); ++eigentümer) {
            const int r = g->ZeileHinzufügen();
            g->SetzeZelle(r, "Gemarkung", "Nord");
            g->SetzeZelle(r, "Gemarkungsschlüssel", "051234");
            g->SetzeZelle(r, "Flur", "0001");
            g->SetzeZelle(r, "Flurstück", QString::asprintf("%05d/0000", i));
            g->SetzeZelle(r, "Eigentümerposition", QString::asprintf("%04d", eigentümer));
            g->SetzeZelle(r, "Name", QString::asprintf("Eigner %d.%d", i, eigentümer));
        }
    }
    g->SetzeSperre(false);
    SuchZustand z;
    auto* p = new SuchPanel(g, &z, &fenster);
    QString status;
    p->status = [&](const QString& t) { status = t; };
    FeldListeFüllen(p->KatavoSuchenInFeld, p->KatavoSortierenNachFeld, nullptr);
    p->KatavoSuchenInFeld->setCurrentIndex(p->KatavoSuchenInFeld->findText("Flurstück"));
    p->KatavoSortierenNachFeld->setCurrentIndex(p->KatavoSuchenInFeld->currentIndex());
    auto* layout = new QHBoxLayout(&fenster);
    layout->addWidget(g);
    layout->addWidget(p);
    fenster.resize(700, 260);  // about ten rows visible
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));

    struct Fall
    {
        const char* begriff;
        int treffer, obereZeile;
        std::vector<int> ausgewählt;
        const char* status;
    };
    // The selection of an earlier search stays.
    const Fall fälle[] = {{"25", 25, 22, {25, 26}, "2 Zeile(n) selektiert  "},
                          {"2", 2, 1, {2, 25, 26}, "3 Zeile(n) selektiert  "}};
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.begriff);
        p->KatavoSuchbegriff->setFocus();
        p->KatavoSuchbegriff->clear();
        QTest::keyClicks(p->KatavoSuchbegriff, f.begriff);
        QTest::keyClick(p->KatavoSuchbegriff, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(g->AktuelleZeile(), f.treffer);
        EXPECT_EQ(g->ErsteSichtbareZeile(), f.obereZeile);
        EXPECT_EQ(g->rowAt(0) + 1, f.obereZeile);  // what the view shows at its top
        EXPECT_EQ(Ausgewählt(*g), f.ausgewählt);
        EXPECT_EQ(status, f.status);
    }
}
