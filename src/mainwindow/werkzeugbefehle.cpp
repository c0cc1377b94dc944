#include "mainwindow/werkzeugbefehle.h"

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/steuerelemente.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/epsg.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/gridereignisse.h"
#include "mainwindow/hauptzustand.h"

#include <QScopeGuard>

bool btnStempelPlus_Click(DataGrid& grid, const std::function<void(const QString&)>& status)
{
    const int n = grid.ZeilenAnzahl();
    if (n < 1)
        return false;
    if (Meldungen().Zeigen(QStringLiteral("Sollen die Spaltenformatierungen für Flur, Flurstück, Fläche, Grundbuchblatt "
                                          "und BVNR  nicht umkehrbar geändert werden?    "),
                           QStringLiteral("Katavo"), Knöpfe::JaNein, Symbol::Frage, Antwort::Nein) != Antwort::Ja)
        return false;
    grid.SetzeSperre(true);
    BildschirmMauszeiger(11);
    for (const char* s : {"Flur", "Fläche", "Grundbuchblatt", "BVNR"}) {
        const int nr = grid.SpaltenNummer(QString::fromUtf8(s));
        if (nr > 0) {
            grid.SetzeWertArt(nr, 1);
            grid.SetzeFormat(nr, QStringLiteral("0"));
        }
    }
    const int flst = grid.SpaltenNummer(QStringLiteral("Flurstück"));
    for (int r = 1; r <= n; ++r) {
        if (r % 10 == 0) {
            if (status)
                status(QString::number(GanzzahlGerade(double(r) * 100.0 / n)) + QStringLiteral("% umgewandelt  "));
            DoEvents();
        }
        if (flst > 0)
            grid.SetzeZelle(r, flst, BruchNormalisieren(grid.Zelle(r, flst), BruchNenner::NichtNull));
    }
    grid.SetzeSperre(false);
    grid.Aktualisieren();
    BildschirmMauszeiger(0);
    return true;
}

bool EigentümerGGStempelVorbereiten(DataGrid& grid)
{
    if (grid.ZeilenAnzahl() < 1)
        return false;
    const int nr = grid.SpaltenNummer(QStringLiteral("ID_GG"));
    if (nr > 0) {
        grid.SetzeWertArt(nr, 1);
        grid.SetzeAusrichtung(nr, Ausrichtung::Mitte, Ausrichtung::Mitte);
    }
    return true;
}

QStringList AusgewählteKennzeichen(const DataGrid& grid)
{
    QStringList k;
    for (int i = 0; i < grid.AnzahlAusgewählt(); ++i)
        k << grid.Zelle(grid.AusgewählteZeile(i), QStringLiteral("Flurstückskennzeichen"));
    return k;
}

bool btnNABerechnung_Click(DataGrid& grid, NASFensterSchnittstelle& nas, const std::function<void()>& ansichtNA)
{
    BildschirmMauszeiger(11);
    const int n = grid.AnzahlAusgewählt();
    if (n == 0) {
        BildschirmMauszeiger(0);
        return false;
    }
    if (Meldungen().Zeigen(QStringLiteral("Sollen zu ") + QString::number(n) +
                               QStringLiteral(" Flurstücken die Nutzungsartenflächen berechnet werden?   "),
                           QStringLiteral("Katavo"), Knöpfe::JaNein, Symbol::Frage, Antwort::Nein) != Antwort::Ja) {
        BildschirmMauszeiger(0);
        return false;
    }
    if (nas.ComboTblText() != QLatin1String("AX_Flurstueck")) {
        nas.ComboTblSetzen(QStringLiteral("AX_Flurstueck"));
        nas.ComboTbl_Click();
    }
    BildschirmMauszeiger(11);
    nas.LstAuswFkzKatavoSetzen(AusgewählteKennzeichen(grid));
    DoEvents();
    if (!nas.TabelleVorhanden(QStringLiteral("AX_Flurstueck"))) {
        BildschirmMauszeiger(0);
        ALKISOhneNachfrage = false;
        nas.LstAuswFkzKatavoSetzen({});
        Meldungen().Zeigen(QStringLiteral("Keine Flurstücksdaten für die NA-Berechnung vorhanden! Abbruch!   "),
                           QStringLiteral("Orbisan"), Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return false;
    }
    nas.NaBerechnungVorbereiten();
    // The NAS window's steps ask nothing only while this command drives them: a later import
    // asks again whether it extends or overwrites the grid, however this run ends (an
    // error, Escape in the intersection, an exception of a step).
    const bool ohneNachfrageVorher = ALKISOhneNachfrage;
    const auto nachfrageZurück = qScopeGuard([ohneNachfrageVorher] { ALKISOhneNachfrage = ohneNachfrageVorher; });
    ALKISOhneNachfrage = true;
    ALKISZusammenstellungAuto = true;
    nas.AuswahlNaBerechnung();
    nas.ALKISZusammenstellung();
    nas.ALKISnachKatavo();
    nas.MitNaBerechnungAus();
    if (ansichtNA)
        ansichtNA();
    nas.LstAuswFkzKatavoSetzen({});
    BildschirmMauszeiger(0);
    return true;
}

QString KartenÜbergabeZeile(const DataGrid& grid, int zeile)
{
    auto z = [&](const char* s) { return grid.Zelle(zeile, QString::fromUtf8(s)); };
    return z("UmringFlurstück") + QLatin1Char('\t') + z("Flurstück") + QLatin1Char('\t') + z("Rechtswert") +
           QLatin1Char(' ') + z("Hochwert") + QLatin1Char('\t') + z("InteriorFlurstück") + QLatin1Char('\t') +
           z("Flurstückskennzeichen");
}

namespace {

void KarteÖffnen(KartenFensterSchnittstelle& karte)
{
    if (!karte.Existiert()) {
        karte.Erzeugen();
        DoEvents();
    }
    karte.Zeigen();
}

// Why the map gets no outline of row r, or nothing when it gets one. "Tessaro" takes the
// outline from the grid row alone: a grid without outlines (ALB data, or a NAS delivery
// too large for the grid, which keeps them in its database for the map's parcel buttons)
// or a row whose outline is empty leaves the map at the parcel's place without it.
QString OhneFlurstückGrund(const DataGrid& grid, int r)
{
    if (r < 1)
        return QString();
    const QString anfang = QStringLiteral("Das Flurstück ") + grid.Zelle(r, QStringLiteral("Flurstückskennzeichen")) +
                           QStringLiteral(" wird nicht dargestellt: ");
    if (grid.SpaltenNummer(QStringLiteral("UmringFlurstück")) > 0)
        return grid.Zelle(r, QStringLiteral("UmringFlurstück")).trimmed().isEmpty()
                   ? anfang + QStringLiteral("seine Datenzeile enthält keinen Umring!   ")
                   : QString();
    if (FormALKISNurInitialisieren)
        return anfang + QStringLiteral("die NAS-Daten sind nicht mehr geöffnet!   \n"
                                       "Die ALKIS-Datenbank mit den Umringen wurde beim Beenden des Orbisan geschlossen. "
                                       "Bitte lesen Sie die NAS-Daten erneut ein!   ");
    return anfang + QStringLiteral("die Datenzeilen enthalten keine Umringe!   ");
}

QString ParzellenTitel(const DataGrid& grid, int r)
{
    return QStringLiteral("Gemarkung: ") + grid.Zelle(r, QStringLiteral("Gemarkung")) + QStringLiteral(", Flur: ") +
           ZahlText(Val(grid.Zelle(r, QStringLiteral("Flur"))));
}

}  // namespace

void btnInternetMap_Click(KartenstartUmgebung& u)
{
    if (!u.grid || !u.karte)
        return;
    DataGrid& grid = *u.grid;
    KartenFensterSchnittstelle& karte = *u.karte;
    BildschirmMauszeiger(11);
    DoEvents();
    const bool auswahl = grid.AnzahlAusgewählt() > 0;
    if (karte.Existiert())
        karte.MapVisSetzen(auswahl, auswahl);
    if (u.mapVisSetzen)
        u.mapVisSetzen(auswahl, auswahl);

    // What the map is opened on counts as handed over: a key that leaves the selection as it
    // is (the Tab that brings the focus back into the grid) builds nothing more. Recorded
    // before the map opens, since its opening lets keys through.
    const auto merken = [&grid] { ÜbergabeAuswahlMerken(grid); };
    int übergeben = 0;   // the row handed over with its reference point
    // No selected row: the map opens at its configured start view (the EPSG code stays).
    if (!auswahl) {
        merken();
        MapFensterTitel.clear();
        KarteÖffnen(karte);
    } else if (const int r = grid.AusgewählteZeile(0); r > 0) {
        MapStartSucheFKZ.clear();
        MapMitteRechtswert = Val(grid.Zelle(r, QStringLiteral("Rechtswert")));
        if (MapMitteRechtswert != 0) {
            übergeben = r;
            merken();
            if (u.mapVisSetzen)
                u.mapVisSetzen(true, true);
            if (u.dummy)
                u.dummy->ZeileHinzufügen(KartenÜbergabeZeile(grid, r));
            MapMitteHochwert = Val(grid.Zelle(r, QStringLiteral("Hochwert")));
            const QString fensterTitel =
                ParzellenTitel(grid, r) + QStringLiteral(", Flurstück: ") + grid.Zelle(r, QStringLiteral("Flurstück"));
            MapFensterTitel = fensterTitel;
            MapTitel = ParzellenTitel(grid, r);
            // A cell that is no code leaves the map's code as it is.
            const QString epsg = grid.Zelle(r, QStringLiteral("EPSG"));
            EPSGNeu = IstEPSGCode(epsg) ? epsg : QString();
            MapStartAusDaten = true;
            if (karte.Existiert()) {
                karte.Zeigen();
                karte.MapLoad();
            } else {
                karte.Erzeugen();
                DoEvents();
                MapFensterTitel = fensterTitel;
                karte.Zeigen();
                DoEvents();
            }
        } else {
            const QString k = grid.Zelle(r, QStringLiteral("Flurstückskennzeichen"));
            if (k.isEmpty()) {
                if (Frage(QStringLiteral("Die Eigentümerdaten sind nicht georeferenziert! Trotzdem weiter?   "),
                          QStringLiteral("Katavo"))) {
                    merken();
                    MapFensterTitel.clear();
                    KarteÖffnen(karte);
                }
            } else {
                merken();
                MapStartSucheFKZ = k;
                MapFensterTitel = QStringLiteral("FKZ: ") + k;
                // A row without a code leaves the current one: the map needs a valid code or none.
                const QString epsg = grid.Zelle(r, QStringLiteral("EPSG"));
                if (IstEPSGCode(epsg))
                    EPSG = epsg;
                MapStartAusDaten = true;
                KarteÖffnen(karte);
            }
        }
    }
    if (!karte.Existiert())
        karte.Erzeugen();
    // The option panel keeps the page the user chose: only a report the user asked for
    // brings the options page up (a fresh map starts on its first level page anyway).
    // The map the command showed stays in front, whatever its build ended with.
    karte.NachVorn();
    BildschirmMauszeiger(0);
    // A parcel that cannot be drawn is named once, over the map and when the map is up
    // (a new map builds its first picture later); the map stays in front after it.
    if (const QString grund = OhneFlurstückGrund(grid, übergeben); !grund.isEmpty()) {
        karte.WennAufgebaut([&karte, grund] {
            karte.NachVorn();
            Meldungen().Zeigen(grund, QStringLiteral("Tessaro"), Knöpfe::Ok, Symbol::Information, Antwort::Ok);
            karte.NachVorn();
        });
    }
    DoEvents();
}

void btnMapVis_Click(KartenstartUmgebung& u)
{
    if (!u.grid || u.grid->AnzahlAusgewählt() == 0)
        return;
    if (u.dummy)
        u.dummy->ZeilenLeeren();
    u.grid->SetzeSperre(true);
    u.grid->AuswahlAufheben();
    u.grid->SetzeSperre(false);
    u.grid->Aktualisieren();
    ÜbergabeAuswahlMerken(*u.grid);
    const bool gedrückt = u.mapVisGedrückt && u.mapVisGedrückt();
    if (u.karte && u.karte->Existiert())
        u.karte->MapVisSetzen(gedrückt, gedrückt);
    if (u.mapVisSetzen)
        u.mapVisSetzen(gedrückt, gedrückt);
    if (u.karte) {
        if (!u.karte->Existiert())
            u.karte->Erzeugen();
        u.karte->MapLoad();
    }
}
