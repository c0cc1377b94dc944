#include "map/fenster/karte_anbindung.h"

#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include "common/datagrid.h"
#include "common/global.h"
#include "common/meldungqt.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/kartenstart.h"
#include "map/fenster/punktkarte_anbindung.h"
#include "map/fenster/uebergabe.h"
#include "map/kartenzustand.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/werkzeuge.h"

namespace {

QPointer<FormMap> kartenfenster;
bool entladenLäuft = false;
ÜbergabeUmgebung Umgebung(FormDatenbank& h);

FormMap* Fenster()
{
    if (!kartenfenster) {
        // Without its service list the map cannot work: the user is told, no window opens,
        // and a map-only run ends through the main window's orderly shut-down.
        if (!KartenDienstlistePrüfen())
            return nullptr;
        kartenfenster = new FormMap(Hauptfenster());
        kartenfenster->setWindowFlag(Qt::Window);
        kartenfenster->setAttribute(Qt::WA_DeleteOnClose, false);
        kartenfenster->Form_Load();
        kartenfenster->setWindowState(kartenfenster->windowState() | Qt::WindowMaximized);
        if (FormDatenbank* h = Hauptfenster()) {
            kartenfenster->HauptMapVisGedrückt = [h] {
                QAction* vis = h->Coolbar2->Knopf(QStringLiteral("btnMapVis"));
                return vis && vis->isChecked();
            };
            kartenfenster->HauptfensterZeigen = [h] { h->show(); };
            kartenfenster->NurKarteBeenden = [h] {
                if (!entladenLäuft && !h->TimerEnd->isActive())
                    h->TimerEnd->start();
            };
            kartenfenster->ÜbergaberasterSetzen(h->sevGridDummy);
            kartenfenster->HauptrasterSetzen(h->GridKatavo);
            kartenfenster->HauptMapVisSetzen = [h](bool gedrückt, bool aktiv) {
                ÜbergabeUmgebung u = Umgebung(*h);
                if (u.mapVisSetzen)
                    u.mapVisSetzen(gedrückt, aktiv);
            };
            kartenfenster->FlurstückeÜbergeben = [h](bool alle) {
                ÜbergabeUmgebung u = Umgebung(*h);
                if (alle)
                    GridKatavo_MarkiereAllesFürTessaro(u);
                else
                    GridKatavo_VisualisiereMarkierundFürTessaro(u);
            };
        }
    }
    return kartenfenster;
}

class KartenAnbindung : public KartenFensterSchnittstelle
{
public:
    bool Existiert() const override { return kartenfenster && MapGeöffnet; }
    void Erzeugen() override
    {
        FormMap* f = Fenster();
        if (f && !MapGeöffnet)
            f->Form_Load();
    }
    void Zeigen() override
    {
        Erzeugen();
        if (!kartenfenster)
            return;
        kartenfenster->FremdbefehleAbgleichen();
        kartenfenster->show();
        NachVorn();
    }
    void NachVorn() override
    {
        // The boxes of the build that follows belong to the map (they open over the
        // active window), and the map is the window the user works in afterwards.
        if (!kartenfenster || !kartenfenster->isVisible())
            return;
        if (kartenfenster->isMinimized())
            kartenfenster->setWindowState(kartenfenster->windowState() & ~Qt::WindowMinimized);
        kartenfenster->raise();
        kartenfenster->activateWindow();
    }
    void WennAufgebaut(std::function<void()> tun) override
    {
        if (!kartenfenster) {
            tun();
            return;
        }
        kartenfenster->WennAufgebaut([tun = std::move(tun)] {
            MeldungsBesitzer über(kartenfenster);
            tun();
        });
    }
    void MapLoad() override
    {
        Erzeugen();
        if (!kartenfenster)
            return;
        // A position handed over to a window that has no first picture yet (its start timer
        // still to come, or a start that found no centre) is that window's start from data:
        // it chooses the levels and clears the start flags, which would swallow a plain
        // build and leave the map white.
        if (MapStartAusDaten && !MapFensterTitel.isEmpty() && (MapErsterStart1 || MapErsterStart2))
            kartenfenster->Timer1_Timer();
        else
            kartenfenster->MapLoad();
    }
    void MapVisSetzen(bool gedrückt, bool aktiv) override
    {
        if (kartenfenster)
            kartenfenster->MapVisSetzen(gedrückt, aktiv);
    }
    // The slide show is not part of this window yet: there is nothing to stop.
    void DemoTimerAus() override {}
    void Entladen() override
    {
        if (kartenfenster) {
            entladenLäuft = true;
            kartenfenster->close();
            delete kartenfenster;
            entladenLäuft = false;
        }
        MapGeöffnet = false;
    }
    // The point window's calls.
    void ReferenzSetzen(const QString& t) override { if (kartenfenster) Punktkarte::ReferenzSetzen(*kartenfenster, t); }
    QString MaßstabText() const override { return kartenfenster ? Punktkarte::MaßstabText(*kartenfenster) : QString(); }
    void MaßstabSetzen(const QString& t) override { if (kartenfenster) Punktkarte::MaßstabSetzen(*kartenfenster, t); }
    double BildBreitePunkte() const override { return kartenfenster ? Punktkarte::BildBreitePunkte(*kartenfenster) : 0; }
    double BildHöhePunkte() const override { return kartenfenster ? Punktkarte::BildHöhePunkte(*kartenfenster) : 0; }
    void Neuzeichnen() override { if (kartenfenster) Punktkarte::Neuzeichnen(*kartenfenster); }
    void MauswerkzeugeZurücksetzen() override { if (kartenfenster) Punktkarte::MauswerkzeugeZurücksetzen(*kartenfenster); }
    void DienstVorlageWählen(const QString& n) override { if (kartenfenster) Punktkarte::DienstVorlageWählen(*kartenfenster, n); }
    void ZoomFensterModusSetzen(bool an) override { Punktkarte::ZoomFensterModusSetzen(an); }
    void PunktfensterZeigen() override { Zeigen(); ::PunktfensterZeigen(*kartenfenster); }
};

ÜbergabeUmgebung Umgebung(FormDatenbank& h)
{
    ÜbergabeUmgebung u;
    u.grid = h.GridKatavo;
    u.dummy = h.sevGridDummy;
    u.karte = (kartenfenster && MapGeöffnet) ? kartenfenster.data() : nullptr;
    QAction* vis = h.Coolbar2->Knopf(QStringLiteral("btnMapVis"));
    u.mapVisSetzen = [vis](bool gedrückt, bool aktiv) {
        if (vis) {
            vis->setChecked(gedrückt);
            vis->setEnabled(aktiv);
        }
    };
    u.mapVisGedrückt = [vis] { return vis && vis->isChecked(); };
    u.status = [&h](const QString& t) { h.Statustext(4, t); };
    u.warten = [&h](bool zeigen) { h.xpFrameBitteWarten->setVisible(zeigen); };
    return u;
}

}  // namespace

FormMap* KartenfensterWennVorhanden() { return kartenfenster; }

void KarteAnbinden()
{
    Anbindungen& a = HauptfensterAnbindungen();
    a.Karte = [] {
        static KartenAnbindung anbindung;
        return static_cast<KartenFensterSchnittstelle*>(&anbindung);
    };
    a.GridKatavo_MouseUp = [](int knopf) {
        if (FormDatenbank* h = Hauptfenster()) {
            ÜbergabeUmgebung u = Umgebung(*h);
            GridKatavo_MouseUp(u, knopf);
        }
    };
    a.GridKatavo_KeyUp = [] {
        if (FormDatenbank* h = Hauptfenster()) {
            ÜbergabeUmgebung u = Umgebung(*h);
            GridKatavo_KeyUp(u);
        }
    };
}

namespace {

// Key releases on the main grid: a selection changed with the keyboard reaches the map too.
class TastenLoslassen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        if (ereignis->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(ereignis)->isAutoRepeat() &&
            HauptfensterAnbindungen().GridKatavo_KeyUp)
            HauptfensterAnbindungen().GridKatavo_KeyUp();
        return QObject::eventFilter(objekt, ereignis);
    }
};

}  // namespace

void KarteMitHauptfensterVerbinden(FormDatenbank& h)
{
    // The right button already reaches the hand-over through the row-click handler.
    QObject::connect(h.GridKatavo, &DataGrid::ZeilenKlick, &h, [](int, int knopf) {
        if (knopf == 1 && HauptfensterAnbindungen().GridKatavo_MouseUp)
            HauptfensterAnbindungen().GridKatavo_MouseUp(1);
    });
    h.GridKatavo->installEventFilter(new TastenLoslassen(h.GridKatavo));
}
