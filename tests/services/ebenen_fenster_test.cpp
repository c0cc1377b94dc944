// The layer control window on a list file of its own: the start completes and saves the
// columns, services are taken by double click, loading a row does not write into the
// previous one, the sliders and the time-out box, quick selections, the write-back, a
// missing list file closes only this window, the unload deletes only layer files of the
// working directory, the layout's shares and minimum size, and Return on the window's
// questions.
#include "services/FormMapLayerControl.h"

#include "common/datagrid.h"
#include "common/dialognamen.h"
#include "services/ebenen_raster.h"
#include "support/echte_fragen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Umgebung
{
    Testordner d;
    QString liste, schnellwahl, arbeit;
    Umgebung()
    {
        liste = d.path() + "/WebService.fil";
        schnellwahl = d.path() + "/ALKIS_WMSDienstErweitert.dat";
        arbeit = d.path() + "/arbeit/";
        QDir().mkpath(arbeit);
        DataGrid g;
        for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl", "Transparenz", "Maßstab",
                              "vTransparenz", "vHelligkeit", "vKontrast", "MapLizenz"})
            g.SpalteHinzufügen(U(k), U(k), 1000);
        const char* namen[] = {"Dienst A", "Dienst B", "Dienst C"};
        for (int i = 0; i < 3; ++i) {
            const int z = g.ZeileHinzufügen();
            g.SetzeZelle(z, "id", QString::number(i + 1));
            g.SetzeZelle(z, "Web-Service", namen[i]);
            g.SetzeZelle(z, "URL", QString("http://127.0.0.1:9/") + char('a' + i));
            g.SetzeZelle(z, "Layer", "l1~Eins}{l2~Zwei");
            g.SetzeZelle(z, "LayerAuswahl", "true,false");
            g.SetzeZelle(z, U("Maßstab"), "von 1:2500 bis 1:50000");
        }
        EXPECT_TRUE(g.DateiSpeichern(liste));
    }
    void Setzen(FormMapLayerControl& w)
    {
        w.listenDatei = liste;
        w.schnellwahlDatei = schnellwahl;
        w.arbeitsordner = arbeit;
    }
};

QStringList Spalte(const DataGrid& g, const char* k)
{
    QStringList s;
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
        s << g.Zelle(r, U(k));
    return s;
}

bool Gemeldet(const QString& anfang)
{
    for (const auto& e : Dienst().einträge)
        if (e.text.startsWith(anfang))
            return true;
    return false;
}

TEST(EbenenFenster, StartUebernahmeReglerUndRueckschreiben)
{
    Umgebung u;
    FormMapLayerControl w(nullptr);
    u.Setzen(w);
    ASSERT_TRUE(w.Form_Load());
    // The start adds the missing columns to the file and saves it, the scale text unchanged.
    DataGrid datei;
    ASSERT_TRUE(datei.DateiLaden(u.liste));
    ASSERT_GT(datei.SpaltenNummer("vGrau"), 0);
    EXPECT_EQ(datei.Spalte("vGrau")->art, SpaltenArt::Häkchen);
    EXPECT_EQ(datei.Zelle(1, U("Maßstab")), "von 1:2500 bis 1:50000");
    EXPECT_EQ(w.gridDienste->Zelle(1, U("Maßstab")), "2500");
    int sichtbar = 0;
    for (int s = 1; s <= w.gridDienste->SpaltenAnzahl(); ++s)
        sichtbar += w.gridDienste->SpalteSichtbar(s);
    EXPECT_EQ(sichtbar, 2);
    EXPECT_EQ(w.gridAuswahlDienste->ZeilenAnzahl(), 0);
    EXPECT_EQ(w.gridAuswahlDienste->SpaltenTitel(w.gridAuswahlDienste->SpalteAnPosition(1)), "AN");

    for (int r : {1, 2, 3})
        w.gridDienste_Event27(r);
    EXPECT_EQ(Spalte(*w.gridAuswahlDienste, "Ebene"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(w.gridAuswahlDienste->AktuelleZeile(), 3);
    EXPECT_EQ(w.gridLayer->ZeilenAnzahl(), 2);
    EXPECT_EQ(w.txtgridLayerCaption->text(), "Layer Dienst C");
    Dienst().einträge.clear();
    w.gridDienste_Event27(2);
    EXPECT_TRUE(Gemeldet(U("WMS-Dienst schon übertragen!")));
    EXPECT_EQ(w.gridAuswahlDienste->ZeilenAnzahl(), 3);

    // Showing row 2 while row 1 is current writes nothing into row 1.
    w.gridAuswahlDienste->SetzeZelle(1, "vKontrast", "-35");
    w.gridAuswahlDienste->SetzeZelle(2, "vKontrast", "20");
    w.gridAuswahlDienste->SetzeAktuelleZeile(1);
    w.AuswahlDienstKlick(2, 1, 0, 0, false);
    EXPECT_EQ(w.gridAuswahlDienste->Zelle(1, "vKontrast"), "-35");
    EXPECT_EQ(w.Kontrast->value(), 20);
    EXPECT_EQ(w.gridAuswahlDienste->Zelle(2, "vHelligkeit"), "0");   // empty becomes 0
    // A moved slider writes the current row and its service row.
    w.gridAuswahlDienste->SetzeAktuelleZeile(2);
    w.Kontrast->setValue(-40);
    EXPECT_EQ(w.gridAuswahlDienste->Zelle(2, "vKontrast"), "-40");
    EXPECT_EQ(w.gridDienste->Zelle(2, "vKontrast"), "-40");
    EXPECT_EQ(w.lblKontrast->text(), "-40");
    w.Transparenz->setValue(30);
    // A layer click changes the choice of the selection row and its service row.
    w.gridLayer_CellClick(2);
    EXPECT_EQ(w.gridAuswahlDienste->Zelle(2, "LayerAuswahl"), "true,true");
    EXPECT_EQ(w.gridDienste->Zelle(2, "LayerAuswahl"), "true,true");

    for (const auto& [ein, aus] : std::vector<std::pair<QString, QString>>{{"2.5", "2"}, {"3.5", "4"}, {"", "0"}, {"-10", "10"}}) {
        w.txtWMSDienstAbbruchAnfrage->setText(ein);
        EXPECT_EQ(w.txtWMSDienstAbbruchAnfrage->text(), aus);
    }

    // The popup's "vor" on row 3 and the "AN" header.
    w.gridAuswahlDienste->SetzeAktuelleZeile(3);
    w.mnuPopUp_Click(3);
    EXPECT_EQ(Spalte(*w.gridAuswahlDienste, "Web-Service"), (QStringList{"Dienst A", "Dienst C", "Dienst B"}));
    w.gridAuswahlDienste_HeaderClick(w.gridAuswahlDienste->SpaltenNummer("EbeneEinAus"));
    EXPECT_EQ(Spalte(*w.gridAuswahlDienste, "EbeneEinAus"), (QStringList{"False", "False", "True"}));
    EXPECT_EQ(Spalte(*w.gridAuswahlDienste, "Web-Service"), (QStringList{"Dienst A", "Dienst C", "Dienst B"}));

    // The write-back: "Dienst B" (row 3) keeps its -40 and 30 in the file.
    Dienst().antworten.push_back(Antwort::Ja);
    w.cmdDatenÜbernehmen_Click();
    ASSERT_TRUE(datei.DateiLaden(u.liste));
    EXPECT_EQ(datei.Zelle(2, "vKontrast"), "-40");
    EXPECT_EQ(datei.Zelle(2, "vTransparenz"), "30");
    EXPECT_EQ(datei.Zelle(1, "vKontrast"), "-35");
    // "No" leaves the file as it is, byte for byte.
    const QByteArray vorher = Bytes(u.liste);
    w.gridAuswahlDienste->SetzeZelle(1, "vKontrast", "99");
    Dienst().antworten.push_back(Antwort::Nein);
    w.cmdDatenÜbernehmen_Click();
    EXPECT_EQ(Bytes(u.liste), vorher);
}

TEST(EbenenFenster, Schnellauswahl)
{
    Umgebung u;
    FormMapLayerControl w(nullptr);
    u.Setzen(w);
    // Without the file: one "ohne", and "+" says that nothing was stored.
    ASSERT_TRUE(w.Form_Load());
    EXPECT_EQ(w.cmbVorlageWMSDienstVorlage->count(), 1);
    EXPECT_EQ(w.cmbVorlageWMSDienstVorlage->currentText(), "ohne");
    Dienst().einträge.clear();
    w.cmbVorlageWMSDienstAdd_Click();
    EXPECT_TRUE(Gemeldet("Schnellauswahl nicht gespeichert"));
    EXPECT_FALSE(QFile::exists(u.schnellwahl));

    Anlegen(u.schnellwahl, "Basis:Dienst C;Fehlt;Dienst A\r\nLetzte:Dienst B");
    w.VorlagenLaden();
    ASSERT_EQ(w.cmbVorlageWMSDienstVorlage->count(), 2);
    w.cmbVorlageWMSDienstVorlage->setCurrentIndex(0);
    w.cmbVorlageWMSDienstVorlage_Click();
    EXPECT_EQ(Spalte(*w.gridAuswahlDienste, "Web-Service"), (QStringList{"Dienst C", "Dienst A"}));
    EXPECT_FALSE(w.FensterBeschäftigt);
    EXPECT_FALSE(SchnellauswahlLäuft);
    // Replacing the last entry (loaded without a line end) keeps every line.
    w.cmbVorlageWMSDienstVorlage->setCurrentIndex(1);
    w.cmbVorlageWMSDienstRefresch_Click();
    EXPECT_EQ(Bytes(u.schnellwahl), "Basis:Dienst C;Fehlt;Dienst A\r\nLetzte:Dienst C;Dienst A\r\n");
    // Adding under a name asked for.
    Dienst().texte.push_back("Neu");
    w.cmbVorlageWMSDienstAdd_Click();
    EXPECT_EQ(Bytes(u.schnellwahl), "Basis:Dienst C;Fehlt;Dienst A\r\nLetzte:Dienst C;Dienst A\r\nNeu:Dienst C;Dienst A\r\n");
    EXPECT_TRUE(Gemeldet(U("Schnellauswahl WMS-Dienst mit \"Neu\" erweitert!")));
    // Deleting after Yes, with a backup beside the file; the selection is emptied.
    w.cmbVorlageWMSDienstVorlage->setCurrentIndex(0);
    Dienst().antworten.push_back(Antwort::Ja);
    w.cmbVorlageWMSDienstDel_Click();
    EXPECT_EQ(Bytes(u.schnellwahl), "Letzte:Dienst C;Dienst A\r\nNeu:Dienst C;Dienst A\r\n");
    EXPECT_EQ(QDir(u.d.path()).entryList({"ALKIS_WMSDienstErweitert.dat_*.dat"}).size(), 1);
    EXPECT_EQ(w.gridAuswahlDienste->ZeilenAnzahl(), 0);
    // A name with the escape's introducer and a terminal's controls is said escaped, added,
    // replaced and deleted.
    Dienst().texte.push_back(U("A&B\x1b[31m\x07"));
    w.cmbVorlageWMSDienstAdd_Click();
    EXPECT_TRUE(Gemeldet(U("Schnellauswahl WMS-Dienst mit \"A&amp;B&#x1B;[31m&#x7;\" erweitert!")));
    w.cmbVorlageWMSDienstVorlage->setCurrentIndex(w.cmbVorlageWMSDienstVorlage->findText(U("A&B\x1b[31m\x07")));
    ASSERT_EQ(w.cmbVorlageWMSDienstVorlage->currentText(), U("A&B\x1b[31m\x07"));
    w.cmbVorlageWMSDienstRefresch_Click();
    EXPECT_EQ(Dienst().LetzterText(), U("Schnellauswahl WMS-Dienst \"A&amp;B&#x1B;[31m&#x7;\" aktualisiert!   "));
    Dienst().antworten.push_back(Antwort::Ja);
    w.cmbVorlageWMSDienstDel_Click();
    EXPECT_EQ(Dienst().LetzterText(), U("Schnellauswahl WMS-Dienst: \"A&amp;B&#x1B;[31m&#x7;\" gelöscht!   "));
}

TEST(EbenenFenster, FehlendeListeEntladenUndLayout)
{
    Umgebung u;
    {
        FormMapLayerControl w(nullptr);
        u.Setzen(w);
        w.listenDatei = u.d.path() + "/fehlt.fil";
        Dienst().einträge.clear();
        EXPECT_FALSE(w.Form_Load());
        ASSERT_FALSE(Dienst().einträge.empty());
        EXPECT_EQ(Dienst().einträge.back().titel, "Tessaro");
        EXPECT_TRUE(Dienst().einträge.back().text.contains("nicht vorhanden!"));
    }

    FormMapLayerControl w(nullptr);
    u.Setzen(w);
    ASSERT_TRUE(w.Form_Load());
    w.gridDienste_Event27(1);
    w.gridDienste_Event27(2);
    Testordner draußen;
    Anlegen(u.arbeit + "#e01#alt.png", "x");
    Anlegen(u.arbeit + "andere.txt", "x");
    Anlegen(draußen.path() + "/#e09#x.png", "x");
    Anlegen(u.liste + ".kopie", "x");
    w.gridAuswahlDienste->SetzeZelle(1, "DateiWMS", draußen.path() + "/#e09#x.png");
    w.gridAuswahlDienste->SetzeZelle(2, "DateiWMS", u.liste + ".kopie");

    // Layout: the minimum size, and extra width shared half and half by the two grid columns.
    EXPECT_EQ(w.minimumSize(), QSize(11191 / 15, 10740 / 15));
    w.resize(746, 720);
    w.show();
    QApplication::processEvents();
    const int d0 = w.gridDienste->width(), a0 = w.gridAuswahlDienste->width();
    w.resize(746 + 200, 720 + 100);
    QApplication::processEvents();
    EXPECT_NEAR(w.gridDienste->width() - d0, 100, 3);
    EXPECT_NEAR(w.gridAuswahlDienste->width() - a0, 100, 3);
    EXPECT_EQ(w.gridLayer->height(), 2295 / 15);

    w.close();
    EXPECT_FALSE(QFile::exists(u.arbeit + "#e01#alt.png"));
    EXPECT_TRUE(QFile::exists(u.arbeit + "andere.txt"));
    EXPECT_TRUE(QFile::exists(draußen.path() + "/#e09#x.png"));
    EXPECT_TRUE(QFile::exists(u.liste + ".kopie"));
}

// Return on the window's two questions takes the default button of the real box: the
// write-back of the selection's display into the list goes on, the deletion of a quick
// selection does not.
TEST(EbenenFenster, ReturnAufDenFragenNimmtIhreVorgabe)
{
    Umgebung u;
    Anlegen(u.schnellwahl, "Basis:Dienst C;Dienst A\r\n");
    const QByteArray schnellwahl = Bytes(u.schnellwahl);
    FormMapLayerControl w(nullptr);
    u.Setzen(w);
    ASSERT_TRUE(w.Form_Load());
    w.gridDienste_Event27(1);
    w.gridAuswahlDienste->SetzeZelle(1, "vKontrast", "-35");
    w.cmbVorlageWMSDienstVorlage->setCurrentIndex(0);
    ASSERT_EQ(w.cmbVorlageWMSDienstVorlage->currentText(), "Basis");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct Fall
    {
        QPushButton* knopf;
        QString frage, gedrückt;
    };
    const Fall fälle[] = {
        {w.cmdDatenÜbernehmen, U("Änderungen der Darstellung der WMS-Dienste in WMS-Datenbank übernehmen?   "), "Ja"},
        {w.cmbVorlageWMSDienstDel, U("Schnellauswahl WMS-Dienst: \"Basis\" löschen?   "), "Nein"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.frage.toStdString());
        EchteFragen echt;
        QTest::mouseClick(f.knopf, Qt::LeftButton);
        ASSERT_EQ(echt.boxen.size(), 1u);
        EXPECT_EQ(echt.boxen[0].text, f.frage);
        EXPECT_EQ(echt.boxen[0].standard, f.gedrückt);
        EXPECT_EQ(echt.boxen[0].geklickt, f.gedrückt);
    }
    DataGrid datei;
    ASSERT_TRUE(datei.DateiLaden(u.liste));
    EXPECT_EQ(datei.Zelle(1, "vKontrast"), "-35");
    EXPECT_EQ(Bytes(u.schnellwahl), schnellwahl);
    EXPECT_EQ(QDir(u.d.path()).entryList({"ALKIS_WMSDienstErweitert.dat_*.dat"}).size(), 0);
    EXPECT_EQ(w.cmbVorlageWMSDienstVorlage->currentText(), "Basis");
    EXPECT_EQ(w.gridAuswahlDienste->ZeilenAnzahl(), 1);
}

}  // namespace

// Quick selections whose names no list would show as themselves (a terminal's controls, the
// escape's "&", a backslash): the box's list draws them through the escape, one line high as
// a plain name, and the selection the user steps to there loads its own services.
TEST(EbenenFenster, SchnellauswahlZeigtNamenEscapt)
{
    Umgebung u;
    FormMapLayerControl w(nullptr);
    u.Setzen(w);
    Anlegen(u.schnellwahl, "S\x1b]0;t\x07" "a:Dienst C;Dienst A\r\na&b\\c:Dienst B\r\nBasis:Dienst A\r\n");
    ASSERT_TRUE(w.Form_Load());
    w.show();
    QComboBox* box = w.cmbVorlageWMSDienstVorlage;
    ASSERT_EQ(box->count(), 3);
    const auto* delegat = dynamic_cast<const NamenDelegat*>(box->view()->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const struct {
        QString gezeigt;
        QStringList dienste;
    } fälle[] = {
        {U("S&#x1B;]0;t&#x7;a"), {"Dienst C", "Dienst A"}},
        {U("a&amp;b\\c"), {"Dienst B"}},
        {U("Basis"), {"Dienst A"}},
    };
    const int höhe = box->view()->sizeHintForIndex(box->model()->index(2, 0)).height();
    box->setFocus();
    box->setCurrentIndex(2);
    for (int i = 1; i >= 0; --i) {
        QTest::keyClick(box, Qt::Key_Up);   // the user steps to the selection above
        ASSERT_EQ(box->currentIndex(), i);
        const QModelIndex eintrag = box->model()->index(i, 0);
        EXPECT_EQ(delegat->Gezeigt(eintrag), fälle[i].gezeigt);
        EXPECT_EQ(box->view()->sizeHintForIndex(eintrag).height(), höhe);
        EXPECT_EQ(Spalte(*w.gridAuswahlDienste, "Web-Service"), fälle[i].dienste) << qPrintable(fälle[i].gezeigt);
    }
}
