#pragma once
// The small controls of the map window: the step sliders of the zoom and pan buttons and
// the search of a service in a level list.
#include <QString>
#include <QStringList>

class QComboBox;

// Scale units per step of the zoom slider.
inline double MaßstabSchrittFaktor = 50;

struct Reglerwerte
{
    QString wert;     // what the buttons use (MapMaßstabKorr, MapVerschiebung)
    QString anzeige;  // what the user sees (AnzeigeMapMaßstabKorr, AnzeigeMapVerschiebung)
};

// Zoom step for the slider value v at the screen resolution text (its leading number).
Reglerwerte slidMapMaßstabWerte(int v, const QString& screenDpi);
// Pan step in metres for the slider value v.
Reglerwerte slidMapVerschiebungWerte(int v, const QString& screenDpi);

// Index of the first entry of a level list that contains the text (case-sensitive); 0 when
// none does.
int ListenIndexSuchen(const QComboBox& liste, const QString& text);

// The scale box text after a manual scale change: the effective scale number
// MapMeterJePunkt × dpi / 72 as a whole number, empty for 0.
QString Timer4Maßstabstext(double meterJePunkt, const QString& screenDpi);

// One step of the zoom animation from the shown scale ("1:N"): turns to zooming in above
// 1:100000 and to zooming out below 1:1000, then doubles or halves N (halves to the even
// neighbour). `kleiner` is the direction (true = zoom out) and is updated.
QString DemoSchritt(const QString& anzeigeMaßstab, bool& kleiner);
