#pragma once
// Downloads side by side in one thread, through libcurl's multi interface, moved on by
// `Pumpen` from the caller's loop or timer. Each download writes into a temporary file
// beside its target ("<target>.part") that replaces the target only when the transfer was
// complete with a 2xx status and the caller's check (if any) accepted the file; after a
// failure or a cancel the temporary file is removed and the target stays as it was. A
// request asked for in memory keeps its answer in the report instead, up to
// `http.maxSpeicherGröße` (a larger answer is dropped and reported as too large).
// Every transfer has a connect and a total time-out, verifies TLS certificates, speaks only
// http and https, follows a bounded number of redirects and sends login data only to the
// host they were given for.
#include <QString>

#include <functional>
#include <list>
#include <memory>

#include "common/http.h"

struct HttpParallelOptionen
{
    HttpOptionen http;             // time-outs and redirects of each transfer
    int gleichzeitig = 0;          // transfers at once; 0: no limit
    qint64 maxDateiGröße = 512LL << 20;  // largest answer written to a file
};

struct HttpParallelAuftrag
{
    QString url;
    QString datei;       // target file
    QString login;       // Basic authentication when either is set
    QString passwort;
    bool imSpeicher = false;   // the answer goes into the report's `inhalt`, no file is written
};

struct HttpParallelErgebnis
{
    int nr = 0;
    bool erfolg = false;          // the target holds the complete, accepted answer
    long status = 0;              // last HTTP status, 0 when no answer came
    QString inhaltsTyp;           // Content-Type of the last answer, lower case
    int curlCode = 0;             // libcurl's result of the transfer (CURLE_OK = 0)
    bool hostUnbekannt = false;   // the host name could not be resolved
    bool zeitÜberschritten = false;
    bool zuGroß = false;          // the answer was larger than maxDateiGröße
    bool nichtAngelegt = false;   // the temporary file could not be created
    bool schreibFehler = false;   // the temporary file could not be created or written
    bool abgelehnt = false;       // the caller's check refused the file (reason in fehler)
    bool umbenennenFehler = false;  // the complete file could not replace the target
    QString tempDatei;            // the temporary file (gone when the report comes)
    QString fehler;               // German description, without address or login
    QByteArray inhalt;            // the body of a request in memory (also for a failure status)
};

class HttpParallel
{
public:
    // Called before the temporary file replaces the target, for a complete 2xx answer:
    // answers the empty text to accept the file, else the reason to refuse it. Answers in
    // memory are the caller's to judge and are not checked here.
    using Prüfung = std::function<QString(int nr, const QString& tempDatei, const HttpParallelErgebnis&)>;
    // Called once for every download that ends (not for cancelled ones). It may add
    // downloads or cancel all of them.
    using Meldung = std::function<void(const HttpParallelErgebnis&)>;
    // Called when a queued download's transfer begins.
    using Beginn = std::function<void(int nr)>;

    explicit HttpParallel(const HttpParallelOptionen& optionen = {});
    ~HttpParallel();
    HttpParallel(const HttpParallel&) = delete;
    HttpParallel& operator=(const HttpParallel&) = delete;

    // Options for downloads added from now on.
    void OptionenSetzen(const HttpParallelOptionen& optionen);
    const HttpParallelOptionen& Optionen() const;
    void PrüfungSetzen(Prüfung p);
    void MeldungSetzen(Meldung m);
    void BeginnSetzen(Beginn b);

    // Queues a download; answers its number (from 0, counting up).
    int Hinzufügen(const HttpParallelAuftrag& auftrag);
    // One round: starts queued transfers up to the limit, moves the running ones on,
    // reports those that ended, and waits at most `wartenMs` for network activity.
    void Pumpen(int wartenMs);
    // Ends every queued and running download without a report; their temporary files are
    // removed and their targets stay as they were.
    void Abbrechen();

    int Laufend() const;      // transfers running
    int Wartend() const;      // downloads queued, not started yet
    bool Fertig() const { return Laufend() == 0 && Wartend() == 0; }

    struct Transfer;

private:
    struct Intern;
    std::unique_ptr<Intern> d;
    void Starten();
    bool DateiAnlegen(Transfer& t);
    void Einsammeln();
    void Abschließen(Transfer* t, int curlCode);
};
