#include "output/kachel_lader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <curl/curl.h>

#include "common/einstellungen.h"
#include "common/zahl.h"

struct KachelLader::Transfer
{
    CURL* easy = nullptr;
    std::FILE* datei = nullptr;
    QString temp;
    long long bytes = 0;
    long long maxBytes = 0;
    bool zuGroß = false;
};

namespace {

size_t Schreiben(char* daten, size_t größe, size_t anzahl, void* nutzer)
{
    auto* t = static_cast<KachelLader::Transfer*>(nutzer);
    const size_t n = größe * anzahl;
    t->bytes += static_cast<long long>(n);
    if (t->bytes > t->maxBytes) {
        t->zuGroß = true;
        return 0;
    }
    return std::fwrite(daten, 1, n, t->datei);
}

void CurlEinmal()
{
    static const bool fertig = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)fertig;
}

QString TempName(const QString& datei) { return datei + QStringLiteral(".part"); }

}  // namespace

KachelLaderOptionen KachelLader::AusEinstellungen()
{
    KachelLaderOptionen o;
    try {
        const double n = Val(Einstellung(QStringLiteral("MapKachelnGleichzeitig")));
        if (n >= 1)
            o.gleichzeitig = int(std::min(n, 32.0));
        const double s = Val(Einstellung(QStringLiteral("MapKachelnZeitlimit")));
        if (s > 0)
            o.gesamtMs = static_cast<long>(std::min(s, 3600.0) * 1000);
    } catch (...) {
        // An unreadable settings file leaves the defaults.
    }
    return o;
}

KachelLader::KachelLader(const KachelLaderOptionen& optionen) : opt(optionen)
{
    CurlEinmal();
    if (opt.gleichzeitig < 1)
        opt.gleichzeitig = 1;
    multi = curl_multi_init();
}

KachelLader::~KachelLader()
{
    Abbrechen();
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

int KachelLader::Hinzufügen(const KachelAuftrag& auftrag)
{
    aufträge.push_back(auftrag);
    transfers.push_back(nullptr);
    stände.push_back(KachelLadeStand::Wartet);
    fehler.emplace_back();
    return int(aufträge.size()) - 1;
}

bool KachelLader::Fertig() const { return laufend == 0 && nächster >= aufträge.size(); }

KachelLadeStand KachelLader::Stand(int nr) const
{
    return nr >= 0 && size_t(nr) < stände.size() ? stände[size_t(nr)] : KachelLadeStand::Fehler;
}

QString KachelLader::Fehler(int nr) const
{
    return nr >= 0 && size_t(nr) < fehler.size() ? fehler[size_t(nr)] : QString();
}

void KachelLader::Starten()
{
    auto* m = static_cast<CURLM*>(multi);
    while (laufend < opt.gleichzeitig && nächster < aufträge.size()) {
        const size_t nr = nächster++;
        if (stände[nr] != KachelLadeStand::Wartet)
            continue;
        const KachelAuftrag& a = aufträge[nr];
        auto* t = new Transfer;
        t->maxBytes = opt.maxBytes;
        t->temp = TempName(a.datei);
        const QByteArray temp = QFile::encodeName(t->temp);
        std::remove(temp.constData());
        // "x": a name that appeared meanwhile (a link among them) is never opened.
        t->datei = std::fopen(temp.constData(), "wbx");
        if (!t->datei) {
            stände[nr] = KachelLadeStand::Fehler;
            fehler[nr] = QStringLiteral("Die Datei kann nicht angelegt werden: ") + t->temp;
            delete t;
            continue;
        }
        t->easy = curl_easy_init();
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, a.url.toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Schreiben);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(nr));
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, opt.verbindenMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, opt.gesamtMs);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Katavo");
        if (!a.login.isEmpty() || !a.passwort.isEmpty()) {
            // libcurl sends the login only to the host it was given for, not after a
            // redirect to another one.
            curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(e, CURLOPT_USERNAME, a.login.toUtf8().constData());
            curl_easy_setopt(e, CURLOPT_PASSWORD, a.passwort.toUtf8().constData());
        }
        transfers[nr] = t;
        stände[nr] = KachelLadeStand::Läuft;
        curl_multi_add_handle(m, e);
        ++laufend;
    }
}

void KachelLader::Abschließen(int nr, int curlErgebnis)
{
    Transfer* t = transfers[size_t(nr)];
    transfers[size_t(nr)] = nullptr;
    const KachelAuftrag& a = aufträge[size_t(nr)];
    long status = 0;
    char* typ = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &typ);
    const QString inhaltsTyp = typ ? QString::fromLatin1(typ).trimmed().toLower() : QString();
    curl_multi_remove_handle(static_cast<CURLM*>(multi), t->easy);
    curl_easy_cleanup(t->easy);
    const bool geschrieben = std::fclose(t->datei) == 0;
    --laufend;

    QString grund;
    if (curlErgebnis != CURLE_OK) {
        if (t->zuGroß)
            grund = QStringLiteral("Die Antwort ist zu groß.");
        else if (curlErgebnis == CURLE_OPERATION_TIMEDOUT)
            grund = QStringLiteral("Zeitüberschreitung der Anfrage.");
        else
            grund = QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(curlErgebnis)));
    } else if (!geschrieben) {
        grund = QStringLiteral("Die Datei konnte nicht geschrieben werden.");
    } else if (status < 200 || status > 299) {
        grund = QStringLiteral("Der Dienst antwortet mit HTTP-Status ") + QString::number(status) + QLatin1Char('.');
    } else if (!inhaltsTyp.startsWith(QLatin1String("image/"))) {
        grund = QStringLiteral("Die Antwort ist kein Bild (") +
                (inhaltsTyp.isEmpty() ? QStringLiteral("ohne Inhaltstyp") : inhaltsTyp) + QStringLiteral(").");
    } else {
        QImageReader leser(t->temp);
        QImage bild;
        if (!leser.read(&bild))
            grund = QStringLiteral("Das Bild kann nicht gelesen werden.");
        else if (bild.width() != a.breite || bild.height() != a.höhe)
            grund = QStringLiteral("Das Bild hat ") + QString::number(bild.width()) + QLatin1Char('x') +
                    QString::number(bild.height()) + QStringLiteral(" statt ") + QString::number(a.breite) +
                    QLatin1Char('x') + QString::number(a.höhe) + QStringLiteral(" Pixel.");
    }
    if (grund.isEmpty() &&
        std::rename(QFile::encodeName(t->temp).constData(), QFile::encodeName(a.datei).constData()) != 0)
        grund = QStringLiteral("Die Datei konnte nicht umbenannt werden.");
    if (!grund.isEmpty()) {
        QFile::remove(t->temp);
        stände[size_t(nr)] = KachelLadeStand::Fehler;
        fehler[size_t(nr)] = grund;
    } else {
        stände[size_t(nr)] = KachelLadeStand::Fertig;
    }
    delete t;
}

void KachelLader::Einsammeln()
{
    auto* m = static_cast<CURLM*>(multi);
    int offen = 0;
    curl_multi_perform(m, &offen);
    int rest = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &rest)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        void* privat = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &privat);
        const CURLcode ergebnis = msg->data.result;
        Abschließen(int(reinterpret_cast<intptr_t>(privat)), ergebnis);
    }
}

void KachelLader::Pumpen(int wartenMs)
{
    Starten();
    Einsammeln();
    Starten();
    if (laufend > 0 && wartenMs > 0) {
        curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0, wartenMs, nullptr);
        Einsammeln();
        Starten();
    }
}

void KachelLader::Abbrechen()
{
    auto* m = static_cast<CURLM*>(multi);
    for (size_t nr = 0; nr < transfers.size(); ++nr) {
        if (Transfer* t = transfers[nr]) {
            curl_multi_remove_handle(m, t->easy);
            curl_easy_cleanup(t->easy);
            std::fclose(t->datei);
            QFile::remove(t->temp);
            delete t;
            transfers[nr] = nullptr;
        }
        if (stände[nr] == KachelLadeStand::Wartet || stände[nr] == KachelLadeStand::Läuft) {
            stände[nr] = KachelLadeStand::Fehler;
            fehler[nr] = QStringLiteral("abgebrochen");
        }
    }
    laufend = 0;
    nächster = aufträge.size();
}
