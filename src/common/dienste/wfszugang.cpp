#include "common/dienste/wfszugang.h"
#include "common/zitat.h"

#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/verwuerfeln.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#ifdef KATAVO_MIT_SCHLUESSELBUND
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#endif

namespace {

const QString Dienst = QStringLiteral("Katavo");

QString DateiPfad(const WfsSpeicherOrt& ort)
{
    if (!ort.zugangsDatei.isEmpty())
        return ort.zugangsDatei;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           (ort.dienstDatei ? QStringLiteral("/Katavo/dienst-zugang/") + ort.alteDatei
                            : QStringLiteral("/Katavo/wfs-zugang"));
}

QByteArray Kodieren(const WfsZugangDaten& d)
{
    QJsonObject o;
    o.insert(QStringLiteral("user"), d.benutzer);
    o.insert(QStringLiteral("pw"), d.passwort);
    if (!d.host.isEmpty())
        o.insert(QStringLiteral("host"), d.host);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool Dekodieren(const QByteArray& text, WfsZugangDaten* d)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return false;
    d->benutzer = doc.object().value(QStringLiteral("user")).toString();
    d->passwort = doc.object().value(QStringLiteral("pw")).toString();
    d->host = doc.object().value(QStringLiteral("host")).toString();
    return true;
}

#ifdef KATAVO_MIT_SCHLUESSELBUND
// Runs a keyring job to its end (a keyring that does not answer within 5 s counts as none).
bool JobAbwarten(QKeychain::Job& job, QKeychain::Error* fehler)
{
    QEventLoop schleife;
    bool fertig = false;
    QObject::connect(&job, &QKeychain::Job::finished, &schleife, [&] {
        fertig = true;
        schleife.quit();
    });
    QTimer::singleShot(5000, &schleife, &QEventLoop::quit);
    job.start();
    if (!fertig)
        schleife.exec();
    *fehler = fertig ? job.error() : QKeychain::NoBackendAvailable;
    return fertig && job.error() == QKeychain::NoError;
}
#endif

// Keyring read: 1 found, 0 no entry, -1 no keyring.
int SchlüsselbundLesen(const QString& eintrag, WfsZugangDaten* d)
{
#ifdef KATAVO_MIT_SCHLUESSELBUND
    QKeychain::ReadPasswordJob job(Dienst);
    job.setAutoDelete(false);
    job.setKey(eintrag);
    QKeychain::Error fehler = QKeychain::NoError;
    if (JobAbwarten(job, &fehler))
        return Dekodieren(job.textData().toUtf8(), d) ? 1 : 0;
    return fehler == QKeychain::EntryNotFound ? 0 : -1;
#else
    (void)eintrag;
    (void)d;
    return -1;
#endif
}

bool SchlüsselbundSchreiben(const QString& eintrag, const WfsZugangDaten& d)
{
#ifdef KATAVO_MIT_SCHLUESSELBUND
    QKeychain::WritePasswordJob job(Dienst);
    job.setAutoDelete(false);
    job.setKey(eintrag);
    job.setTextData(QString::fromUtf8(Kodieren(d)));
    QKeychain::Error fehler = QKeychain::NoError;
    return JobAbwarten(job, &fehler);
#else
    (void)eintrag;
    (void)d;
    return false;
#endif
}

bool DateiSchreiben0600(const QString& pfad, const QByteArray& inhalt, QString* fehler)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly)) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    // Restrict the temporary file before anything secret is written into it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(inhalt);
    if (!f.commit()) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// A web map service's old key file: one line, scrambled under the services' key, holding
// "user|password|". False (nothing taken) for anything else: a file of another kind, or one
// too large to be such a line.
bool AlteDienstDateiLesen(const QString& pfad, WfsZugangDaten* d)
{
    constexpr qint64 höchstens = 4096;
    QFile f(pfad);
    if (!QFileInfo(pfad).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.read(höchstens + 1);
    if (bytes.size() > höchstens)
        return false;
    // The line end the file was written with; the scrambled text itself may hold CR and LF.
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    const QString text = VonAnsi(BytesVerwürfeln(bytes, NachAnsi(DienstSchlüssel())));
    // The writer put "|" after the user name and after the password; names and passwords are
    // typed into input boxes and hold no control characters.
    const qsizetype trenn = text.indexOf(QLatin1Char('|'));
    if (trenn < 0 || trenn == text.size() - 1 || !text.endsWith(QLatin1Char('|')) ||
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; }))
        return false;
    // The password is all between the first "|" and the last, so that one holding "|" survives.
    d->benutzer = text.left(trenn);
    d->passwort = text.mid(trenn + 1, text.size() - trenn - 2);
    return true;
}

// The old key file: the grid file of a grid with the columns "user" and "pw", the two
// cells of row 1 scrambled.
bool AlteGridDateiLesen(const QString& pfad, WfsZugangDaten* d)
{
    DataGrid grid;
    grid.SpalteHinzufügen(QStringLiteral("user"), QStringLiteral("user"), 1200);
    grid.SpalteHinzufügen(QStringLiteral("pw"), QStringLiteral("pw"), 1200);
    if (!grid.DateiLaden(pfad))
        return false;
    if (grid.ZeilenAnzahl() < 1) {
        *d = {};
        return true;
    }
    const QString schlüssel = WfsSchlüssel();
    d->benutzer = TextVerwürfeln(grid.Zelle(1, QStringLiteral("user")), schlüssel);
    d->passwort = TextVerwürfeln(grid.Zelle(1, QStringLiteral("pw")), schlüssel);
    return true;
}

bool AlteDateiLesen(const WfsSpeicherOrt& ort, const QString& pfad, WfsZugangDaten* d)
{
    return ort.dienstDatei ? AlteDienstDateiLesen(pfad, d) : AlteGridDateiLesen(pfad, d);
}

}  // namespace

namespace {

// A name the old versions wrote for a service's key file: the service name without
// \ / : ? * ^ " < > | and blanks, followed by ".key". The WFS file has a name of its own.
bool AlterDienstKeyName(const QString& k)
{
    static const QString verboten = QStringLiteral("\\/:?*^\"<>| ");
    return k.size() > 4 && k.endsWith(QLatin1String(".key")) && k.compare(QLatin1String("wfs.key"), Qt::CaseInsensitive) != 0 &&
           std::none_of(k.begin(), k.end(), [](QChar c) { return verboten.contains(c) || c.unicode() < 32; });
}

}  // namespace

bool DienstZugangOrt(const QString& zugangKey, WfsSpeicherOrt* ort)
{
    const QString k = zugangKey.trimmed();
    if (k.isEmpty() || k == QLatin1String(".") || k == QLatin1String("..") || k.contains(QLatin1Char('/')) ||
        k.contains(QLatin1Char('\\')) || k.contains(QLatin1Char(':')) ||
        std::any_of(k.begin(), k.end(), [](QChar c) { return c.unicode() < 32; }))
        return false;
    *ort = WfsStandardOrt();
    ort->eintrag = QStringLiteral("Dienst-") + k;
    ort->alteDatei = k;
    ort->dienstDatei = true;
    ort->altÜbernehmen = AlterDienstKeyName(k);
    return true;
}

WfsSpeicherOrt WfsStandardOrt()
{
    WfsSpeicherOrt o;
    o.configOrdner = ProgrammOrdner + QStringLiteral("/config");
    o.schlüsselbund = qEnvironmentVariable("KATAVO_SCHLUESSELBUND") != QLatin1String("aus");
    return o;
}

bool WfsZugangLaden(const WfsSpeicherOrt& ort, WfsZugangDaten* daten, QString* fehler)
{
    *daten = {};
    const QString alt = ort.configOrdner + QLatin1Char('/') + ort.alteDatei;
    // Left aside by earlier versions; readable with the built-in key like the old file.
    const QString beiseite = alt + QStringLiteral(".migriert");
    WfsZugangDaten d;
    if (ort.dienstDatei && ort.altÜbernehmen && AlteDienstDateiLesen(alt, &d)) {
        // Taken over once: the old file goes only when the new store holds the values.
        *daten = d;
        if (!WfsZugangSpeichern(ort, d).isEmpty()) {
            QFile::remove(alt);
            QFile::remove(beiseite);
        }
        return true;
    }
    if (!ort.dienstDatei && ort.altÜbernehmen && QFileInfo(alt).isFile()) {
        if (!AlteDateiLesen(ort, alt, &d)) {
            if (fehler)
                *fehler = QStringLiteral("Fehler beim Einlesen der Key-Datei ") + PfadText(alt) + QStringLiteral("!   ");
            return false;
        }
        *daten = d;
        // Taken over once: the old files go only when the new store holds the values.
        if (!WfsZugangSpeichern(ort, d).isEmpty()) {
            QFile::remove(alt);
            QFile::remove(beiseite);
        }
        return true;
    }
    if (ort.schlüsselbund && SchlüsselbundLesen(ort.eintrag, daten) == 1) {
        QFile::remove(beiseite);
        return true;
    }
    QFile f(DateiPfad(ort));
    if (f.open(QIODevice::ReadOnly) && Dekodieren(f.readAll(), daten)) {
        QFile::remove(beiseite);
        return true;
    }
    // Only the file set aside is left: its values move into the store like the old file's.
    if (ort.altÜbernehmen && QFileInfo(beiseite).isFile() && AlteDateiLesen(ort, beiseite, &d)) {
        *daten = d;
        if (!WfsZugangSpeichern(ort, d).isEmpty())
            QFile::remove(beiseite);
    }
    return true;
}

QString WfsZugangSpeichern(const WfsSpeicherOrt& ort, const WfsZugangDaten& daten, QString* fehler)
{
    const QString datei = DateiPfad(ort);
    if (ort.schlüsselbund && SchlüsselbundSchreiben(ort.eintrag, daten)) {
        QFile::remove(datei);  // no second copy beside the keyring
        return QStringLiteral("Schlüsselbund");
    }
    if (!DateiSchreiben0600(datei, Kodieren(daten), fehler))
        return QString();
    return datei;
}

bool sevGridPW_Event23(const WfsSpeicherOrt& ort, const WfsZugangDaten& daten)
{
    QString fehler;
    const QString wo = WfsZugangSpeichern(ort, daten, &fehler);
    if (wo.isEmpty()) {
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + fehler + QStringLiteral("]"), QStringLiteral("Katavo"),
                           Knöpfe::Ok, Symbol::Fehler, Antwort::Ok);
        return false;
    }
    Meldungen().Zeigen(QStringLiteral("Key \"") + PfadText(wo) + QStringLiteral("\" neu erstellt und eingelesen!"),
                       QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
    return true;
}
