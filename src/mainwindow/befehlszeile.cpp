#include "mainwindow/befehlszeile.h"

#include "common/global.h"
#include "common/text.h"
#include "common/zahl.h"
#include "mainwindow/hauptzustand.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Titel = QStringLiteral("Katavo");

// The message for a named input that is not there or is no regular file, and what follows.
// A folder is named as one, whatever its name looks like.
QString EingabeFehlt(const QString& pfad, const QFileInfo& eingabe, const QString& folge)
{
    return QStringLiteral("Fehler: [Die Eingabedatei \"") + pfad +
           (eingabe.isDir()    ? QStringLiteral("\" ist ein Ordner.] ")
            : eingabe.exists() ? QStringLiteral("\" ist keine gewöhnliche Datei.] ")
                               : QStringLiteral("\" wurde nicht gefunden.] ")) +
           folge;
}

bool IstSchalter(const QString& a)
{
    static const QStringList schalter = {QStringLiteral("/ggout"), QStringLiteral("/dxfout"),
                                         QStringLiteral("/still"), QStringLiteral("/txt-sch"),
                                         QStringLiteral("/map")};
    return schalter.contains(a.toLower());
}

void MapModus(const QStringList& nachMap, Befehlszeilenergebnis& e)
{
    e.NurMapModus = true;
    e.MapTitelSetzen = true;
    e.MapFensterTitel.clear();
    QString rest = nachMap.join(QLatin1Char(' ')).trimmed();
    if (rest.isEmpty())
        return;
    rest.replace(QLatin1Char(';'), QLatin1Char(' '));
    rest = MehrfachLeerzeichenEntfernen(rest);
    rest.replace(QLatin1Char(' '), QLatin1Char(';'));
    e.Befehlszeile = rest;
    if (rest.contains(QLatin1Char(';'))) {
        e.MapFensterTitel = QStringLiteral("Gemarkung: , Flur: , Flurstück: ");
        e.MapTitel = QStringLiteral("Gemarkung: , Flur: ");
        e.MapMitteRechtswert = Val(TextFeld(rest, 1, QStringLiteral(";")));
        e.MapMitteHochwert = Val(TextFeld(rest, 2, QStringLiteral(";")));
        e.MapStartAusDaten = true;
    } else {
        e.meldungen.push_back({QStringLiteral("ETRS89-Koordinaten müssen mit \";\" getrennt werden!   "), Titel});
    }
}

// One argument as the system passed it. A path may hold any character, a double quotation
// mark too: an argument that names an existing file stays exactly as it is. Otherwise
// the blanks around it go, and so does one pair of quotation marks around the whole
// argument (left by a caller that quoted a path inside one string).
QString ArgumentBereinigen(const QString& a, const QString& arbeitsordner)
{
    if (!a.trimmed().isEmpty() && QFileInfo::exists(QDir(arbeitsordner).absoluteFilePath(a)))
        return a;
    QString t = a.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2).trimmed();
    return t;
}

}  // namespace

Befehlszeilenergebnis BefehlszeileAuswerten(const QStringList& argumente, const QString& arbeitsordner)
{
    Befehlszeilenergebnis e;
    QStringList args;
    for (const QString& a : argumente) {
        const QString t = ArgumentBereinigen(a, arbeitsordner);
        if (!t.isEmpty())
            args << t;
    }

    const qsizetype map = [&] {
        for (qsizetype i = 0; i < args.size(); ++i)
            if (args[i].compare(QLatin1String("/map"), Qt::CaseInsensitive) == 0)
                return i;
        return qsizetype(-1);
    }();
    if (map >= 0) {
        MapModus(args.mid(map + 1), e);
        return e;
    }
    if (args.isEmpty())
        return e;

    // The file comes first, the switches follow it.
    if (IstSchalter(args.first())) {
        e.meldungen.push_back({QStringLiteral("Fehlerhafte Auftragspfadbeschreibung! Abbruch!   "), Titel});
        e.Abbruch = true;
        return e;
    }
    const QString pfad = QDir::cleanPath(QDir(arbeitsordner).absoluteFilePath(QDir::fromNativeSeparators(args.first())));
    QStringList schalter;
    for (qsizetype i = 1; i < args.size(); ++i)
        schalter << args[i].toLower();
    const QString schalterText = schalter.join(QLatin1Char(' '));

    e.Befehlszeile = pfad;
    e.DialogOrdner = pfad.left(pfad.lastIndexOf(QLatin1Char('/')) + 1);

    const QString name = QFileInfo(pfad).fileName();
    const qsizetype punkt = name.lastIndexOf(QLatin1Char('.'));
    const QString endung = punkt >= 0 ? name.mid(punkt + 1).toLower() : QString();

    const bool xml = endung == QLatin1String("xml");
    const bool gg = xml && schalterText == QLatin1String("/ggout /still");
    const bool ggText = xml && schalterText == QLatin1String("/ggout /still /txt-sch");
    const bool dxf = xml && schalterText == QLatin1String("/dxfout /still");
    if (gg || ggText || dxf) {
        e.StartDatei = pfad;
        e.BatchStill = true;
        e.NASDirektExport = true;
        e.NASDirektExportDXF = dxf;
        e.BatchGGTextSchraffur = ggText;
        e.Timer2 = true;
        return e;
    }
    if (schalter.isEmpty() && punkt >= 0 &&
        QStringList({QStringLiteral("wldge"), QStringLiteral("xml"), QStringLiteral("fil"),
                     QStringLiteral("mdb"), QStringLiteral("sqlite"), QStringLiteral("fkz")}).contains(endung)) {
        e.StartDatei = endung;
        e.StartDateiLaden = true;
        e.Timer1 = true;
        return e;
    }
    // An unattended run that does not become a batch job never waits for anyone: after its
    // message it ends with the failure code instead of starting a window nobody sees.
    const bool still = schalter.contains(QStringLiteral("/still"));
    const bool batchForm = schalterText == QLatin1String("/ggout /still") ||
                           schalterText == QLatin1String("/ggout /still /txt-sch") ||
                           schalterText == QLatin1String("/dxfout /still");
    const QFileInfo eingabe(pfad);
    if (batchForm && !eingabe.isFile()) {
        // A device, a pipe, a folder or nothing at all is no NAS file, whatever its name.
        e.meldungen.push_back({EingabeFehlt(pfad, eingabe, QStringLiteral("Abbruch!   ")), Titel});
    } else if (eingabe.isDir()) {
        // A folder has no file type: the part after its last point (or its whole path) would
        // be named as one.
        e.meldungen.push_back(
            {EingabeFehlt(pfad, eingabe, still ? QStringLiteral("Abbruch!   ") : QStringLiteral("Sie wird nicht eingelesen!   ")),
             Titel});
    } else {
        // The type named in the message: the extension with the switches after it, or the
        // whole path when the name has no point.
        QString typ = punkt >= 0 ? name.mid(punkt + 1) : pfad;
        if (!schalterText.isEmpty())
            typ += QLatin1Char(' ') + schalterText;
        e.meldungen.push_back({QStringLiteral("Der Dateityp \".") + typ +
                                   QStringLiteral("\" kann vom Katavo z.Z. nicht automatisiert eingelesen werden!   "),
                               Titel});
    }
    e.StartDateiLaden = false;
    e.Abbruch = still;
    return e;
}

void EingabedateiPrüfen(Befehlszeilenergebnis& e)
{
    if (!e.StartDateiLaden)
        return;
    const QFileInfo datei(e.Befehlszeile);
    if (datei.isFile())
        return;
    e.meldungen.push_back({EingabeFehlt(e.Befehlszeile, datei, QStringLiteral("Sie wird nicht eingelesen!   ")), Titel});
    e.StartDatei.clear();
    e.StartDateiLaden = false;
    e.Timer1 = false;
}

void BefehlszeileÜbernehmen(const Befehlszeilenergebnis& e)
{
    Befehlszeile = e.Befehlszeile;
    NurMapModus = e.NurMapModus;
    if (e.NurMapModus) {
        if (e.MapTitelSetzen) {
            MapFensterTitel = e.MapFensterTitel;
            if (e.MapStartAusDaten)
                MapTitel = e.MapTitel;
        }
        if (e.MapStartAusDaten) {
            MapMitteRechtswert = e.MapMitteRechtswert;
            MapMitteHochwert = e.MapMitteHochwert;
            MapStartAusDaten = true;
        }
        return;
    }
    // The file dialogs start in the file's folder; the process's current directory stays.
    if (!e.DialogOrdner.isEmpty())
        DialogOrdner = e.DialogOrdner;
    BatchStill = e.BatchStill;
    BatchGGTextSchraffur = e.BatchGGTextSchraffur;
    if (e.BatchStill) {
        NASDirektExport = e.NASDirektExport;
        NASDirektExportDXF = e.NASDirektExportDXF;
    }
    if (!e.StartDatei.isEmpty())
        StartDatei = e.StartDatei;
    StartDateiLaden = e.StartDateiLaden;
}

bool BefehlszeileStill(const QStringList& argumente)
{
    for (const QString& a : argumente)
        if (ArgumentBereinigen(a, QDir::currentPath()).compare(QLatin1String("/still"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
