#include "common/dienste/dienstliste.h"
#include "common/zitat.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/dienste/adresse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/textdatei.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::unique_ptr<DataGrid>& GridZeiger()
{
    static std::unique_ptr<DataGrid> grid;
    return grid;
}

QString& ZuletztGeladen()
{
    static QString datei;
    return datei;
}

bool ZeileDa(int zeile) { return zeile >= 1 && zeile <= GridWebService().ZeilenAnzahl(); }

// Opens the list once and judges what was opened: the folders of its path through the walk's
// descriptors, the list itself (its last part, not followed) by its own descriptor, and the
// grid is read from that descriptor alone. `nurVomBenutzer` tells whether only the user can
// have written what is read: a regular file of the user's own with one name that no one else
// may write, on a way that no one else can change. A list in a shared place may carry
// addresses a co-user chose. A link at the list's name is read as well (an installation may
// link its list there), but never counts as the user's own.
bool ListeÖffnen(const QString& pfad, QFile* datei, bool* nurVomBenutzer, QString* fehler)
{
    auto nein = [&](const QString& was) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [") + was + QStringLiteral(": ") + PfadText(pfad) + QStringLiteral("]");
        return false;
    };
    const PfadWeg weg(pfad);
    int fd = -1;
    bool link = false;
    if (weg.Ordner() >= 0) {
        fd = ::openat(weg.Ordner(), QFile::encodeName(weg.Name()).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        link = fd < 0 && errno == ELOOP;
    }
    if (fd < 0 && (link || weg.Ordner() < 0))
        fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nein(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nein(QStringLiteral("keine gewöhnliche Datei"));
    }
    *nurVomBenutzer = !link && weg.Geschützt() && FremdeDateiGrund(st).isEmpty() && !(st.st_mode & (S_IWGRP | S_IWOTH));
    if (!datei->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nein(datei->errorString());
    }
    return true;
}

}  // namespace

DataGrid& GridWebService()
{
    auto& g = GridZeiger();
    if (!g)
        g = std::make_unique<DataGrid>(nullptr, QStringLiteral("GridWebService"));
    return *g;
}

QString DienstListeStandardDatei()
{
    if (!WebServiceBenutzerDatei.isEmpty())
        return WebServiceBenutzerDatei;
    return ProgrammOrdner + QStringLiteral("/config/WebService.fil");
}

QString DienstListeDatei() { return ZuletztGeladen(); }

bool DienstListeLaden(const QString& datei, QString* fehler)
{
    const QString pfad = datei.isEmpty() ? DienstListeStandardDatei() : datei;
    QFile liste;
    bool nurVomBenutzer = false;
    if (!ListeÖffnen(pfad, &liste, &nurVomBenutzer, fehler) || !GridWebService().DateiLaden(liste, pfad, fehler))
        return false;
    liste.close();
    ZuletztGeladen() = pfad;
    if (nurVomBenutzer && QFileInfo(pfad).absoluteFilePath() == QFileInfo(DienstListeStandardDatei()).absoluteFilePath())
        DienstZugängeBinden();
    return true;
}

bool DienstListeSpeichern(const QString& datei, QString* fehler)
{
    const QString pfad = datei.isEmpty() ? ZuletztGeladen() : datei;
    if (pfad.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Fehler: [keine Dienstliste geladen]");
        return false;
    }
    return GridWebService().DateiSpeichern(pfad, fehler);
}

int DienstAnzahl() { return GridWebService().ZeilenAnzahl(); }

QStringList DienstNamen()
{
    QStringList namen;
    for (int z = 1; z <= DienstAnzahl(); ++z)
        namen << DienstZelle(z, QStringLiteral("Web-Service"));
    return namen;
}

int DienstZeile(const QString& name)
{
    for (int z = 1; z <= DienstAnzahl(); ++z)
        if (DienstZelle(z, QStringLiteral("Web-Service")) == name)
            return z;
    return 0;
}

QString DienstZelle(int zeile, const QString& schlüssel)
{
    if (!ZeileDa(zeile) || GridWebService().SpaltenNummer(schlüssel) <= 0)
        return QString();
    return GridWebService().Zelle(zeile, schlüssel);
}

bool DienstZelleSetzen(int zeile, const QString& schlüssel, const QString& text)
{
    if (!ZeileDa(zeile) || GridWebService().SpaltenNummer(schlüssel) <= 0)
        return false;
    GridWebService().SetzeZelle(zeile, schlüssel, text);
    return true;
}

bool BoolText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("wahr") || t == QLatin1String("-1") ||
           t == QLatin1String("1");
}

bool DienstWahr(int zeile, const QString& schlüssel) { return BoolText(DienstZelle(zeile, schlüssel)); }

WfsSpeicherOrt& DienstZugangVorlage()
{
    static WfsSpeicherOrt vorlage = WfsStandardOrt();
    return vorlage;
}

bool DienstZugangOrtZumKey(const QString& zugangKey, WfsSpeicherOrt* ort)
{
    if (!DienstZugangOrt(zugangKey, ort))
        return false;
    const WfsSpeicherOrt& v = DienstZugangVorlage();
    ort->configOrdner = v.configOrdner;
    ort->schlüsselbund = v.schlüsselbund;
    // A template file names the folder where the services' own files go, one per key.
    if (!v.zugangsDatei.isEmpty())
        ort->zugangsDatei = QFileInfo(v.zugangsDatei).absolutePath() + QLatin1Char('/') + ort->alteDatei;
    return true;
}

namespace {
QString UngültigerKey(const QString& key)
{
    return QStringLiteral("ungültiger ZugangKey \"") + key + QStringLiteral("\"");
}
}  // namespace

bool DienstZugangLesenKey(const QString& zugangKey, WfsZugangDaten* daten, QString* fehler)
{
    *daten = {};
    WfsSpeicherOrt ort;
    if (!DienstZugangOrtZumKey(zugangKey, &ort)) {
        if (fehler)
            *fehler = UngültigerKey(zugangKey);
        return false;
    }
    return WfsZugangLaden(ort, daten, fehler);
}

bool DienstZugangSchreibenKey(const QString& zugangKey, const WfsZugangDaten& daten, QString* fehler)
{
    WfsSpeicherOrt ort;
    if (!DienstZugangOrtZumKey(zugangKey, &ort)) {
        if (fehler)
            *fehler = UngültigerKey(zugangKey);
        return false;
    }
    return !WfsZugangSpeichern(ort, daten, fehler).isEmpty();
}

QString DienstEigenerKey(const QString& dienstName)
{
    return LeerzeichenEntfernen(DateinameBereinigen(dienstName + QStringLiteral(".key"), QString()));
}

void DienstZugängeBinden()
{
    for (int z = 1; z <= DienstAnzahl(); ++z) {
        if (!DienstWahr(z, QStringLiteral("Zugang")))
            continue;
        const QString key = DienstZelle(z, QStringLiteral("ZugangKey"));
        WfsZugangDaten d;
        if (!DienstZugangLesenKey(key, &d) || !d.host.isEmpty() || (d.benutzer.isEmpty() && d.passwort.isEmpty()))
            continue;
        d.host = AdresseUrsprung(DienstZelle(z, QStringLiteral("URL")));
        if (!d.host.isEmpty())
            DienstZugangSchreibenKey(key, d);
        d.passwort.fill(QLatin1Char(' '));
    }
}

bool DienstZugangVorhanden(const QString& zugangKey)
{
    WfsZugangDaten d;
    return DienstZugangLesenKey(zugangKey, &d) && (!d.benutzer.isEmpty() || !d.passwort.isEmpty());
}

bool DienstZugangLöschen(const QString& zugangKey, QString* fehler)
{
    return DienstZugangSchreibenKey(zugangKey, WfsZugangDaten{}, fehler);
}

bool DienstZugangLesen(int zeile, WfsZugangDaten* daten, QString* fehler)
{
    *daten = {};
    if (!DienstWahr(zeile, QStringLiteral("Zugang")))
        return true;
    return DienstZugangLesenKey(DienstZelle(zeile, QStringLiteral("ZugangKey")), daten, fehler);
}

bool DienstZugangSchreiben(int zeile, const WfsZugangDaten& daten, QString* fehler)
{
    // A missing row has no key: refused like an unusable one.
    return DienstZugangSchreibenKey(DienstZelle(zeile, QStringLiteral("ZugangKey")), daten, fehler);
}

namespace {

// Keys whose login the user declined to give for a host, for the rest of the run.
QSet<QString>& Abgelehnt()
{
    static QSet<QString> menge;
    return menge;
}

// What a refusal is remembered by: the key in the store it lies in (the same key in another
// folder is another login) and the host it was refused for.
QString Ablehnung(const QString& art, const QString& zugangKey, const QString& ursprung)
{
    WfsSpeicherOrt ort;
    DienstZugangOrtZumKey(zugangKey, &ort);
    return art + QLatin1Char('\n') + ort.configOrdner + QLatin1Char('\n') + ort.zugangsDatei + QLatin1Char('\n') +
           zugangKey.trimmed() + QLatin1Char('\n') + ursprung;
}

// Asks for the login of a service whose stored login belongs to another host. Answers the
// new values (bound to `ursprung`), or empty ones when the user cancelled or typed nothing.
WfsZugangDaten ZugangNeuErfragen(const QString& ursprung)
{
    bool abgebrochen = false;
    const QString benutzer = Meldungen().Eingabe(
        QStringLiteral("Der gespeicherte Zugang dieses Dienstes gehört zu einem anderen Server.\n"
                       "Geben Sie bitte Ihren User-Name für ") +
            SatzText(ursprung) + QStringLiteral(" ein!   "),
        QStringLiteral("User"), QString(), &abgebrochen);
    if (abgebrochen)
        return {};
    QString passwort = Meldungen().PasswortEingabe(
        QStringLiteral("Geben Sie bitte Ihr Passwort für ") + SatzText(ursprung) + QStringLiteral(" ein!   "),
        QStringLiteral("Passwort"), &abgebrochen);
    if (abgebrochen || (benutzer.isEmpty() && passwort.isEmpty())) {
        passwort.fill(QLatin1Char(' '));
        return {};
    }
    return WfsZugangDaten{benutzer, passwort, ursprung};
}

}  // namespace

bool ZugangFürAdresse(const QString& zugangKey, const QString& dienstUrl, const QString& url,
                      WfsZugangDaten* daten, QString* fehler, const QString& eigenerKey)
{
    *daten = {};
    if (!GleicherUrsprung(dienstUrl, url))
        return true;
    WfsZugangDaten d;
    if (!DienstZugangLesenKey(zugangKey, &d, fehler))
        return false;
    if (d.benutzer.isEmpty() && d.passwort.isEmpty())
        return true;
    const QString ursprung = AdresseUrsprung(dienstUrl);
    // Stored before logins had a host and not bound by the user's own list: it may belong to
    // any service, so only the user can say that it belongs to this one. Asked once; a "Nein"
    // (and an unattended run) sends nothing and is not asked again while the program runs.
    if (d.host.isEmpty()) {
        const QString merken = Ablehnung(QStringLiteral("ohne Host"), zugangKey, ursprung);
        const bool senden =
            !Abgelehnt().contains(merken) &&
            Frage(QStringLiteral("Der gespeicherte Zugang \"") + SatzText(zugangKey) + QStringLiteral("\" (User-Name \"") +
                      SatzText(d.benutzer) + QStringLiteral("\") gehört noch zu keinem Server.\nSoll er an ") + SatzText(ursprung) +
                      QStringLiteral(" gesendet und künftig nur dort verwendet werden?   "),
                  QStringLiteral("Zugang"), false);
        if (!senden) {
            Abgelehnt().insert(merken);
            d.passwort.fill(QLatin1Char(' '));
            return true;
        }
        d.host = ursprung;
        if (!DienstZugangSchreibenKey(zugangKey, d, fehler)) {
            d.passwort.fill(QLatin1Char(' '));
            return false;
        }
        *daten = d;
        return true;
    }
    if (d.host != ursprung) {
        d.passwort.fill(QLatin1Char(' '));
        const QString eigen = eigenerKey.trimmed().isEmpty() ? zugangKey : eigenerKey;
        // The service's own entry may hold its login already (asked for on an earlier use).
        if (eigen.trimmed() != zugangKey.trimmed() && DienstZugangLesenKey(eigen, &d) && d.host == ursprung &&
            (!d.benutzer.isEmpty() || !d.passwort.isEmpty())) {
            *daten = d;
            return true;
        }
        d.passwort.fill(QLatin1Char(' '));
        const QString merken = Ablehnung(QStringLiteral("fremder Host"), eigen, ursprung);
        if (Abgelehnt().contains(merken))
            return true;
        d = ZugangNeuErfragen(ursprung);
        if (d.benutzer.isEmpty() && d.passwort.isEmpty()) {
            Abgelehnt().insert(merken);
            return true;
        }
        if (!DienstZugangSchreibenKey(eigen, d, fehler)) {
            d.passwort.fill(QLatin1Char(' '));
            return false;
        }
    }
    *daten = d;
    return true;
}

bool DienstZugangFürAdresse(int zeile, const QString& url, WfsZugangDaten* daten, QString* fehler)
{
    *daten = {};
    if (!DienstWahr(zeile, QStringLiteral("Zugang")))
        return true;
    const QString key = DienstZelle(zeile, QStringLiteral("ZugangKey"));
    const QString eigen = DienstEigenerKey(DienstZelle(zeile, QStringLiteral("Web-Service")));
    WfsSpeicherOrt ort;
    const bool eigenBrauchbar = DienstZugangOrtZumKey(eigen, &ort);
    if (!ZugangFürAdresse(key, DienstZelle(zeile, QStringLiteral("URL")), url, daten, fehler,
                          eigenBrauchbar ? eigen : QString()))
        return false;
    // The login now lies under the row's own key: the row names it from here on.
    if (eigenBrauchbar && eigen != key && !daten->host.isEmpty()) {
        WfsZugangDaten unter;
        if (DienstZugangLesenKey(eigen, &unter) && unter == *daten)
            DienstZelleSetzen(zeile, QStringLiteral("ZugangKey"), eigen);
        unter.passwort.fill(QLatin1Char(' '));
    }
    return true;
}

WfsZugangDaten ZugangFürAdresse(const WfsZugangDaten& login, const QString& url)
{
    if (login.host.isEmpty() || login.host != AdresseUrsprung(url))
        return {};
    return login;
}

bool WebServiceKatalogÖffnen(QWidget* eltern, QString* fehler)
{
    const QString datei = DienstListeDatei().isEmpty() ? DienstListeStandardDatei() : DienstListeDatei();
    if (WebServiceFensterAufruf)
        WebServiceFensterAufruf(eltern, datei);
    if (!EbenenDienstListeLaden(datei, fehler))
        return false;
    if (DienstListeNeuGeladen)
        DienstListeNeuGeladen();
    return true;
}

bool EbenenDienstListeLaden(const QString& datei, QString* fehler)
{
    const QString pfad = !datei.isEmpty() ? datei : !DienstListeDatei().isEmpty() ? DienstListeDatei() : DienstListeStandardDatei();
    if (!QFileInfo::exists(pfad)) {
        WebServiceFensterTitel = DienstListeFehltTitel;
        if (fehler)
            *fehler = QStringLiteral("Fehler: [nicht vorhanden: ") + PfadText(pfad) + QStringLiteral("]");
        return false;
    }
    if (!DienstListeLaden(pfad, fehler))
        return false;
    WebServiceFensterTitel.clear();
    return true;
}
