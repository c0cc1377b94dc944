#pragma once
// The options of the grid-row export to GEOgraf. The export options dialog writes them and
// they stay in force until the program ends; the export only reads them. The preset, the
// layer, the kind and the leading-zero switch live with the main window's state, which
// sets their start values.
#include "mainwindow/hauptzustand.h"

#include <QString>
#include <QStringList>

// A stamp preset (3 or 4) is chosen: the save-as sorts the grid and selects the marked rows.
inline bool GGOhneDialog = false;
// The output entries "NN Schlüssel" in order, and their number.
inline QStringList GGSpalten;
inline int GGSpaltenAnzahl = 0;
// Stamp layout: following rows of the same parcel and sheet join the line.
inline bool GGEineZeileProFlstGbb = false;
// Put in front of every easting; empty for none.
inline QString GGMeridianKZ;
// The dialog was cancelled.
inline bool GGExportAbbruch = false;

// The 30 column keys the dialog offers, in their fixed order.
const QStringList& GGSpaltenSchlüssel();
// The output entry of a key: the number with two digits, a blank and the key.
QString GGEintrag(int nummer, const QString& schlüssel);
// The key of an entry: its text from the fourth character on.
QString GGEintragSchlüssel(const QString& eintrag);
