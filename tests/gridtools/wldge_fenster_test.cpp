// The grid tools on the grids of the WLDGE reads in a started main window: the bookings of
// a parcel in the save-as export, and "1. Eigentümer markieren" on the grid of the quick
// read and of the complete read of the same file.
#include "albimport/alb_registrieren.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "fensterhilfe.h"
#include "gridtools/hauptfenster.h"
#include "gridtools/speichernunter.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/oeffnen.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QCheckBox>
#include <QDialog>
#include <QToolButton>
#include <set>
#include <utility>

namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

class WldgeImFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = {};
        AlbLeserRegistrieren();
        GridWerkzeugeAnbinden();
        f = std::make_unique<FormDatenbank>();
        OhneWirkungNachAußen(*f);
        ASSERT_TRUE(f->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    }
    void TearDown() override
    {
        f.reset();
        HauptfensterAnbindungen() = {};
        ÖffnenDateiliste().clear();
        SchalterZurücksetzen();
        ALBKomplett = 0;
        ImportDatei.clear();
    }

    // Reads `datei` through the open command's WLDGE filter, completely or quickly (one row
    // per owner), into the window's grid.
    void Lesen(const char* datei, bool komplett)
    {
        f->GridKatavo->AllesLeeren();
        ModalerDialogAusführer = [komplett](QDialog& d) {
            if (auto* o = dynamic_cast<FormDatenbankDarstellung*>(&d)) {
                o->chkAlbKomplett->setChecked(komplett);
                o->chkAlbKomplett_Click();
                if (!komplett)
                    o->CmdEigentümerJeFlurstück_Click();
            }
            return int(QDialog::Accepted);
        };
        DienstLeeren();
        const ÖffnenLeser* leser = ÖffnenLeserFür(1);
        ASSERT_NE(leser, nullptr);
        ASSERT_TRUE((*leser)(Datei(datei))) << Texte().join("|").toStdString();
        EXPECT_EQ(ALBKomplett, komplett ? 1 : 0);
    }

    // The parcel and owner of every marked row and of every selected row.
    std::pair<std::set<QString>, std::set<QString>> Marken() const
    {
        const DataGrid& g = *f->GridKatavo;
        std::set<QString> markiert, ausgewählt;
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r) {
            const QString wer = g.Zelle(r, U("Flurstück")) + U(" ") + g.Zelle(r, U("Name"));
            if (g.Zelle(r, U("checkdruck")) == U("True"))
                markiert.insert(wer);
            if (g.Ausgewählt(r))
                ausgewählt.insert(wer);
        }
        return {markiert, ausgewählt};
    }

    Programmordner p;
    std::unique_ptr<FormDatenbank> f;
};

}  // namespace

// The quick read writes the owners' numbers without leading zeros, the complete read with
// four digits: the menu marks and selects the rows of number 1 in both grids. Both mark the
// first owner of each holding's parcel alike (Mustermann on 12/000 and 13/002); beyond
// that the grids hold different rows: the quick read numbers the owners of a parcel across
// its holdings (Bäcker GmbH of the second holding is number 4 of 12/000) and keeps the
// parcels without owners as rows of number 1 (7/000, 8/000); the complete read numbers the
// owners within each holding (Bäcker GmbH is the first of its own) and has no rows for
// parcels without owners.
TEST_F(WldgeImFenster, ErsteEigentümerSchnellUndVollständigGelesen)
{
    struct Fall
    {
        bool komplett;
        const char* erster;   // the number of a first owner as the read writes it
        std::set<QString> erste;
        const char* status;
    };
    const Fall fälle[] = {
        {false, "1", {U("00007/000 "), U("00008/000 "), U("00012/000 Mustermann,Erika"), U("00013/002 Mustermann,Erika")},
         "4 Markierungen erzeugt  "},
        {true, "0001", {U("00012/000 Bäcker GmbH"), U("00012/000 Mustermann,Erika"), U("00013/002 Mustermann,Erika")},
         "3 Markierungen erzeugt  "},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.komplett ? "complete read" : "quick read");
        Lesen("format32.wldge", fall.komplett);
        if (HasFatalFailure())
            return;
        const DataGrid& g = *f->GridKatavo;
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r) {
            if (g.Zelle(r, U("Name")) == U("Mustermann,Erika")) {
                EXPECT_EQ(g.Zelle(r, U("Eigentümerposition")), U(fall.erster));
            }
        }
        MenüWählen(f->Coolbar2, "btnMarkierung", "btnDbFlurstückMarkieren");
        const auto [markiert, ausgewählt] = Marken();
        EXPECT_EQ(markiert, fall.erste);
        EXPECT_EQ(ausgewählt, fall.erste);
        EXPECT_EQ(f->Panel(2), U(fall.status));
    }
}

// The bookings of a parcel of format 35 reach the save-as export with their own fields:
// each row with its booking's sheet, inventory number, owner and number within the parcel,
// and every row of a parcel with the addition of its last booking (none when that one has
// none). The export of kind TAB writes the visible columns of the quick view in their order.
TEST_F(WldgeImFenster, BuchungenEinesFlurstücksImExport)
{
    Lesen("format35_zusaetze.wldge", false);
    if (HasFatalFailure())
        return;
    Testordner dir;
    const QString ziel = dir.filePath(U("buchungen.txt"));
    Dienst().einträge.clear();
    Dienst().texte = {ziel};
    Dienst().filterIndizes = {int(SpeichernArt::Tab)};
    Dienst().antworten = {Antwort::Ja};
    QAction* speichern = f->Coolbar2->Knopf(U("btnDbSpeichernUnter"));
    ASSERT_NE(speichern, nullptr);
    Klicken(f->Coolbar2->widgetForAction(speichern));
    EXPECT_EQ(MeldungsBoxen(),
              QStringList{U("Export-Spaltentrenner: TAB: Es werden alle sichtbaren Datenspalten exportiert! Weiter?   ")});
    // Gemeinde to Aktualitätsnummer, then Eigentümerposition to checkdruck; the parcel
    // 12/000 has its position and coordinates, the other two none; no land use.
    const QString kopf = U("Gemeinde\tGemeindeschlüssel\tGemarkung\tGemarkungsschlüssel\tFlur\tGrundbuchblatt\tBVNR\t"
                           "Flurstück\tNutzungsart\tFläche\tPrüfzeichen\tAktualitätsnummer\tEigentümerposition\tName\t"
                           "Namenszusatz\tStraße\tOrt\tEigentümerzusatz\tLagebezeichnung\tStraßenschlüssel\tsonstigesBOV\t"
                           "Rechtswert\tHochwert\tcheckdruck");
    const QString vorn = U("Musterstadt\t12060020\tNordfeld\t120100\t001\t");
    const QString fläche = U("\t\t000001234\t12A\t07\t");
    const QString lage12 = U("\tHauptstraße 12\t00100\t\t3345678.9\t5812345.6\tFalse");
    const QString ohneLage = U("\t\t\t\t\t\tFalse");
    const QStringList erwartet = {
        kopf,
        vorn + U("123\t0001\t00012/000") + fläche + U("1\tMustermann,Erika\t\t\t12345 Musterstadt\tErben Drei") + lage12,
        vorn + U("456\t0002\t00012/000") + fläche + U("2\tWeber,Karl\t\t\t12346 Nordfeld\tErben Drei") + lage12,
        vorn + U("789\t0003\t00012/000") + fläche + U("3\tSchmidt,Joerg\t\t\t12347 Suedheim\tErben Drei") + lage12,
        vorn + U("321\t0004\t00013/002") + fläche + U("1\tBaecker GmbH\t\t\t\tVorbehalt") + ohneLage,
        vorn + U("654\t0005\t00014/000") + fläche + U("1\tKoch,Eva\t\t\t\t") + ohneLage,
        vorn + U("987\t0006\t00014/000") + fläche + U("2\tWeber,Karl\t\t\t\t") + ohneLage,
    };
    // Windows-1252: its umlauts and ß are those of Latin-1.
    EXPECT_EQ(QString::fromLatin1(Bytes(ziel)), erwartet.join(U("\r\n")) + U("\r\n"));
}
