#pragma once
// Tile downloads in the background of the user-interface thread, through the shared
// parallel downloader, driven by `Pumpen` from the download run's loops, with a bounded
// number of transfers at once. Each download goes to a temporary file beside its target
// and replaces the target only when the answer is an image the run can use: status 2xx, a
// Content-Type image/*, and a picture that decodes at the requested size. Every transfer has a connect and a
// total time-out, so a hung server ends in a failure, never in a wait without end.
#include <QString>

#include <map>
#include <memory>
#include <vector>

class HttpParallel;

struct KachelAuftrag
{
    QString url;
    QString datei;          // target file
    int breite = 0;         // requested size in pixels
    int höhe = 0;
    QString login;          // Basic authentication when either is set
    QString passwort;
};

enum class KachelLadeStand { Wartet, Läuft, Fertig, Fehler };

struct KachelLaderOptionen
{
    int gleichzeitig = 4;
    long verbindenMs = 15000;
    long gesamtMs = 120000;
    long long maxBytes = 512LL << 20;
};

class KachelLader
{
public:
    explicit KachelLader(const KachelLaderOptionen& optionen = {});
    ~KachelLader();
    KachelLader(const KachelLader&) = delete;
    KachelLader& operator=(const KachelLader&) = delete;

    // Queues a download; answers its number (from 0).
    int Hinzufügen(const KachelAuftrag& auftrag);
    // One round: starts queued transfers up to the limit, moves the running ones on and
    // waits at most `wartenMs` for network activity.
    void Pumpen(int wartenMs);
    // No transfer is queued or running.
    bool Fertig() const;
    KachelLadeStand Stand(int nr) const;
    // The German reason of a failed download (no URL, no login).
    QString Fehler(int nr) const;
    int Anzahl() const { return int(aufträge.size()); }
    int Laufend() const;
    // Ends every queued and running transfer as failed and removes their temporary files.
    void Abbrechen();

    // The options from the settings file: "MapKachelnGleichzeitig" (default 4) and
    // "MapKachelnZeitlimit" in seconds (default 120).
    static KachelLaderOptionen AusEinstellungen();

private:
    KachelLaderOptionen opt;
    std::unique_ptr<HttpParallel> netz;
    std::vector<KachelAuftrag> aufträge;
    std::vector<KachelLadeStand> stände;
    std::vector<QString> fehler;
    std::map<int, int> nummern;   // the downloader's number of a download still open -> ours
};
