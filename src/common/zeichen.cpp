/*
 * Repairs and converts German text between character encodings, from single strings to whole
 * files. Both repairs of UTF-8 read as ANSI share one scan over a pair table; they differ in how
 * many pairs they know and in what they do with stray lead bytes. The file conversion writes a
 * temporary file beside the target and renames it once everything has been written. Unknown
 * charset names and file errors are thrown as std::runtime_error.
 */
#include "common/zeichen.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/ereignisse.h"
#include "common/zitat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// One letter whose two UTF-8 bytes were read as two ANSI characters: C3 A4 shows as "Ã¤" and
// stands for "ä".
struct Paar
{
    int zweites;      // second byte of the UTF-8 sequence C3 xx
    char16_t buchstabe;
};

// The seven umlaut pairs first: UTF8UmlauteListe takes only these.
constexpr Paar paare[] = {
    {0xA4, u'ä'}, {0x84, u'Ä'}, {0xB6, u'ö'}, {0x96, u'Ö'}, {0xBC, u'ü'}, {0x9C, u'Ü'}, {0x9F, u'ß'},
    {0x88, u'È'}, {0x89, u'É'}, {0x8C, u'Ì'}, {0x92, u'Ò'}, {0x93, u'Ó'}, {0x99, u'Ù'}, {0x9A, u'Ú'},
    {0xA1, u'á'}, {0xA8, u'è'}, {0xA9, u'é'}, {0xAC, u'ì'}, {0xAD, u'í'}, {0xB2, u'ò'}, {0xB3, u'ó'},
    {0xB9, u'ù'}, {0xBA, u'ú'}, {0xBD, u'ý'},
};
// Must equal the number of umlaut pairs at the head of the table, as the search stops after that
// many entries.
constexpr int umlautPaare = 7;

// The letter of the pair C3 + `zweites` among the first `anzahl` pairs, or 0.
char16_t PaarBuchstabe(QChar zweites, int anzahl)
{
    // The table holds bytes but the text holds characters, so each byte goes through AnsiZeichen
    // before it is compared.
    for (int i = 0; i < anzahl; ++i)
        if (AnsiZeichen(paare[i].zweites) == zweites)
            return paare[i].buchstabe;
    return 0;
}

// With führendeBytes, a C3 without a known partner becomes "à" and every C2 outside a pair is
// dropped, which turns "Â§" (C2 A7) into "§". Without it, both stay as they are.
QString PaareReparieren(const QString& text, int anzahl, bool führendeBytes)
{
    const QChar c3 = AnsiZeichen(0xC3), c2 = AnsiZeichen(0xC2);
    if (!text.contains(c3) && !(führendeBytes && text.contains(c2)))
        return text;
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == c3) {
            // A C3 at the very end of the text has no partner and counts as unpaired.
            char16_t b = i + 1 < text.size() ? PaarBuchstabe(text.at(i + 1), anzahl) : 0;
            if (b) {
                r += QChar(b);
                ++i;
            } else {
                r += führendeBytes ? QChar(u'à') : c;
            }
        } else if (führendeBytes && c == c2) {
            continue;
        } else {
            r += c;
        }
    }
    return r;
}

Zeichensatz ZeichensatzVon(const QString& name)
{
    QString n = name.trimmed().toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return Zeichensatz::Utf8;
    if (n == QLatin1String("windows-1252") || n == QLatin1String("cp1252") || n == QLatin1String("ansi"))
        return Zeichensatz::Ansi;
    throw std::runtime_error(
        (QStringLiteral("Fehler: [Unbekannter Zeichensatz: ") + SatzText(name) + QLatin1Char(']')).toStdString());
}

// Being noreturn, it lets callers go on without a return or break; the switch over StromFehler
// relies on that.
[[noreturn]] void Fehler(const QString& beschreibung, const QString& pfad)
{
    throw std::runtime_error((QStringLiteral("Fehler: [") + beschreibung + QStringLiteral("] ") + PfadText(pfad)).toStdString());
}

const QByteArray bom("\xEF\xBB\xBF");

}  // namespace

QString UmlauteDOSnachANSI(const QString& text)
{
    struct { int code; char16_t buchstabe; } const dos[] = {
        {142, u'Ä'}, {154, u'Ü'}, {153, u'Ö'}, {132, u'ä'}, {129, u'ü'}, {148, u'ö'}, {225, u'ß'},
    };
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        // In the German 7-bit character set these codes stand for umlauts and ß, so genuine
        // braces, bars and tildes are replaced too. Each continue belongs to the for loop and
        // skips the DOS table below.
        switch (c.unicode()) {
        case u'{': r += QChar(u'ä'); continue;
        case u'|': r += QChar(u'ö'); continue;
        case u'}': r += QChar(u'ü'); continue;
        case u'~': r += QChar(u'ß'); continue;
        case 26: continue;
        default: break;
        }
        bool ersetzt = false;
        for (const auto& d : dos) {
            if (c == AnsiZeichen(d.code)) {
                r += QChar(d.buchstabe);
                ersetzt = true;
                break;
            }
        }
        if (!ersetzt)
            r += c;
    }
    return r;
}

QString UTF8Umlaute(const QString& text) { return PaareReparieren(text, int(std::size(paare)), true); }

QString UTF8UmlauteListe(const QString& text) { return PaareReparieren(text, umlautPaare, false); }

QString UmlauteUmschreiben(const QString& text)
{
    static const QString buchstaben = QStringLiteral("äöüÄÖÜß");
    // Two characters per letter, in the order of buchstaben: "Ü" has index 5 and takes the
    // characters at 10 and 11, "Ue". Both strings must be changed together.
    static const QString ersatz = QStringLiteral("aeoeueAeOeUess");
    QString r;
    r.reserve(text.size() + 8);
    for (QChar c : text) {
        qsizetype k = buchstaben.indexOf(c);
        if (k >= 0)
            r += QStringView(ersatz).mid(2 * k, 2);
        else
            r += c;
    }
    return r;
}

QString ZeilenumbruchNormieren(const QString& text)
{
    QString t = text;
    if (t.contains(QLatin1Char('\n')))
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // An existing "\r\n" has just become "\r\r\n"; this brings it back to "\r\n", so it has to
    // come after the first replacement. Two carriage returns that stood together in the input are
    // also merged.
    if (t.contains(QStringLiteral("\r\r")))
        t.replace(QStringLiteral("\r\r"), QStringLiteral("\r"));
    return t;
}

void DateiZeichensatzKonvertieren(const QString& quelle, const QString& ziel, const QString& vonZeichensatz,
                                  const QString& nachZeichensatz, const std::function<void(int)>& fortschritt)
{
    // Both names are resolved before any file is touched, so an unknown one throws without leaving
    // anything behind.
    const Zeichensatz von = ZeichensatzVon(vonZeichensatz);
    const Zeichensatz nach = ZeichensatzVon(nachZeichensatz);
    auto melden = [&](int wert) {
        if (fortschritt)
            fortschritt(wert);
        DoEvents();
    };

    QFile ein(quelle);
    if (!QFileInfo(quelle).isFile() || !ein.open(QIODevice::ReadOnly))
        Fehler(QStringLiteral("Datei kann nicht gelesen werden"), quelle);
    if (QFileInfo::exists(ziel))
        Fehler(QStringLiteral("Zieldatei ist bereits vorhanden"), ziel);

    QFileInfo zielInfo(ziel);
    // Created in the target's own directory so that the final rename stays within one file system.
    // If a later step throws, the destructor deletes the file.
    QTemporaryFile aus(zielInfo.absolutePath() + QStringLiteral("/.") + zielInfo.fileName() +
                       QStringLiteral(".XXXXXX"));
    if (!aus.open())
        Fehler(aus.errorString(), ziel);
    melden(0);

    const qint64 größe = ein.size();
    // Progress is a percentage of the source size: 500 of 2000 bytes gives 25. A size of 0 reports
    // 100 instead of dividing by zero.
    switch (StromUmkodieren(ein, aus, von, nach, true, 1 << 20,
                            [&](qint64 gelesen) { melden(größe > 0 ? int(gelesen * 100 / größe) : 100); })) {
    case StromFehler::Lesen:
        Fehler(ein.errorString(), quelle);
    case StromFehler::Schreiben:
        Fehler(aus.errorString(), ziel);
    case StromFehler::Keiner:
        break;
    }
    // Buffered data is forced out here so that a write error shows up before the target name
    // exists.
    if (!aus.flush())
        Fehler(aus.errorString(), ziel);
    // The temporary file is the user's alone; in place it gets the mode of a new file.
    if (::fchmod(aus.handle(), ZielRechte(ziel)) != 0)
        Fehler(QString::fromLocal8Bit(std::strerror(errno)), ziel);
    aus.close();
    // the rename never replaces a file that appeared in the meantime
    if (!QFile::rename(aus.fileName(), ziel))
        Fehler(QStringLiteral("Zieldatei kann nicht angelegt werden"), ziel);
    // Switched off only after the rename has succeeded, so a failed rename still has its temporary
    // file removed.
    aus.setAutoRemove(false);
    melden(0);
}

// Undoes a reading in the wrong charset: the text is turned back into its ANSI bytes, and these
// are decoded again as `zeichensatz`.
QString TextAusZeichensatz(const QString& text, const QString& zeichensatz)
{
    const Zeichensatz satz = ZeichensatzVon(zeichensatz);
    QByteArray bytes = NachAnsi(text);
    // A byte order mark is skipped only when decoding as UTF-8; under ANSI its three bytes stay
    // part of the text.
    qsizetype anfang = satz == Zeichensatz::Utf8 && bytes.startsWith(bom) ? 3 : 0;
    TextDekodierer dekodierer(satz);
    QString t = dekodierer.Block(bytes.constData() + anfang, bytes.size() - anfang);
    return t + dekodierer.Ende();
}
