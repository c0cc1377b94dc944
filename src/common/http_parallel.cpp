/*
 * Runs many GETs at once on the caller's thread through one libcurl multi handle. A request waits
 * in a queue until a slot is free, then becomes a Transfer that libcurl's callbacks fill, and is
 * finally judged, renamed into place or dropped, and reported. Nothing moves unless the caller
 * keeps calling Pumpen, and the callbacks set by the caller run inside that call. libcurl holds
 * raw pointers to each running Transfer, so a handle must leave the multi handle before its
 * Transfer is destroyed.
 */
#include "common/http_parallel.h"
#include "common/atomar.h"

#include <QFile>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <mutex>

// State of one running request. It lives behind a unique_ptr so that its address, which libcurl
// keeps for the callbacks, stays the same when the list takes it over.
struct HttpParallel::Transfer
{
    int nr = 0;
    HttpParallelAuftrag auftrag;
    // The options as they were when the request was queued; later changes do not reach it.
    HttpParallelOptionen opt;
    CURL* easy = nullptr;
    // Stays -1 for a request in memory, which has no file and no temporary name.
    int fd = -1;
    QString temp;
    QByteArray url, login, passwort, ohneProxy;
    qint64 geschrieben = 0;
    QByteArray inhalt;     // the answer of a request in memory
    bool zuGroß = false;
    bool schreibFehler = false;
    QString inhaltsTyp;
};

namespace {

// A request not started yet, together with the options that held when it was added.
struct Eingereiht
{
    int nr = 0;
    HttpParallelAuftrag auftrag;
    HttpParallelOptionen opt;
};

// Takes one piece of the body. Returning 0 makes libcurl end the transfer with a write error; the
// flag set before it keeps the real reason for Abschließen.
size_t Schreiben(char* daten, size_t größe, size_t anzahl, void* nutzer)
{
    auto* t = static_cast<HttpParallel::Transfer*>(nutzer);
    const size_t n = größe * anzahl;
    if (t->auftrag.imSpeicher) {
        if (t->inhalt.size() + qint64(n) > t->opt.http.maxSpeicherGröße) {
            t->zuGroß = true;
            return 0;
        }
        // An answer that names its length gets its place at once, within the bound.
        if (t->inhalt.isEmpty()) {
            // Stays negative when the server names no length. The reservation only saves copying:
            // append still grows the buffer if more arrives, up to the bound tested above.
            curl_off_t länge = -1;
            if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &länge) == CURLE_OK && länge > 0)
                t->inhalt.reserve(qsizetype(std::min<qint64>(länge, t->opt.http.maxSpeicherGröße)));
        }
        t->inhalt.append(daten, qsizetype(n));
        t->geschrieben += qint64(n);
        return n;
    }
    // Tested before writing, so the file never grows past the bound, even when no length was
    // announced.
    if (t->geschrieben + qint64(n) > t->opt.maxDateiGröße) {
        t->zuGroß = true;
        return 0;
    }
    size_t weg = 0;
    // write may take only part of the data: of 16384 bytes it may accept 10000, and the next round
    // offers the other 6384. An interrupted call is simply repeated.
    while (weg < n) {
        const ssize_t w = ::write(t->fd, daten + weg, n - weg);
        if (w < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a failure too, else the loop could turn forever without
        // progress.
        if (w <= 0) {
            t->schreibFehler = true;
            return 0;
        }
        weg += size_t(w);
    }
    t->geschrieben += qint64(n);
    return n;
}

size_t KopfZeile(char* daten, size_t größe, size_t anzahl, void* nutzer)
{
    // Only the Content-Type of the last answer (after redirects) counts.
    auto* t = static_cast<HttpParallel::Transfer*>(nutzer);
    const size_t n = größe * anzahl;
    const QByteArray zeile(daten, qsizetype(n));
    // A status line starts each answer of a redirect chain and discards the type of the one
    // before. The value is stored in lower case, so reports can be compared without regard to
    // case.
    if (zeile.startsWith("HTTP/"))
        t->inhaltsTyp.clear();
    else if (zeile.toLower().startsWith("content-type:"))
        t->inhaltsTyp = QString::fromLatin1(zeile.mid(13)).trimmed().toLower();
    return n;
}

void CurlEinmal()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpParallel::Intern
{
    CURLM* multi = nullptr;
    HttpParallelOptionen opt;
    Prüfung prüfung;
    Meldung meldung;
    Beginn beginn;
    // Served strictly from the front, so requests start in the order they were added.
    std::deque<Eingereiht> warteschlange;
    std::list<std::unique_ptr<Transfer>> laufend;
    // Reports of downloads that ended before their transfer started (no file).
    std::deque<HttpParallelErgebnis> frühe;
    // Never set back, not even by Abbrechen, so a number stays unique for the life of the object.
    int nächsteNr = 0;
};

// The global set-up has to come before the first multi handle.
HttpParallel::HttpParallel(const HttpParallelOptionen& optionen) : d(std::make_unique<Intern>())
{
    CurlEinmal();
    d->multi = curl_multi_init();
    d->opt = optionen;
}

HttpParallel::~HttpParallel()
{
    // The easy handles have to be detached and released before the multi handle goes.
    Abbrechen();
    curl_multi_cleanup(d->multi);
}

void HttpParallel::OptionenSetzen(const HttpParallelOptionen& optionen) { d->opt = optionen; }
const HttpParallelOptionen& HttpParallel::Optionen() const { return d->opt; }
void HttpParallel::PrüfungSetzen(Prüfung p) { d->prüfung = std::move(p); }
void HttpParallel::MeldungSetzen(Meldung m) { d->meldung = std::move(m); }
void HttpParallel::BeginnSetzen(Beginn b) { d->beginn = std::move(b); }
int HttpParallel::Laufend() const { return int(d->laufend.size()); }
// Counts undelivered early failures too; otherwise Fertig could answer true while a report is
// still due.
int HttpParallel::Wartend() const { return int(d->warteschlange.size() + d->frühe.size()); }

// Only queues; the transfer starts in a later Pumpen. That lets a report callback add requests
// without disturbing the round in progress.
int HttpParallel::Hinzufügen(const HttpParallelAuftrag& auftrag)
{
    const int nr = d->nächsteNr++;
    d->warteschlange.push_back({nr, auftrag, d->opt});
    return nr;
}

bool HttpParallel::DateiAnlegen(Transfer& t)
{
    // Two downloads of this run to the same target do not share a temporary file.
    QString temp = t.auftrag.datei + QStringLiteral(".part");
    // Tries "x.part", "x.1.part", "x.2.part" and so on until no running transfer holds the name.
    // It ends because the list of running transfers is finite.
    for (int i = 1;; ++i) {
        bool belegt = false;
        for (const auto& x : d->laufend)
            belegt = belegt || x->temp == temp;
        if (!belegt)
            break;
        temp = t.auftrag.datei + QLatin1Char('.') + QString::number(i) + QStringLiteral(".part");
    }
    t.temp = temp;
    const QByteArray name = QFile::encodeName(temp);
    // A temporary file left by an earlier, broken run goes; a name that appears
    // meanwhile (a link among them) is never opened.
    ::unlink(name.constData());
    // O_EXCL makes the call fail if the name exists again by now. The mode is narrowed by the
    // user's umask and set to its final value when the transfer ends.
    t.fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (t.fd >= 0)
        return true;
    // The failure is stored, not reported at once: Einsammeln delivers it, so reports come from
    // there and not from the middle of starting.
    HttpParallelErgebnis e;
    e.nr = t.nr;
    e.nichtAngelegt = e.schreibFehler = true;
    e.tempDatei = temp;
    e.fehler = QStringLiteral("Datei kann nicht geschrieben werden");
    d->frühe.push_back(e);
    return false;
}

void HttpParallel::Starten()
{
    // The limit of the foremost request decides, and while it has to wait, those behind it wait
    // too. With a limit of 4 it starts once fewer than 4 are running; 0 or less means no limit.
    while (!d->warteschlange.empty() &&
           (d->warteschlange.front().opt.gleichzeitig <= 0 ||
            int(d->laufend.size()) < d->warteschlange.front().opt.gleichzeitig)) {
        Eingereiht w = std::move(d->warteschlange.front());
        d->warteschlange.pop_front();
        auto t = std::make_unique<Transfer>();
        t->nr = w.nr;
        t->auftrag = std::move(w.auftrag);
        t->opt = w.opt;
        // A request whose file cannot be created takes no slot; the loop goes on with the next
        // one.
        if (!t->auftrag.imSpeicher && !DateiAnlegen(*t))
            continue;
        t->url = t->auftrag.url.toUtf8();
        t->login = t->auftrag.login.toUtf8();
        t->passwort = t->auftrag.passwort.toUtf8();
        t->ohneProxy = HttpOhneProxy();
        CURL* c = curl_easy_init();
        t->easy = c;
        curl_easy_setopt(c, CURLOPT_URL, t->url.constData());
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, t->opt.http.maxWeiterleitungen);
        // Login data belong to the host they were given for; libcurl drops them on a
        // redirect to another host, port or scheme unless this is switched on.
        curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, t->opt.http.verbindenMs);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, t->opt.http.gesamtMs);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_NOPROXY, t->ohneProxy.constData());
        // Ends a transfer early when the announced length is already too large; Schreiben catches
        // answers that announce none.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                         curl_off_t(t->auftrag.imSpeicher ? t->opt.http.maxSpeicherGröße : t->opt.maxDateiGröße));
        // An answer in memory is read as text: it may come compressed, as a single GET's does.
        if (t->auftrag.imSpeicher)
            curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Katavo");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Schreiben);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &KopfZeile);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, t.get());
        // The way back from a finished curl handle to its Transfer, read in Einsammeln.
        curl_easy_setopt(c, CURLOPT_PRIVATE, t.get());
        if (!t->login.isEmpty() || !t->passwort.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_USERNAME, t->login.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, t->passwort.constData());
        }
        curl_multi_add_handle(d->multi, c);
        // Copied first, because t is empty after the move and the callback may cancel everything,
        // which destroys the Transfer.
        const int nr = t->nr;
        d->laufend.push_back(std::move(t));
        // Called once the transfer is in the list, so Laufend already counts it. If the callback
        // cancels, the queue is empty and the loop ends.
        if (d->beginn)
            d->beginn(nr);
    }
}

// Judges an ended transfer, puts its file in place or removes it, and reports. The order matters:
// ask the handle, release it, close the file, check, rename, forget the Transfer, report.
void HttpParallel::Abschließen(Transfer* t, int curlCode)
{
    HttpParallelErgebnis e;
    e.nr = t->nr;
    e.curlCode = curlCode;
    e.tempDatei = t->temp;
    e.inhaltsTyp = t->inhaltsTyp;
    // Has to be read before the cleanup below, which destroys the handle.
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &e.status);
    curl_multi_remove_handle(d->multi, t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    const bool imSpeicher = t->auftrag.imSpeicher;
    bool geschlossen = true;
    if (!imSpeicher) {
        // The temporary file takes the mode the finished file is to have (that of the file
        // it replaces, else of any new file of the user) through its descriptor, never by name.
        ::fchmod(t->fd, ZielRechte(t->auftrag.datei));
        // close can be the first call to show a delayed write error, so its result counts as part
        // of the writing.
        geschlossen = ::close(t->fd) == 0;
        t->fd = -1;
    }

    // Either our own count or libcurl's look at the length may have stopped the transfer; both
    // give the same report.
    e.zuGroß = t->zuGroß || curlCode == CURLE_FILESIZE_EXCEEDED;
    e.schreibFehler = t->schreibFehler || !geschlossen;
    e.hostUnbekannt = curlCode == CURLE_COULDNT_RESOLVE_HOST;
    e.zeitÜberschritten = curlCode == CURLE_OPERATION_TIMEDOUT;
    // Our own reasons go first, since after a stop by Schreiben the curl code is only a general
    // write error.
    if (e.zuGroß)
        e.fehler = QStringLiteral("Antwort zu groß");
    else if (e.schreibFehler)
        e.fehler = QStringLiteral("Datei kann nicht geschrieben werden");
    else if (curlCode != CURLE_OK)
        e.fehler = HttpCurlFehlerText(curlCode);
    else if (e.status < 200 || e.status > 299)
        e.fehler = QStringLiteral("HTTP-Status %1").arg(e.status);
    else if (d->prüfung && !imSpeicher) {
        // The file is closed and complete by now, so the check can open it by name. erfolg is
        // still false in the report it sees.
        e.fehler = d->prüfung(t->nr, t->temp, e);
        e.abgelehnt = !e.fehler.isEmpty();
    }
    if (imSpeicher) {
        e.erfolg = e.fehler.isEmpty();
        // What came of an answer too large is dropped: no part of it passes for the answer.
        if (!e.zuGroß)
            e.inhalt = std::move(t->inhalt);
    } else if (e.fehler.isEmpty()) {
        // The temporary file lies beside the target, so rename replaces the target in one step and
        // a reader sees either the old file or the whole new one.
        if (std::rename(QFile::encodeName(t->temp).constData(), QFile::encodeName(t->auftrag.datei).constData()) ==
            0) {
            e.erfolg = true;
        } else {
            e.umbenennenFehler = true;
            e.fehler = QStringLiteral("Datei kann nicht geschrieben werden");
        }
    }
    if (!e.erfolg && !imSpeicher)
        ::unlink(QFile::encodeName(t->temp).constData());
    // Destroys the Transfer, so t must not be used below. Doing it before the report frees the
    // slot and lets the callback add or cancel requests.
    d->laufend.remove_if([t](const std::unique_ptr<Transfer>& x) { return x.get() == t; });
    if (d->meldung)
        d->meldung(e);
}

void HttpParallel::Einsammeln()
{
    while (!d->frühe.empty()) {
        // Copied and taken out before the report, because the callback may clear this queue
        // through Abbrechen.
        const HttpParallelErgebnis e = d->frühe.front();
        d->frühe.pop_front();
        if (d->meldung)
            d->meldung(e);
    }
    int offen = 0;
    curl_multi_perform(d->multi, &offen);
    int rest = 0;
    // A report may cancel everything: curl then drops the messages of the removed
    // transfers, so the loop only sees transfers that still exist.
    while (CURLMsg* m = curl_multi_info_read(d->multi, &rest)) {
        if (m->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // The result is read from the message before the call; removing the handle inside makes
        // the message invalid.
        Abschließen(t, int(m->data.result));
    }
}

// Starts again after each collecting, so freed slots and requests added by reports are used in the
// same round. With a limit of 2 and three requests queued, the third starts as soon as one of the
// first two has been collected.
void HttpParallel::Pumpen(int wartenMs)
{
    Starten();
    Einsammeln();
    Starten();
    // Waits only while something is running, and returns early on network activity. With wartenMs
    // 0 the call never waits, which suits a timer.
    if (!d->laufend.empty() && wartenMs > 0) {
        curl_multi_poll(d->multi, nullptr, 0, wartenMs, nullptr);
        Einsammeln();
        Starten();
    }
}

void HttpParallel::Abbrechen()
{
    // Handles are detached and released while their Transfers still exist, as libcurl points into
    // them; the list is cleared only afterwards. The report callback is not called.
    for (auto& t : d->laufend) {
        curl_multi_remove_handle(d->multi, t->easy);
        curl_easy_cleanup(t->easy);
        if (t->auftrag.imSpeicher)
            continue;
        ::close(t->fd);
        ::unlink(QFile::encodeName(t->temp).constData());
    }
    d->laufend.clear();
    d->warteschlange.clear();
    d->frühe.clear();
}
