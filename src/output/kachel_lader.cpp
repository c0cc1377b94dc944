/*
 * Queues tile downloads, hands them to the shared HttpParallel and keeps a state and an error text
 * for each. A download's own number is its index in three vectors that grow together, while
 * nummern translates the downloader's number as long as the transfer is open. Callbacks set in the
 * constructor mark the start, judge the temporary file and record the result. The owner drives
 * them through Pumpen and then reads Stand and Fehler.
 */
#include "output/kachel_lader.h"

#include <QImage>
#include <QImageReader>

#include <curl/curl.h>

#include "common/einstellungen.h"
#include "common/http_parallel.h"
#include "common/zahl.h"

namespace {

// The tile run's own wording of a failed download.
QString Grund(const HttpParallelErgebnis& e)
{
    // The order decides which cause is named: a missing temporary file comes before a curl error,
    // and both before the HTTP status. A transfer that ended without either but with status 404
    // gives the status text, even if the check refused the answer too.
    if (e.nichtAngelegt)
        return QStringLiteral("Die Datei kann nicht angelegt werden: ") + e.tempDatei;
    if (e.curlCode != CURLE_OK) {
        if (e.zuGroß)
            return QStringLiteral("Die Antwort ist zu groß.");
        if (e.zeitÜberschritten)
            return QStringLiteral("Zeitüberschreitung der Anfrage.");
        return QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(e.curlCode)));
    }
    if (e.schreibFehler)
        return QStringLiteral("Die Datei konnte nicht geschrieben werden.");
    if (e.status < 200 || e.status > 299)
        return QStringLiteral("Der Dienst antwortet mit HTTP-Status ") + QString::number(e.status) + QLatin1Char('.');
    if (e.abgelehnt)
        return e.fehler;
    if (e.umbenennenFehler)
        return QStringLiteral("Die Datei konnte nicht umbenannt werden.");
    return e.fehler;
}

}  // namespace

KachelLaderOptionen KachelLader::AusEinstellungen()
{
    KachelLaderOptionen o;
    try {
        const double n = Val(Einstellung(QStringLiteral("MapKachelnGleichzeitig")));
        // The limit applies before the cast: 100 becomes 32 and 4.7 becomes 4, while a value below
        // 1 keeps the default.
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
    if (opt.gleichzeitig < 1)
        opt.gleichzeitig = 1;
    HttpParallelOptionen p;
    p.gleichzeitig = opt.gleichzeitig;
    p.http.verbindenMs = opt.verbindenMs;
    p.http.gesamtMs = opt.gesamtMs;
    p.maxDateiGröße = opt.maxBytes;
    netz = std::make_unique<HttpParallel>(p);
    // A tile is only taken when it is an image of the requested size.
    netz->PrüfungSetzen([this](int nr, const QString& temp, const HttpParallelErgebnis& e) -> QString {
        const KachelAuftrag& a = aufträge[size_t(nummern.at(nr))];
        if (!e.inhaltsTyp.startsWith(QLatin1String("image/")))
            return QStringLiteral("Die Antwort ist kein Bild (") +
                   (e.inhaltsTyp.isEmpty() ? QStringLiteral("ohne Inhaltstyp") : e.inhaltsTyp) +
                   QStringLiteral(").");
        QImageReader leser(temp);
        QImage bild;
        // A service can label an XML error text as image/png; the decoding is what refuses it
        // then.
        if (!leser.read(&bild))
            return QStringLiteral("Das Bild kann nicht gelesen werden.");
        if (bild.width() != a.breite || bild.height() != a.höhe)
            return QStringLiteral("Das Bild hat ") + QString::number(bild.width()) + QLatin1Char('x') +
                   QString::number(bild.height()) + QStringLiteral(" statt ") + QString::number(a.breite) +
                   QLatin1Char('x') + QString::number(a.höhe) + QStringLiteral(" Pixel.");
        return QString();
    });
    netz->BeginnSetzen([this](int nr) { stände[size_t(nummern.at(nr))] = KachelLadeStand::Läuft; });
    netz->MeldungSetzen([this](const HttpParallelErgebnis& e) {
        const size_t nr = size_t(nummern.at(e.nr));
        nummern.erase(e.nr);
        if (e.erfolg) {
            stände[nr] = KachelLadeStand::Fertig;
        } else {
            stände[nr] = KachelLadeStand::Fehler;
            fehler[nr] = Grund(e);
        }
    });
}

// Defined here because the unique_ptr needs the complete HttpParallel to delete it, and the header
// only declares that class.
KachelLader::~KachelLader() = default;

int KachelLader::Hinzufügen(const KachelAuftrag& auftrag)
{
    aufträge.push_back(auftrag);
    stände.push_back(KachelLadeStand::Wartet);
    fehler.emplace_back();
    const int nr = int(aufträge.size()) - 1;
    // The callbacks look the number up with at, which throws for an unknown one, so the downloader
    // must not report this transfer before the entry is stored.
    nummern[netz->Hinzufügen({auftrag.url, auftrag.datei, auftrag.login, auftrag.passwort})] = nr;
    return nr;
}

bool KachelLader::Fertig() const { return netz->Fertig(); }
int KachelLader::Laufend() const { return netz->Laufend(); }

KachelLadeStand KachelLader::Stand(int nr) const
{
    // An unknown number counts as failed, and so does -1; callers with rows that have no download
    // must sort those out first.
    return nr >= 0 && size_t(nr) < stände.size() ? stände[size_t(nr)] : KachelLadeStand::Fehler;
}

QString KachelLader::Fehler(int nr) const
{
    return nr >= 0 && size_t(nr) < fehler.size() ? fehler[size_t(nr)] : QString();
}

void KachelLader::Pumpen(int wartenMs) { netz->Pumpen(wartenMs); }

void KachelLader::Abbrechen()
{
    netz->Abbrechen();
    for (size_t nr = 0; nr < stände.size(); ++nr)
        if (stände[nr] == KachelLadeStand::Wartet || stände[nr] == KachelLadeStand::Läuft) {
            stände[nr] = KachelLadeStand::Fehler;
            fehler[nr] = QStringLiteral("abgebrochen");
        }
    // Cleared only after the downloader has stopped, since a callback during its Abbrechen still
    // needs the entries.
    nummern.clear();
}
