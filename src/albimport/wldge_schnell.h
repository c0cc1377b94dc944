#pragma once
// The quick WLDGE reader: a WLDGE file of delivery format "32" or "35" straight into rows
// of the main grid, without a database. The file is never written; it is read once into
// one byte buffer, and all passes work on the stored lines.
#include "albimport/wldge_zeilen.h"

#include <QString>
#include <functional>
#include <vector>

class DataGrid;

// One output row of the quick reader. In format 32 the owner fields hold all owners of
// the parcel's holdings joined with "; ".
struct FlurstückZeile
{
    QString WLDGESchlüssel, Landkreis, Katasteramt, Gemeinde, Gemeindeschlüssel, Gemarkung,
        Gemarkungsschlüssel, Flur, Amtsgericht, Amtsgerichtsschlüssel, Grundbuchbezirk,
        Grundbuchblatt, BVNR, Buchungsart, Nutzungsart, Fläche, Prüfzeichen, Aktualitätsnummer,
        Eigentümerposition, Name, Namenszusatz, Straße, Ort, Eigentümerzusatz, sonstigesBOV,
        Lagebezeichnung, Straßenschlüssel, Rechtswert, Hochwert, Straßenname, Hausnummer;
};

// One Gemarkung key record with the names the later key records give it. The Kreis and
// Gemeinde names are kept in their own fields, so their order in the file and their
// length do not matter.
struct GemarkungsEintrag
{
    QString gemeindeschlüssel;   // columns 9-16 of the B09 record
    QString gemarkungsschlüssel; // columns 2-7
    QString gemarkung, landkreis, gemeinde;
    QString amtsgerichtsschlüssel, amtsgericht;
};

struct WLDGESchnellErgebnis
{
    QString format;                 // "32" or "35"
    std::vector<FlurstückZeile> zeilen;
    int bovAnzahl = 0;
    int ohneEigentümerAnzahl = 0;
};

struct WLDGESchnellOptionen
{
    bool nameVornameUmdrehen = false;
    // Status panel 3 at the start of each pass ("43% eingelesen  " ...).
    std::function<void(const QString&)> fortschritt;
};

// The delivery format named by the request records among the first 11 lines: "32", "35",
// or another code (then *gültig is false). Empty when there is none; *letzte then holds
// columns 34-35 of the last line read.
QString WLDGEKennungLesen(const WLDGEZeilen& zeilen, bool* gültig, QString* letzte);

// Message texts of the reader.
QString WLDGEMeldungA(const QString& kennung, const QString& datei);
QString WLDGEMeldungB(const QString& kennung);
QString WLDGEMeldungC();
QString WLDGEMeldungD(int anzahl);

// The record passes over the stored lines of a file of the given format. Answers false
// with the message (B or C) in *meldung when the file cannot be read as such; *stop
// tells whether the message is critical (B) or an exclamation (C).
bool WLDGESchnellLesen(const WLDGEZeilen& zeilen, const WLDGESchnellOptionen& optionen,
                       WLDGESchnellErgebnis& ergebnis, QString* meldung, bool* kritisch);

// The row writer: one tab-separated row per entry (one per parcel) or, with `jeEigentümer`
// false, one row per owner; then the quick view, sorted by Gemarkung, Flur, Flurstück and
// owner position. The grid must hold the 34 columns of a WLDGE load.
void WLDGEZeilenÜbernehmen(DataGrid& grid, const std::vector<FlurstückZeile>& zeilen, bool jeFlurstück,
                           const std::function<void(const QString&)>& status = {});
// Its two halves: the rows into the grid, then the quick view and the sort of `anzahl`
// read rows. The caller may let the rows go in between, so that the sort does not need
// the memory of both.
void WLDGEZeilenSchreiben(DataGrid& grid, const std::vector<FlurstückZeile>& zeilen, bool jeFlurstück,
                          const std::function<void(const QString&)>& status = {});
void WLDGESchnellansicht(DataGrid& grid, int anzahl, const std::function<void(const QString&)>& status = {});

// The 27 keys of the quick view, in display order.
const QStringList& WLDGESpaltenNamen();

// Percent of i in n, halves to the even number (the progress texts).
int ProzentGerade(qint64 i, qint64 n);

// Status panel 3 inside a pass of the quick read: stufe + "%/" + p + "% eingelesen  " at
// every 20th line (or row), p the share of `gesamt`. A pass that jumps over lines shows the
// last multiple of 20 it passed; a text equal to the one shown is not sent again.
class WLDGEPassFortschritt
{
public:
    WLDGEPassFortschritt(std::function<void(const QString&)> melden, int stufe, qint64 gesamt)
        : melden_(std::move(melden)), stufe_(stufe), gesamt_(gesamt)
    {
    }
    // `erledigt`: lines (rows) of the pass handled so far, counted from 1.
    void operator()(qint64 erledigt)
    {
        if (erledigt >= nächste_ && melden_)
            Melden(erledigt);
    }

private:
    void Melden(qint64 erledigt);
    std::function<void(const QString&)> melden_;
    int stufe_;
    qint64 gesamt_;
    qint64 nächste_ = 20;
    QString letzter_;
};
