#pragma once
// Connects the map window's paper formats, print menu and image export to every new map
// window: the paper-format box `comboMapFormat` with `lblPlotboxGröße` and the report box
// `txtResult` on the "Plotbox" page of its options, status panels 4 to 6, the buttons "btnMapDrucken" and "btnMapSpeichern".
class FormMap;
class Kartendruck;
class QComboBox;

void KartendruckAnbinden();
// The print and export routines of a map window (nullptr before KartendruckAnbinden).
Kartendruck* KartendruckVon(FormMap& fenster);
QComboBox* comboMapFormatVon(FormMap& fenster);
