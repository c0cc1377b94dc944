/*
 * Reads and edits small line-based key/value text files and looks up the program's settings in one
 * of them, with built-in defaults behind it. Lookups pass through one cache of parsed files, which
 * notices by file identity and time stamp that a file has changed. Edits read the file directly,
 * rewrite it as a whole and then drop its cache entry. One mutex guards the cache: the entry
 * points that use it take the lock, while the internal helpers expect it to be held and hand out
 * pointers and references into the cache that must not outlive it.
 */
#include "common/einstellungen.h"
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/codepage.h"
#include "common/datei.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/textdatei.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStringList>
#include <sys/stat.h>

namespace {
// Field n (from 1) of the line at the delimiter, TABs removed and blanks trimmed; the
// empty text when there is no such field.
QString Feld(const QString& zeile, int n, const QString& trenner)
{
    // TABs go before the split, so a TAB cannot serve as the delimiter.
    QString ohneTab = zeile;
    ohneTab.remove(u'\t');
    QString teil;
    if (trenner.isEmpty()) {
        // Without a delimiter the whole line is field 1 and there is no other field.
        if (n != 1)
            return QString();
        teil = ohneTab;
    } else {
        // The text is cut at every delimiter, so a value ends at the next one: " a = b=c " at "="
        // gives "a", "b" and "c" as fields 1 to 3.
        const QStringList felder = ohneTab.split(trenner);
        if (n < 1 || n > felder.size())
            return QString();
        teil = felder.at(n - 1);
    }
    qsizetype a = 0, e = teil.size();
    while (a < e && teil.at(a) == u' ')
        ++a;
    while (e > a && teil.at(e - 1) == u' ')
        --e;
    return teil.mid(a, e - a);
}

// Only blanks count as empty: a line holding a TAB is kept as content, a line of length 0 is
// empty.
bool IstLeer(const QString& zeile)
{
    for (QChar c : zeile)
        if (c != u' ')
            return false;
    return true;
}

// Text of a key/value file: UTF-8 when the whole file is valid UTF-8, else Windows-1252.
QString Dekodieren(QByteArray bytes)
{
    // The byte order mark would otherwise become part of the first key, which no lookup would then
    // find.
    if (bytes.startsWith("\xEF\xBB\xBF") && IstUtf8(bytes))
        bytes.remove(0, 3);
    // The first byte from 0x80 up decides the encoding for the whole text. UTF-8 text is brought
    // to the composed form so that a key with an umlaut compares equal however the file spelled
    // it; DateiWertLesen does the same to the key it looks for.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return IstUtf8(bytes) ? QString::fromUtf8(bytes).normalized(QString::NormalizationForm_C)
                                  : VonAnsi(bytes);
    return QString::fromLatin1(bytes);
}

// Lines ending at CR LF, a lone CR or LF; a final line end gives no further line.
QStringList InZeilen(const QString& text)
{
    QStringList zeilen;
    qsizetype anfang = 0, i = 0, n = text.size();
    while (i < n) {
        QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            zeilen.append(text.mid(anfang, i - anfang));
            // CR LF is one line end; without this skip it would give an extra empty line.
            // "a\r\n\r\nb" gives "a", "" and "b".
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            anfang = i + 1;
        }
        ++i;
    }
    if (anfang < n)
        zeilen.append(text.mid(anfang));
    return zeilen;
}

// Tells one state of a file from another. Device and inode change when a file is replaced by a new
// one, even if size and time stamp agree; the default size -1 matches no real file.
struct Kennung
{
    qint64 gerät = 0, knoten = 0, größe = -1, sekunden = 0, nanosekunden = 0;
    bool operator==(const Kennung&) const = default;
};

// Follows symbolic links, so the target is what counts. False for a missing path or anything but a
// regular file, and then k stays untouched.
bool KennungLesen(const QString& pfad, Kennung* k)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    k->gerät = static_cast<qint64>(st.st_dev);
    k->knoten = static_cast<qint64>(st.st_ino);
    k->größe = static_cast<qint64>(st.st_size);
    k->sekunden = static_cast<qint64>(st.st_mtim.tv_sec);
    k->nanosekunden = static_cast<qint64>(st.st_mtim.tv_nsec);
    return true;
}

struct GeleseneDatei
{
    Kennung kennung;
    bool sicher = false;  // read long enough after its last change to trust the time stamp
    QStringList zeilen;
    QHash<QString, QHash<QString, QString>> werte;  // per delimiter: key -> value of the first line
};

// Guards zwischenspeicher and everything inside it. It is not recursive, so a function that holds
// it must not call another one that takes it.
QMutex sperre;
QHash<QString, GeleseneDatei> zwischenspeicher;
// A bound on memory: when it is reached Lesen empties the whole cache instead of choosing an entry
// to drop.
constexpr int HöchstensDateien = 64;

// The parsed file, read again when it changed; nullptr when the path names no file.
const GeleseneDatei* Lesen(const QString& pfad)
{
    // The identity is taken before the content is read. If the file changes in between, the entry
    // carries the older identity and the next call reads the file again.
    Kennung k;
    if (pfad.isEmpty() || !KennungLesen(pfad, &k)) {
        zwischenspeicher.remove(pfad);
        return nullptr;
    }
    auto it = zwischenspeicher.find(pfad);
    if (it != zwischenspeicher.end() && it->kennung == k && it->sicher)
        return &*it;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        throw DateiFehler(QStringLiteral("Datei kann nicht gelesen werden: ") + PfadText(pfad) + QStringLiteral(": ") +
                              f.errorString(), 75);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DateiFehler(QStringLiteral("Datei kann nicht gelesen werden: ") + PfadText(pfad) + QStringLiteral(": ") +
                              f.errorString(), 75);
    // Clearing invalidates every pointer handed out before, so a caller must finish with one file
    // before it asks for the next.
    if (zwischenspeicher.size() >= HöchstensDateien)
        zwischenspeicher.clear();
    GeleseneDatei d;
    d.kennung = k;
    // Time stamps advance in coarse steps: a file changed again within the same step keeps
    // its stamp (and perhaps its size). An entry read shortly after a change is therefore
    // read again next time, until a read comes late enough to be trusted.
    const qint64 geändertMs = k.sekunden * 1000 + k.nanosekunden / 1000000;
    // A file stamped at 5000 ms and read at 5080 ms is not trusted (80), at 5101 ms it is (101). A
    // stamp in the future gives a negative difference and is not trusted either.
    d.sicher = QDateTime::currentMSecsSinceEpoch() - geändertMs > 100;
    d.zeilen = InZeilen(Dekodieren(bytes));
    return &*zwischenspeicher.insert(pfad, std::move(d));
}

// Builds the key table for a delimiter on first use and keeps it in the cached entry, hence the
// const_cast; the entries themselves are not const. The table goes with its entry when the file is
// read again.
const QHash<QString, QString>& Werte(const GeleseneDatei& d, const QString& trenner)
{
    auto& cache = const_cast<GeleseneDatei&>(d).werte;
    auto it = cache.find(trenner);
    if (it != cache.end())
        return *it;
    QHash<QString, QString> werte;
    for (const QString& z : d.zeilen) {
        QString schlüssel = Feld(z, 1, trenner);
        // The first line with a key wins: "Farbe=rot" followed by "Farbe=blau" gives "rot". A line
        // without the delimiter is entered with an empty value.
        if (!werte.contains(schlüssel))
            werte.insert(schlüssel, Feld(z, 2, trenner));
    }
    return *cache.insert(trenner, std::move(werte));
}

// Converts to Windows-1252 and back to see whether anything was lost. One character without a code
// there moves the whole text to UTF-8, since Dekodieren judges a file as a whole and could not
// read a mixture.
QByteArray Kodieren(const QString& text)
{
    QByteArray ansi = NachAnsi(text);
    // a character without a Windows-1252 code would become "?": keep it in UTF-8 instead
    if (VonAnsi(ansi) != text)
        return text.toUtf8();
    return ansi;
}

// The order of the conditions matters: commit replaces the old file only after all bytes were
// accepted. On any earlier failure the temporary file is discarded and the old one stays.
void Schreiben(const QString& pfad, const QByteArray& bytes)
{
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw DateiFehler(f.errorString(), 75);
}
}

// A missing file, a missing key and an empty value all answer the empty text. A file that exists
// but cannot be read throws DateiFehler.
QString DateiWertLesen(const QString& pfad, const QString& schlüssel, const QString& trenner)
{
    QMutexLocker lock(&sperre);
    const GeleseneDatei* d = Lesen(pfad);
    if (!d)
        return QString();
    QString gesucht = schlüssel;
    for (QChar c : schlüssel)
        if (c.unicode() >= 0x80) {
            // Matches the composed form that Dekodieren gives the file's keys; plain ASCII needs
            // no conversion.
            gesucht = schlüssel.normalized(QString::NormalizationForm_C);
            break;
        }
    return Werte(*d, trenner).value(gesucht);
}

// True only when a line was replaced and the file written. False covers an empty key text, no
// matching line and a failure, which is also shown as a message.
bool DateiZeileErsetzen(const QString& pfad, const QString& schlüsseltext, const QString& neueZeile)
{
    const QString p = PfadNormalisieren(pfad);
    if (schlüsseltext.isEmpty())
        return false;
    QMutexLocker lock(&sperre);
    bool ersetzt = false;
    try {
        QStringList zeilen;
        if (QFileInfo(p).isFile()) {
            QFile f(p);
            if (!f.open(QIODevice::ReadOnly))
                throw DateiFehler(f.errorString(), 75);
            QByteArray bytes = f.readAll();
            if (f.error() != QFileDevice::NoError)
                throw DateiFehler(f.errorString(), 75);
            zeilen = InZeilen(Dekodieren(bytes));
        }
        QString neu;
        for (const QString& z : std::as_const(zeilen)) {
            // The text may stand anywhere in the line, and every line that holds it is replaced,
            // so the caller must pass a text distinctive enough.
            if (z.contains(schlüsseltext)) {
                neu += neueZeile;
                ersetzt = true;
            } else if (IstLeer(z)) {
                continue;
            } else {
                neu += z;
            }
            neu += QStringLiteral("\r\n");
        }
        // The file ends with one empty line. It is dropped as blank on the next run and added
        // again, so the file does not grow. Replacing "B=" by "B=3" in "A=1", "", "B=2" writes
        // "A=1", "B=3" and an empty line.
        neu += QStringLiteral("\r\n");
        // Written even when nothing matched: blank lines are then still removed, and a missing
        // file is created.
        Schreiben(p, Kodieren(neu));
        zwischenspeicher.remove(p);
    } catch (const DateiFehler& e) {
        // the old file is only replaced once the new one is complete, so it is still there
        Meldung(QStringLiteral("Err: ") + e.Beschreibung() + QStringLiteral("!   \r\nFile: ") + PfadText(p) +
                    QStringLiteral("\r\nSicherung wird zurückgeschrieben!   "),
                QStringLiteral("Katavo"), Symbol::Fehler);
        return false;
    }
    return ersetzt;
}

// Finds the first line whose key has the given second part and answers that part of the line
// together with what follows: "Blatt" finds "Karte.Blatt=7" and gives "Blatt=7".
QString DateiUnterschlüsselLesen(const QString& pfad, const QString& schlüssel)
{
    QMutexLocker lock(&sperre);
    const GeleseneDatei* d = Lesen(pfad);
    if (!d)
        return QString();
    for (const QString& z : d->zeilen) {
        // Only the text before "=" is searched, so that a dot in a value is not taken for the one
        // inside the key.
        QString vorne = z.left(z.indexOf(u'=') < 0 ? z.size() : z.indexOf(u'='));
        if (Feld(vorne, 2, QStringLiteral(".")) == schlüssel)
            return Feld(z, 2, QStringLiteral("."));
    }
    return QString();
}

// Works in two passes: the first finds the upper key belonging to the lower one, the second the
// value of that upper key. With "Karte=Nord" and "Karte.Blatt=7", "Blatt" leads to "Karte" and so
// to "Nord". The line order does not matter.
QString DateiOberschlüsselWertLesen(const QString& pfad, const QString& schlüssel)
{
    QMutexLocker lock(&sperre);
    const GeleseneDatei* d = Lesen(pfad);
    if (!d)
        return QString();
    QString ober;
    bool gefunden = false;
    for (const QString& z : d->zeilen) {
        QString vorne = z.left(z.indexOf(u'=') < 0 ? z.size() : z.indexOf(u'='));
        if (Feld(vorne, 2, QStringLiteral(".")) == schlüssel) {
            ober = Feld(z, 1, QStringLiteral("."));
            gefunden = true;
            break;
        }
    }
    // The flag is needed because the upper key itself may be empty, as in ".Blatt=7"; the empty
    // text alone would not show whether a line was found.
    if (!gefunden)
        return QString();
    for (const QString& z : d->zeilen)
        if (Feld(z, 1, QStringLiteral("=")) == ober)
            return Feld(z, 2, QStringLiteral("="));
    return QString();
}

// Removes entries by name or, when the name is blank, the one at the position. Blank lines go as
// well. Failures reach the caller as DateiFehler, without a message here.
void DateiEintragLöschen(const QString& pfad, int position, const QString& name)
{
    QMutexLocker lock(&sperre);
    QStringList zeilen;
    if (QFileInfo(pfad).isFile()) {
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly))
            throw DateiFehler(QStringLiteral("Datei kann nicht gelesen werden: ") + PfadText(pfad), 75);
        // Blank lines stay in the list at this point because the position, counted from 0,
        // includes them: in "A:1", "", "B:2" the entry "B:2" has position 2.
        zeilen = Dekodieren(f.readAll()).split(QStringLiteral("\r\n"));
    }
    // Cleans the name just as Feld cleans the keys in the file, so TABs and outer blanks do not
    // prevent a match.
    const QString gesucht = Feld(name, 1, QString());
    QString neu;
    for (int i = 0; i < zeilen.size(); ++i) {
        const QString& z = zeilen.at(i);
        if (IstLeer(z))
            continue;
        // A name takes precedence over the position and removes every line whose text before the
        // first ":" equals it.
        if (!gesucht.isEmpty() ? Feld(z, 1, QStringLiteral(":")) == gesucht : i == position)
            continue;
        neu += z + QStringLiteral("\r\n");
    }
    Schreiben(pfad, Kodieren(neu));
    zwischenspeicher.remove(pfad);
}

// Answers the empty text when there is no file to copy. The cache is not touched, so no lock is
// taken.
QString DateiSicherungAnlegen(const QString& pfad)
{
    if (!QFileInfo(pfad).isFile())
        return QString();
    return NeueKopieAnlegen(pfad, pfad + u'_' + ZeitStempel(), QStringLiteral(".dat"));
}

QString Einstellung(const QString& schlüssel)
{
    return DateiWertLesen(KatavoDatPfad(), schlüssel, QStringLiteral("="));
}

// An empty value counts as not set: "MapAnfrageZeitlimit=" in the file still gives "60". A key
// that is in neither place gives the empty text.
QString EinstellungOderVorgabe(const QString& schlüssel)
{
    QString wert = Einstellung(schlüssel);
    if (!wert.isEmpty())
        return wert;
    for (const EinstellungsVorgabe& v : EinstellungsVorgaben())
        if (v.schlüssel == schlüssel)
            return v.wert;
    return QString();
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept.
const QList<EinstellungsVorgabe>& EinstellungsVorgaben()
{
    // The shipped config/Katavo.dat holds the same keys and values.
    static const QList<EinstellungsVorgabe> vorgaben = {
        {QStringLiteral("tempArbeitsverzeichnis"), QString()},
        {QStringLiteral("ProtokollMapAnfrage"), QStringLiteral("nein")},
        {QStringLiteral("KatavoSpaltenanzeige"), QStringLiteral("Kataster ALKIS")},
        {QStringLiteral("PrüfeNummerFormat"), QStringLiteral("ja")},
        {QStringLiteral("PrüfeNummerFormatMitMeldung"), QStringLiteral("nein")},
        {QStringLiteral("PrüfeNummerFormatBeiBenutzung"), QStringLiteral("nein")},
        {QStringLiteral("StartMapWebService"), QStringLiteral("TopPlusOpen BKG")},
        {QStringLiteral("StartMapWebServiceKoo"), QStringLiteral("412530;5712520")},
        {QStringLiteral("StartMapWebServiceEPSG"), QStringLiteral("25833")},
        {QStringLiteral("StartMapWebServiceMaßstab"), QStringLiteral("10000")},
        {QStringLiteral("MapBitmapFaktor_allgemein"), QStringLiteral("1.0")},
        {QStringLiteral("MapBitmapFaktor_nur_ALKIS"), QStringLiteral("1.0")},
        {QStringLiteral("AlkisMapDarstellungSW"), QStringLiteral("nein")},
        {QStringLiteral("BeschriftungFlurstück"), QString()},
        {QStringLiteral("MapAnfrageZeitlimit"), QStringLiteral("60")},
        {QStringLiteral("WebKarteWeltkarte"), QStringLiteral("https://www.google.com/maps/@")},
        {QStringLiteral("WebKarteLandesportal"), QStringLiteral("https://bb-viewer.geobasis-bb.de/?")},
        {QStringLiteral("OrthophotoHost"), QString()},
        {QStringLiteral("OrthophotoSeite"), QString()},
        {QStringLiteral("PfeilhöheKreisZuLinie"), QStringLiteral("0.01")},
        {QStringLiteral("PAT_ALKISGG_SP"), QStringLiteral("0.06")},
        {QStringLiteral("PAT_ALKISGG_LST"), QStringLiteral("2300")},
        {QStringLiteral("EllipsHöhenKorr"), QStringLiteral("100")},
        {QStringLiteral("ClipperMinFläche"), QStringLiteral("0.005")},
        {QStringLiteral("StatistikOrdner"), QString()},
        {QStringLiteral("PfadUmleitungen"), QString()},
        {QStringLiteral("EntwicklungsOrdner"), QString()},
        {QStringLiteral("WebServiceBenutzerOrdner"), QString()},
        {QStringLiteral("WebServiceVorlage"), QString()},
        {QStringLiteral("VerwürfelnSchlüsselWFS"), QStringLiteral("Kt7vWfS4q2")},
        {QStringLiteral("VerwürfelnSchlüsselDienste"), QStringLiteral("KatavoWMS|Zugang7x")},
        {QStringLiteral("GazetteerBasisadresse"), QString()},
    };
    return vorgaben;
}

// Makes the next lookup of each file read it from disk again, whatever its time stamp says.
void EinstellungenCacheLeeren()
{
    QMutexLocker lock(&sperre);
    zwischenspeicher.clear();
}
