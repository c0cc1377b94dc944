#pragma once
// Getting the answers of the map levels onto the disk and judging them: the access data
// of each level's own service, the disk cache, the downloads (the levels of one build in
// parallel), the check of every answer (a picture, or one of the service's error texts),
// the messages, the request error log and the request log file.
#include <QString>
#include <array>
#include <functional>
#include "common/http.h"
#include "map/web/getmap.h"

// The request state of one level during a build.
struct EbenenAnfrage
{
    int ebene = 0;                 // 1 to 3
    QString dienstName;            // the text of the level's combo box; "ohne" = off
    int dienstZeile = -1;          // its 0-based list index; -1 = nothing chosen
    WebDienst dienst;              // the service row (list index + 1)
    QString anfrage;               // GetMap request
    QString cacheDatei;            // answer file
    QString transparenz;           // "TRUE" / "FALSE"
    int downloadErgebnis = -1;     // -1 no download, 0 failed, 1 done
    QString fehlerText;            // the download's failure description
    bool ebenenFehler = false;     // the answer is unusable
    QString druckAnfrage, druckDatei;
    // The level's access data, for this build only.
    QString benutzer, passwort;

    bool Aktiv() const { return dienstName != QLatin1String("ohne") && dienstZeile > -1; }
};
using EbenenAnfragen = std::array<EbenenAnfrage, 3>;

// Reads the access data of a service: false when the service needs them and they are
// missing (the caller shows message 1 and the level goes on without login).
using ZugangLeser = std::function<bool(const WebDienst& dienst, QString* benutzer, QString* passwort)>;

struct EbenenLadeUmgebung
{
    ZugangLeser zugang;
    HttpOptionen http;
    bool neuZeichnen = false;      // the redraw command: every answer fetched anew
    bool protokoll = false;        // chkProtokoll: write the request log file
    QString protokollDatei;        // <work folder>/_MAP-Anfrage.prn
    // The request error log (txtErrorTextBox); entries are appended.
    QString* fehlerLog = nullptr;
    // Date and time texts of the log entries (system short date, long time unless set).
    std::function<QString()> datum, zeit;
    // The build's step name, set to "Ebene N" while level N's answer is checked.
    QString* schritt = nullptr;
    // The largest answer written to a level's file; a larger one fails and leaves no file.
    qint64 maxGröße = 512LL << 20;
};

// Access data of every active level (message 1 where they are missing), then the answers
// of the active levels that are not in the cache, downloaded side by side.
void EbenenHolen(EbenenAnfragen& ebenen, const EbenenLadeUmgebung& u);

// The check of all answers (messages 2 to 8, error log, request log). A level whose answer
// is unusable gets its error flag and loses its file, so that the next build asks again.
void EbenenPrüfen(EbenenAnfragen& ebenen, const EbenenLadeUmgebung& u);

// True when the file holds a complete picture the map can decode (PNG with its end chunk,
// JPEG with its end marker, or any other format Qt decodes).
bool AntwortIstBild(const QString& datei);

// Downloads the requests side by side through the shared parallel downloader, serving the
// event loop while they run; the results in the order of the requests, with the failure
// descriptions in *fehler. An answer above `maxGröße` bytes fails. A failed request leaves
// neither its temporary file nor a file of its target's name.
std::vector<bool> ParallelLaden(const std::vector<std::array<QString, 4>>& aufträge /* url, file, user, pw */,
                                const HttpOptionen& optionen, std::vector<QString>* fehler,
                                qint64 maxGröße = 512LL << 20);

// At most the first `höchstens` bytes of an answer file as text (Windows-1252), for the
// error texts of a service; the empty text when the file cannot be read.
QString AntwortAnfangLesen(const QString& datei, qint64 höchstens = 1 << 20);
