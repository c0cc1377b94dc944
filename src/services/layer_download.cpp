/*
 * Bridges the shared parallel downloader to Qt: Starten queues a transfer and notes which id
 * belongs to the downloader's number, a 5 ms timer pumps the transfers from the event loop while
 * some are open, and each report is turned back into the caller's id and sent out as Fertig.
 */
#include "services/layer_download.h"

#include <QTimer>

#include <map>

#include "common/http_parallel.h"

struct CurlLayerLader::Intern
{
    HttpParallel netz;
    std::map<int, int> kennungen;   // the downloader's number of an open download -> its id
    QTimer takt;
};

CurlLayerLader::CurlLayerLader(QObject* eltern) : LayerLader(eltern), d(std::make_unique<Intern>())
{
    d->takt.setInterval(5);
    connect(&d->takt, &QTimer::timeout, this, [this] { Treiben(); });
    d->netz.MeldungSetzen([this](const HttpParallelErgebnis& r) {
        const auto it = d->kennungen.find(r.nr);
        if (it == d->kennungen.end())
            return;
        LayerLadeErgebnis e;
        e.kennung = it->second;
        // Removed before the signal goes out, so a slot that asks Laufend() no longer counts this
        // download.
        d->kennungen.erase(it);
        e.erfolg = r.erfolg;
        e.hostUnbekannt = r.hostUnbekannt;
        e.fehler = r.fehler;
        emit Fertig(e);
    });
}

CurlLayerLader::~CurlLayerLader()
{
    AlleAbbrechen();
}

int CurlLayerLader::Laufend() const { return int(d->kennungen.size()); }

void CurlLayerLader::Starten(int kennung, const QString& url, const QString& datei, const QString& benutzer,
                             const QString& passwort)
{
    HttpParallelOptionen o;
    o.http.verbindenMs = verbindenMs;
    o.http.gesamtMs = gesamtMs;
    o.maxDateiGröße = maxGröße;
    d->netz.OptionenSetzen(o);
    d->kennungen[d->netz.Hinzufügen({url, datei, benutzer, passwort})] = kennung;
    if (!d->takt.isActive())
        d->takt.start();
    // The transfer begins at once; its report comes from the event loop, never from
    // inside this call.
    QTimer::singleShot(0, this, [this] { Treiben(); });
}

void CurlLayerLader::Treiben()
{
    d->netz.Pumpen(0);
    if (d->netz.Fertig())
        d->takt.stop();
}

void CurlLayerLader::AlleAbbrechen()
{
    d->netz.Abbrechen();
    // With the numbers gone, a report that still arrives finds no id and is dropped in the
    // callback.
    d->kennungen.clear();
    d->takt.stop();
}
