#pragma once
#include "common/global.h"
// The ALKIS compilation: the NAS feature tables of the working database become the
// parcel-and-owner table `Alkis` (one row per parcel, booking place and name number).
//
// The run has five parts, each in a source file of its own:
//  - zusammenstellung.cpp: the frame of the run (stages, protocol, error handling, end);
//  - zuordnungsskript.cpp: reading and executing the mapping script ALKIS_Zuordnung.dat;
//  - reorganisation.cpp: the fixed join of parcels, bookings, sheets, districts, labels,
//    name numbers, persons and addresses into table `Alkis`;
//  - ordnen.cpp: the ordering stage that numbers the rows and writes their display columns.
//
// Everything runs headless: the NAS window shows what `ZusammenstellungFenster()` holds
// and is told about changes through its callbacks. Questions go through the message
// service, so an unattended run takes the non-aborting default at once.
#include "database/dao.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The controls of the NAS window that the compilation reads and writes. Check boxes hold
// 0 (unticked) or 1 (ticked).
struct ALKISZusammenstellungFenster
{
    int chkMitNaBerechnung = 0;
    int chkMitFlächenAnpassung = 0;
    int chkQuickNaBerechnung = 0;
    int chkQuickBSBerechnung = 0;
    int chkQuickBROBBerechnung = 0;
    int chkQuickLWBerechnung = 0;
    int chkSVGlöschen = 0;
    int chkNutzung_tatsächlich = 0;
    int chkSQLMeridianKZ = 0;
    int chkWriteAlkisProtokolldatei = 0;   // "Protokolldatei nicht schreiben"

    QStringList LstAuswFkzKatavo;          // parcel keys chosen for the area computation
    QStringList LstProtokoll;              // buffer of protocol lines of one stage

    QString Label1;
    int sevProgressBar1Wert = 0, sevProgressBar1Max = 0;
    int sevProgressBar2Wert = 0, sevProgressBar2Max = 0;
    QString ComboTblText;
    QStringList ComboTblListe;
    QString GridDAOTabelle;                // the table the grid shows; empty: none
    bool btnNachKatavoEnabled = false;
    bool Timer3 = false;
    QString txtAntragsnr, txtAlkisSystem;
    int sevTabStripAlkis = 1;              // selected tab, 1-based
    // The stop of the import the data come from ("Daten unvollständig: Import von ..."), empty
    // after a whole one: the protocol the run starts anew begins with it, so that the file
    // still says that the data are incomplete.
    QString importStopp;

    // The log box: the lines in the order they arrived; the box shows the newest first.
    QStringList logZeilen;
    QString txtALKISErr() const;
    void LogLeeren() { logZeilen.clear(); }

    // Observers for the window (all optional).
    std::function<void(const QString& zeile)> logHinzugefügt;   // time, text, CR LF
    std::function<void()> anzeigeGeändert;                       // labels or bars changed
    std::function<void(const QString& tabelle)> tabelleZeigen;  // empty: no table
    // The land-use and soil-estimation intersection of a later stage plugs in here; it is
    // called in stage 2 when `chkMitNaBerechnung` is ticked, with the minimum area and the
    // text of ALKIS_Nutzungsart.dat.
    std::function<void(double minFläche, const QString& nutzungsartText)> flächenberechnung;
};

// The single instance the compilation works with.
ALKISZusammenstellungFenster& ZusammenstellungFenster();

// Shared values of the compilation.
inline const QString ALKISTabellenName = QStringLiteral("Alkis");
inline bool ALKISNaBerechnen = true;
inline QString ProtokollDatei;                    // ImportDatei + ".prn"
inline bool PrüffelderAnlegen = false;
inline int EPSGZoneNr = 0;
inline long long SuchTrefferZeile = 0;            // counter of the area computation

// The whole compilation run on ALKISDatenbank (tempArbeitsverzeichnis + ALKISDatenbankDatei).
void ALKISZusammenstellung();

// --- parts of the run, callable on their own (the run calls them in order) ------------

// The mapping script: the kept lines joined with CR LF, TABs removed, comments dropped.
QString ZuordnungsSkriptLesen(const QString& pfad);
// The path of a file in the config folder beside the program.
QString ZusammenstellungConfigPfad(const QString& dateiname);

// Reference counters of the reorganisation, in report order.
struct ReorganisationsZähler
{
    long long anschrift = 0, buchungsblatt = 0, buchungsblattbezirk = 0, dienststelle = 0, gemarkung = 0,
              gemeinde = 0, lageMitHsnr = 0, lageOhneHsnr = 0, namensnummer = 0, namensnummerId = 0,
              namensnummerPerson = 0, person = 0, personAnschrift = 0, lageAusMitHsnr = 0, lageAusOhneHsnr = 0,
              idBuchungsblatt = 0, positionAPPTO = 0;
};
// The report lines (", Hinweis: ..."), in their fixed order, for the counters above 0.
QStringList ReorganisationsBericht(const ReorganisationsZähler& z);
// Joins the NAS tables into table `Alkis` (which must exist with the single column `id`);
// the joined rows stand in a temporary table of that name until the mapping script has
// read them (the run then keeps them in the file if the script did not replace them).
ReorganisationsZähler XMLReorganisation();
// Threads the reorganisation computes its rows with: 0 as many as the machine has (at most
// 8), 1 one row after the other. The rows, counters and texts are the same either way.
extern int ReorganisationsFäden;
// Rows per block of the threads (a block is taken over as a whole, in row order).
extern int ReorganisationsBlock;
