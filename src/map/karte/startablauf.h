#pragma once
// The deferred start of the map: one second after the window is laid out, Timer1 decides
// the centre, the scale and the services of the three levels and builds the first
// picture. Four paths: a manual start (no data, "/map" or the settings' start place),
// a start from the main window's data, a start with a parcel search, and a plain rebuild.
#include <QString>
#include <QStringList>
#include <functional>

struct KartenEingaben;

struct Startumgebung
{
    KartenEingaben* eingaben = nullptr;                 // txtEPSG, MapStartMaßstab, MapScreenDpi
    std::function<QString(const QString&)> Einstellung; // a settings value, empty when missing
    // The entries of a level's list (1 to 3) and the selection of one of them (0-based), which
    // runs that level's own selection handling. Unset: no levels to choose from.
    std::function<QStringList(int ebene)> Ebenenliste;
    std::function<void(int ebene, int index)> EbeneWählen;
    std::function<QString()> Land;                       // "Land" of the main grid's current row
    std::function<void()> FüllungUndNummer;             // tick the parcel fill and the number box
    std::function<void()> AutoZeichnenAn;               // tick "chkAutoZeichnen"
    std::function<void()> MapLoad;
    // The place search for a parcel key (path C); unset until the search window exists.
    std::function<void(const QString& kennzeichen)> FlurstückSuchen;
    std::function<void(bool zeigen, const QString& text)> BitteWarten;
};

// The path taken: 'A' manual, 'B' from data, 'C' parcel search, 'D' rebuild, or '-' for a
// manual start that has no centre (neither after "/map" nor in the settings): then no map
// is built.
char Timer1Ablauf(Startumgebung& u);

// What the map window tells the user after a start without a centre.
QString StartOhneMitteText();
