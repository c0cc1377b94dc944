#include "services/layer_download.h"

#include <QSaveFile>
#include <QTimer>

#include <curl/curl.h>

#include <list>
#include <memory>

namespace {

struct Transfer
{
    int kennung = 0;
    CURL* easy = nullptr;
    std::unique_ptr<QSaveFile> datei;
    QByteArray url, benutzer, passwort;
    qint64 geschrieben = 0;
    qint64 max = 0;
    bool zuGroß = false;
    bool schreibFehler = false;
};

size_t Schreiben(char* p, size_t größe, size_t anzahl, void* ziel)
{
    auto* t = static_cast<Transfer*>(ziel);
    const qint64 n = qint64(größe * anzahl);
    if (t->geschrieben + n > t->max) {
        t->zuGroß = true;
        return 0;
    }
    if (t->datei->write(p, n) != n) {
        t->schreibFehler = true;
        return 0;
    }
    t->geschrieben += n;
    return size_t(n);
}

}  // namespace

struct CurlLayerLader::Intern
{
    CURLM* multi = nullptr;
    std::list<std::unique_ptr<Transfer>> transfers;
    QTimer takt;
};

CurlLayerLader::CurlLayerLader(QObject* eltern) : LayerLader(eltern), d(std::make_unique<Intern>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    d->multi = curl_multi_init();
    d->takt.setInterval(5);
    connect(&d->takt, &QTimer::timeout, this, [this] { Treiben(); });
}

CurlLayerLader::~CurlLayerLader()
{
    AlleAbbrechen();
    curl_multi_cleanup(d->multi);
}

int CurlLayerLader::Laufend() const { return int(d->transfers.size()); }

void CurlLayerLader::Starten(int kennung, const QString& url, const QString& datei, const QString& benutzer,
                             const QString& passwort)
{
    auto t = std::make_unique<Transfer>();
    t->kennung = kennung;
    t->url = url.toUtf8();
    t->benutzer = benutzer.toUtf8();
    t->passwort = passwort.toUtf8();
    t->max = maxGröße;
    t->datei = std::make_unique<QSaveFile>(datei);
    if (!t->datei->open(QIODevice::WriteOnly)) {
        LayerLadeErgebnis e{kennung, false, false, QStringLiteral("Datei kann nicht geschrieben werden")};
        QTimer::singleShot(0, this, [this, e] { emit Fertig(e); });
        return;
    }
    CURL* c = curl_easy_init();
    t->easy = c;
    curl_easy_setopt(c, CURLOPT_URL, t->url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, verbindenMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, gesamtMs);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxGröße));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Schreiben);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(c, CURLOPT_PRIVATE, t.get());
    if (!t->benutzer.isEmpty() || !t->passwort.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, t->benutzer.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, t->passwort.constData());
    }
    curl_multi_add_handle(d->multi, c);
    d->transfers.push_back(std::move(t));
    if (!d->takt.isActive())
        d->takt.start();
    Treiben();
}

void CurlLayerLader::Treiben()
{
    int laufend = 0;
    curl_multi_perform(d->multi, &laufend);
    int rest = 0;
    while (CURLMsg* m = curl_multi_info_read(d->multi, &rest)) {
        if (m->msg != CURLMSG_DONE)
            continue;
        CURL* c = m->easy_handle;
        const CURLcode code = m->data.result;
        Transfer* t = nullptr;
        curl_easy_getinfo(c, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        LayerLadeErgebnis e;
        e.kennung = t->kennung;
        if (code == CURLE_OK && status >= 200 && status < 300) {
            e.erfolg = t->datei->commit();
            if (!e.erfolg)
                e.fehler = QStringLiteral("Datei kann nicht geschrieben werden");
        } else {
            t->datei->cancelWriting();
            t->datei->commit();
            e.hostUnbekannt = code == CURLE_COULDNT_RESOLVE_HOST;
            if (t->zuGroß)
                e.fehler = QStringLiteral("Antwort zu groß");
            else if (code != CURLE_OK)
                e.fehler = QString::fromUtf8(curl_easy_strerror(code));
            else
                e.fehler = QStringLiteral("HTTP-Status %1").arg(status);
        }
        curl_multi_remove_handle(d->multi, c);
        curl_easy_cleanup(c);
        d->transfers.remove_if([t](const std::unique_ptr<Transfer>& x) { return x.get() == t; });
        emit Fertig(e);
    }
    if (d->transfers.empty())
        d->takt.stop();
}

void CurlLayerLader::AlleAbbrechen()
{
    for (auto& t : d->transfers) {
        curl_multi_remove_handle(d->multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->datei->cancelWriting();
        t->datei->commit();
    }
    d->transfers.clear();
    d->takt.stop();
}
