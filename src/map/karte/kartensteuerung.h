#pragma once
// The scale, shift, reference point and EPSG controls of the map window: each changes the
// map state and rebuilds the map.
#include <QString>
#include <functional>
#include "map/karte/kartenaufbau.h"

class Kartensteuerung
{
public:
    Kartensteuerung(Kartenaufbau& aufbau, KartenEingaben& eingaben);

    // Releases the zoom-window tool (the toolbar's button); set by the window.
    std::function<void()> ZoomFensterAus;
    // Switched on after a scale choice: writes the scale the build reached into the box.
    std::function<void()> Timer4Starten;

    // A list entry such as "1:1.000" (thousands separated by ".").
    void comboMapMaßstabManu_Click(const QString& eintrag);
    // Enter in the scale box: the typed number, "." as thousands separator, "1:" in front
    // allowed. A text that gives no scale above 0 is refused with a message.
    void comboMapMaßstabManu_Enter();
    // The scale step: 1 left, 2 right, 4 middle.
    void cmdMapMKorr_MouseUp(int knopf, bool zoomDoppelt);
    void cmdMapXplus_Click() { Verschieben(0, 1); }
    void cmdMapXminus_Click() { Verschieben(0, -1); }
    void cmdMapYplus_Click() { Verschieben(1, 0); }
    void cmdMapYminus_Click() { Verschieben(-1, 0); }
    // The centre box's pair as the new centre and a new map; false (after its message)
    // when the box holds no pair or an easting outside the zone's range.
    bool cmdNeueReferenz_Click();
    void ComboEPSG_Click(const QString& comboText);
    void cmdNeuZeichnen_Click();
    void cmdRefresh_Click();

    // The scale number typed into the box; 0 when it holds none.
    static double MaßstabAusText(const QString& text);

private:
    void Verschieben(int ost, int nord);
    void MaßstabSetzen(double s);
    void Zoomaus() { if (ZoomFensterAus) ZoomFensterAus(); }

    Kartenaufbau& aufbau;
    KartenEingaben& e;
};
