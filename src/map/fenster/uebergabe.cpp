#include "map/fenster/uebergabe.h"

#include <QLineEdit>
#include <QSet>
#include <cmath>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/steuerelemente.h"
#include "common/zahl.h"
#include "map/fenster/FormMap.h"
#include "mainwindow/werkzeugbefehle.h"

namespace {

bool übergabeLäuft = false;
bool übergabeNochmal = false;

void Übergeben(ÜbergabeUmgebung& u, bool alle)
{
    DataGrid& grid = *u.grid;
    DataGrid& dummy = *u.dummy;
    dummy.ZeilenLeeren();
    if (u.karte) {
        u.karte->Leinwand().Karte().Cls();
        u.karte->PictureMap->update();
    }
    const int n = alle ? grid.ZeilenAnzahl() : grid.AnzahlAusgewählt();
    if (n > 10 && u.warten) {
        u.warten(true);
        DoEvents();
    }
    if (alle) {
        // All rows in grid order: a parcel's rows follow each other, one record per change of key.
        QString vorher;
        for (int zeile = 1; zeile <= n; ++zeile) {
            if (zeile % 1000 == 0) {
                if (u.status)
                    u.status(QString::number(GanzzahlGerade(zeile * 100.0 / n)) + QStringLiteral("% eingelesen  "));
                DoEvents();
            }
            const QString k = grid.Zelle(zeile, QStringLiteral("Flurstückskennzeichen"));
            if (zeile > 1 && k == vorher)
                continue;
            vorher = k;
            dummy.ZeileHinzufügen(KartenÜbergabeZeile(grid, zeile));
        }
    }
    QSet<QString> schlüssel;
    // The selected rows in the grid's order (ascending), i counting them from 0.
    int i = 0;
    for (int zeile = 1; !alle && zeile <= grid.ZeilenAnzahl() && i < n; ++zeile) {
        if (!grid.Ausgewählt(zeile))
            continue;
        if (u.status)
            u.status(QString::number(GanzzahlGerade((i + 1) * 100.0 / n)) + QStringLiteral("% eingelesen  "));
        if (i % 100 == 0)
            DoEvents();
        ++i;
        const QString k = grid.Zelle(zeile, QStringLiteral("Flurstückskennzeichen"));
        if (schlüssel.contains(k))
            continue;
        schlüssel.insert(k);
        dummy.ZeileHinzufügen(KartenÜbergabeZeile(grid, zeile));
    }
    if (u.karte) {
        u.karte->Eingaben().txtEPSG = grid.ZeilenAnzahl() > 0 ? grid.Zelle(1, QStringLiteral("EPSG")) : QString();
        u.karte->txtEPSG->setText(u.karte->Eingaben().txtEPSG);
        u.karte->ÜbergabeSetzen(&dummy);
        u.karte->MapLoad();
    }
}

}  // namespace

namespace {

void Übergabe(ÜbergabeUmgebung& u, bool alle)
{
    if (!u.grid || !u.dummy)
        return;
    if (übergabeLäuft) {
        übergabeNochmal = true;
        return;
    }
    übergabeLäuft = true;
    do {
        übergabeNochmal = false;
        Übergeben(u, alle);
    } while (übergabeNochmal);
    übergabeLäuft = false;
}

}  // namespace

void AuswahlÜbergeben(ÜbergabeUmgebung& u) { Übergabe(u, false); }

void AllesÜbergeben(ÜbergabeUmgebung& u) { Übergabe(u, true); }

// The pointer, the wait frame and the status text back as they were before a hand-over.
static void ÜbergabeBeenden(ÜbergabeUmgebung& u)
{
    BildschirmMauszeiger(0);
    if (u.warten)
        u.warten(false);
    if (u.status)
        u.status(QString());
}

void GridKatavo_MouseUp(ÜbergabeUmgebung& u, int knopf)
{
    if (!u.grid || !u.dummy)
        return;
    BildschirmMauszeiger(11);
    DoEvents();
    const bool auswahl = u.grid->AnzahlAusgewählt() > 0;
    if (u.karte)
        u.karte->MapVisSetzen(auswahl, auswahl);
    if (u.mapVisSetzen)
        u.mapVisSetzen(auswahl, auswahl);
    if (!auswahl) {
        u.dummy->ZeilenLeeren();
        if (u.karte)
            u.karte->MapLoad();
    }
    if (knopf == 1 && auswahl && u.karte && u.mapVisGedrückt && u.mapVisGedrückt())
        AuswahlÜbergeben(u);
    ÜbergabeBeenden(u);
}

void GridKatavo_KeyUp(ÜbergabeUmgebung& u)
{
    BildschirmMauszeiger(11);
    DoEvents();
    if (u.karte && u.mapVisGedrückt && u.mapVisGedrückt())
        AuswahlÜbergeben(u);
    ÜbergabeBeenden(u);
}
