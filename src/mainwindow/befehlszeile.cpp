#include "mainwindow/befehlszeile.h"

#include "common/global.h"
#include "common/rohname.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "mainwindow/hauptzustand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QString Titel = QStringLiteral("Katavo");

// What lies at a path named on the command line, judged by its bytes.
struct Eingabe
{
    bool da = false, ordner = false, datei = false;
};

Eingabe EingabeAn(const QByteArray& pfad)
{
    struct stat st;
    Eingabe e;
    e.da = ::stat(pfad.constData(), &st) == 0;
    e.ordner = e.da && S_ISDIR(st.st_mode);
    e.datei = e.da && S_ISREG(st.st_mode);
    return e;
}

// The message for a named input that is not there or is no regular file, and what follows.
// A folder is named as one, whatever its name looks like.
QString EingabeFehlt(const QByteArray& pfad, const Eingabe& eingabe, const QString& folge)
{
    return QStringLiteral("Fehler: [Die Eingabedatei ") + NamensZitat(pfad) +
           (eingabe.ordner ? QStringLiteral(" ist ein Ordner.] ")
            : eingabe.da   ? QStringLiteral(" ist keine gewöhnliche Datei.] ")
                           : QStringLiteral(" wurde nicht gefunden.] ")) +
           folge;
}

// The message for an input whose path is no text (its name, or the name of a folder of it),
// for the part of the program that cannot take it (`grund`), and what follows.
QString NameKeinText(const QByteArray& pfad, const QString& grund, const QString& folge)
{
    return KeinTextFehler(pfad, grund) + QLatin1Char(' ') + folge;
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

// The same for an argument whose bytes are no text, on its bytes: the blanks are ASCII ones.
QByteArray ArgumentBereinigen(const QByteArray& a, const QByteArray& arbeitsordner)
{
    const QByteArray pfad = a.startsWith('/') ? a : arbeitsordner + '/' + a;
    struct stat st;
    if (!a.trimmed().isEmpty() && ::stat(pfad.constData(), &st) == 0)
        return a;
    QByteArray t = a.trimmed();
    if (t.size() >= 2 && t.startsWith('"') && t.endsWith('"'))
        t = t.mid(1, t.size() - 2).trimmed();
    return t;
}

// A path of bytes made absolute and clean as QDir does it for a text: "." and ".." and double
// "/" are ASCII, so each byte stands for itself as a Latin-1 character meanwhile.
QByteArray AbsoluterPfad(const QByteArray& a, const QByteArray& arbeitsordner)
{
    const QByteArray pfad = a.startsWith('/') ? a : arbeitsordner + '/' + a;
    return QDir::cleanPath(QString::fromLatin1(pfad)).toLatin1();
}

}  // namespace

Befehlszeilenergebnis BefehlszeileAuswerten(const QStringList& argumente, const QString& arbeitsordner,
                                           const QList<QByteArray>& bytes, const QByteArray& ordnerBytes)
{
    Befehlszeilenergebnis e;
    // Each argument as text and as the system's bytes; a text argument is its text's bytes.
    const bool mitBytes = bytes.size() == argumente.size();
    const QByteArray ordner = ordnerBytes.isEmpty() ? QFile::encodeName(arbeitsordner) : ordnerBytes;
    QStringList args;
    QList<QByteArray> argBytes;
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        if (mitBytes && !NameIstText(bytes[i])) {
            const QByteArray b = ArgumentBereinigen(bytes[i], ordner);
            if (!b.isEmpty()) {
                args << QFile::decodeName(b);
                argBytes << b;
            }
            continue;
        }
        const QString t = ArgumentBereinigen(argumente[i], arbeitsordner);
        if (!t.isEmpty()) {
            args << t;
            argBytes << QFile::encodeName(t);
        }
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
    // The path as the system names the file: a name or folder that is no text (bytes that
    // are no UTF-8) is named by its bytes alone, its text would name another file.
    const bool alsText = NameIstText(argBytes.first()) && NameIstText(ordner);
    const QByteArray pfadBytes =
        alsText ? QFile::encodeName(QDir::cleanPath(
                      QDir(arbeitsordner).absoluteFilePath(QDir::fromNativeSeparators(args.first()))))
                : AbsoluterPfad(argBytes.first(), ordner);
    const QString pfad = QFile::decodeName(pfadBytes);
    const bool rohname = !NameIstText(pfadBytes);
    QStringList schalter;
    for (qsizetype i = 1; i < args.size(); ++i)
        schalter << args[i].toLower();
    const QString schalterText = schalter.join(QLatin1Char(' '));
    // A current folder removed meanwhile, or one deeper than the system can name, has no path:
    // a name relative to it would be taken from "/", and so would the outputs named after it.
    if (arbeitsordner.isEmpty() && !argBytes.first().startsWith('/')) {
        const bool still = schalter.contains(QStringLiteral("/still"));
        e.meldungen.push_back({QStringLiteral("Fehler: [Der aktuelle Ordner kann nicht benannt werden (er wurde entfernt, "
                                              "oder sein Pfad ist zu lang); die Eingabedatei ") +
                                   NamensZitat(argBytes.first()) + QStringLiteral(" ist relativ zu ihm angegeben.] ") +
                                   (still ? QStringLiteral("Abbruch!   ") : QStringLiteral("Sie wird nicht eingelesen!   ")),
                               Titel});
        e.Abbruch = still;
        return e;
    }

    e.Befehlszeile = pfad;
    if (rohname)
        e.BefehlszeileBytes = pfadBytes;
    // The file dialogs start in the file's folder, when its name is text.
    const QByteArray ordnerDerDatei = pfadBytes.left(pfadBytes.lastIndexOf('/') + 1);
    if (NameIstText(ordnerDerDatei))
        e.DialogOrdner = QFile::decodeName(ordnerDerDatei);

    const QByteArray name = pfadBytes.mid(pfadBytes.lastIndexOf('/') + 1);
    const qsizetype punkt = name.lastIndexOf('.');
    const QString endung = punkt >= 0 ? QFile::decodeName(name.mid(punkt + 1)).toLower() : QString();

    const bool xml = endung == QLatin1String("xml");
    const bool gg = xml && schalterText == QLatin1String("/ggout /still");
    const bool ggText = xml && schalterText == QLatin1String("/ggout /still /txt-sch");
    const bool dxf = xml && schalterText == QLatin1String("/dxfout /still");
    if ((gg || ggText || dxf) && rohname) {
        // The run's outputs, its ".err" log among them, are named after the NAS file and placed
        // by names that are text: under another name they would stand beside it as files of
        // nobody's. Nothing is written; the message goes to the error output.
        const Eingabe eingabe = EingabeAn(pfadBytes);
        const QString folge = QStringLiteral("Abbruch!   ");
        e.meldungen.push_back(
            {eingabe.datei ? NameKeinText(pfadBytes,
                                          QStringLiteral("die Ausgaben des Laufs, die nach ihr benannt werden, können "
                                                         "nicht angelegt werden"),
                                          folge)
                           : EingabeFehlt(pfadBytes, eingabe, folge),
             Titel});
        e.Abbruch = true;
        return e;
    }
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
    const Eingabe eingabe = EingabeAn(pfadBytes);
    if (batchForm && !eingabe.datei) {
        // A device, a pipe, a folder or nothing at all is no NAS file, whatever its name.
        e.meldungen.push_back({EingabeFehlt(pfadBytes, eingabe, QStringLiteral("Abbruch!   ")), Titel});
    } else if (eingabe.ordner) {
        // A folder has no file type: the part after its last point (or its whole path) would
        // be named as one.
        e.meldungen.push_back(
            {EingabeFehlt(pfadBytes, eingabe, still ? QStringLiteral("Abbruch!   ") : QStringLiteral("Sie wird nicht eingelesen!   ")),
             Titel});
    } else {
        // The type named in the message: the extension with the switches after it, or the
        // whole path when the name has no point.
        QString typ = NamensText(punkt >= 0 ? name.mid(punkt + 1) : pfadBytes);
        if (!schalterText.isEmpty())
            typ += QLatin1Char(' ') + ProtokollText(schalterText, kNamensLänge);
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
    const bool rohname = !e.BefehlszeileBytes.isEmpty();
    const QByteArray pfad = rohname ? e.BefehlszeileBytes : QFile::encodeName(e.Befehlszeile);
    const Eingabe datei = EingabeAn(pfad);
    const QString folge = QStringLiteral("Sie wird nicht eingelesen!   ");
    QString meldung;
    if (!datei.datei) {
        meldung = EingabeFehlt(pfad, datei, folge);
    } else if (rohname && (e.StartDatei == QLatin1String("mdb") || e.StartDatei == QLatin1String("sqlite"))) {
        meldung = NameKeinText(pfad, QStringLiteral("eine Datenbank öffnet Katavo nur unter ihrem Namen"), folge);
    } else if (rohname && e.StartDatei == QLatin1String("fkz")) {
        meldung = NameKeinText(pfad, QStringLiteral("die Liste der Koordinaten, die nach ihr benannt wird, kann nicht "
                                                    "angelegt werden"),
                               folge);
    } else if (rohname) {
        // The readers take the file through the descriptor the program holds; what is named
        // after that path cannot be created.
        QString grund;
        const QString gehalten = DateiHalten(pfad, &grund);
        if (!gehalten.isEmpty()) {
            e.Befehlszeile = gehalten;
            return;
        }
        meldung = QStringLiteral("Fehler: [Die Eingabedatei ") + NamensZitat(pfad) +
                  QStringLiteral(" kann nicht gelesen werden: ") + grund + QStringLiteral(".] ") + folge;
    } else {
        return;
    }
    e.meldungen.push_back({meldung, Titel});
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
