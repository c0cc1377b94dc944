#pragma once
// The mouse wheel. Lists, combo boxes, sliders, grids and text boxes scroll with Qt's own
// wheel handling. Over the map window's moving picture the wheel zooms the map around the
// pointer: every second notch in the same direction zooms by the factor 3, and only while
// the map window has marked the pointer as being over that picture (it does so whenever the
// mouse moves there; every wheel notch clears the mark).
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// "movePicture" while the pointer is over the map's moving picture; "" leaves the map alone.
inline QString MausradSteuerelement;
// Ground coordinates (metres) under the pointer, kept by the map window.
inline double MausradX = 0;
inline double MausradY = 0;
// Notches over the map picture, between -1 and 1.
inline int MausradZähler = 0;

struct MausradMaßstab
{
    double maßstabszahl = 0;   // the new scale number (1:n)
    double korrektur = 0;      // the new scale correction
    bool neuAufbauen = false;  // false: zoom in below 1:100, the map stays as it is
};

// The scale of a zoom step: the second ":"-field of the displayed scale ("1:5000") divided
// (in) or multiplied (out) by 3 and rounded to a whole number; the correction is that
// number / dpi * 72 - start scale. Zoom in stops below a resulting scale of 1:100.
// Empty for a resolution of 0.
std::optional<MausradMaßstab> MausradMaßstabRechnen(bool hinein, const QString& anzeigeMaßstab,
                                                    const QString& screenDpi, const QString& startMaßstab);

struct MausradZoom
{
    bool hinein = true;
    double mitteRechtswert = 0;
    double mitteHochwert = 0;
    MausradMaßstab maßstab;
};

// One wheel notch over a picture (`richtung` > 0: away from the user, up; otherwise down).
// When it zooms: MapMitteRechtswert/MapMitteHochwert become the pointer position rounded to
// whole metres, the lens pointer is shown, and the step is answered; the caller sets its
// scale correction and rebuilds the map when `neuAufbauen`. MausradSteuerelement is ""
// afterwards in every case.
std::optional<MausradZoom> MausradBildSchritt(int richtung, const QString& anzeigeMaßstab,
                                              const QString& screenDpi, const QString& startMaßstab);

// Hooks the picture boxes of the window (widgets whose object name contains "picture",
// case ignored, or which carry the property "mausradBild" = true): a wheel event over them
// runs MausradBildSchritt with the window's boxes MapAnzMaßstab, MapScreenDpi and
// MapStartMaßstab and hands a zoom to `zoomen`; the event is not passed on. Removes the
// hooks of any other window first, so one window at a time is hooked. False for no window.
bool MouseWheelHook(QWidget* fenster, std::function<void(const MausradZoom&)> zoomen = {});

// Removes every hook; true.
bool MouseWheelUnhookAll();
