/*
 * Reads catalogue files, keeps each text and its lines in memory while the file's state on disk
 * stays the same, and looks up values in such a text by column. A text from KatalogText shares its
 * character data with the kept entry; the lookups take it as an argument and find its split lines
 * again by that data, so repeated lookups need not split it anew. One mutex guards both the kept
 * files and the recently used texts. Some lookups go line by line and pass over lines with a "*";
 * ZuordWerteArt and ZuordnungWerteNaArt search the text as a whole instead.
 */
#include "common/katalog.h"

#include "common/codepage.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"

#include <QFile>

#include <list>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>
#include <time.h>

namespace {

// ---- catalogue files, kept once read ------------------------------------------------

struct Dateistand
{
    dev_t gerät = 0;
    ino_t knoten = 0;
    // The default of -1 is a size no file has, so an unfilled state never equals one that was
    // read.
    off_t größe = -1;
    long long sekunden = 0;
    long nanos = 0;
    bool operator==(const Dateistand&) const = default;
};

// What is kept of one file. `zeilen` is split from `text`, so the two must be replaced together.
struct Katalogdatei
{
    Dateistand stand;
    QString text;
    QStringList zeilen;
    // The file was changed shortly before it was read: a further change within the same
    // time-stamp tick and of the same size would not show in its state, so its content
    // is compared until the file has aged.
    bool jung = false;
};

// A file whose modification lies less than this before the reading counts as young.
constexpr long long jungSekunden = 2;

// The age is in whole seconds, rounded down: changed at 8.9 and read at 10.2 gives 10 - 8 - 1 = 1,
// which is young. A time stamp in the future gives a negative age and counts as young too.
bool IstJung(const Dateistand& stand)
{
    struct timespec jetzt;
    clock_gettime(CLOCK_REALTIME, &jetzt);
    long long alter = jetzt.tv_sec - stand.sekunden - (jetzt.tv_nsec < stand.nanos ? 1 : 0);
    return alter < jungSekunden;
}

// Guards `katalogDateien` and `zuletzt`. It is not recursive: Datei expects its caller to hold it,
// while Zeilen takes it itself and so must not be called with it held.
std::mutex katalogSperre;
std::unordered_map<QString, Katalogdatei> katalogDateien;

// False for a missing path and for anything but a regular file, such as a directory; *stand is
// then left as it was.
bool StandLesen(const QString& pfad, Dateistand* stand)
{
    struct stat st;
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stand->gerät = st.st_dev;
    stand->knoten = st.st_ino;
    stand->größe = st.st_size;
    stand->sekunden = st.st_mtim.tv_sec;
    stand->nanos = st.st_mtim.tv_nsec;
    return true;
}

// An empty text has no lines, but a line end at the very end adds an empty last one: "a\r\nb\n"
// gives "a", "b" and "". A "\r" is dropped only directly before a "\n".
QStringList ZeilenTeilen(const QString& text)
{
    QStringList zeilen;
    if (text.isEmpty())
        return zeilen;
    qsizetype anfang = 0;
    for (;;) {
        qsizetype p = text.indexOf(QLatin1Char('\n'), anfang);
        qsizetype ende = p < 0 ? text.size() : p;
        qsizetype e = ende;
        if (p >= 0 && e > anfang && text.at(e - 1) == QLatin1Char('\r'))
            --e;
        zeilen.append(text.mid(anfang, e - anfang));
        if (p < 0)
            break;
        anfang = p + 1;
    }
    return zeilen;
}

// The kept entry of a file, read anew when the file changed; nullptr when it is missing.
const Katalogdatei* Datei(const QString& pfad)
{
    // The state is taken before the content is read. If the file changes in between, the entry
    // carries the older state, and the next call sees the difference and reads again.
    Dateistand stand;
    if (!StandLesen(pfad, &stand)) {
        katalogDateien.erase(pfad);
        return nullptr;
    }
    auto it = katalogDateien.find(pfad);
    if (it != katalogDateien.end() && it->second.stand == stand && !it->second.jung)
        return &it->second;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        katalogDateien.erase(pfad);
        return nullptr;
    }
    QString text = VonAnsi(f.readAll());
    // Same state and same content: the old entry stays, so texts handed out earlier still share
    // its data and Zeilen still recognises them. Only its youth is judged again, which ends the
    // rereading once the file has aged.
    if (it != katalogDateien.end() && it->second.stand == stand && it->second.text == text) {
        it->second.jung = IstJung(stand);
        return &it->second;
    }
    Katalogdatei k;
    k.stand = stand;
    k.text = std::move(text);
    k.zeilen = ZeilenTeilen(k.text);
    k.jung = IstJung(stand);
    // The pointer stays good when the map grows, but not once the entry is erased or the map
    // cleared, so it may be used only while the lock is held.
    return &(katalogDateien[pfad] = std::move(k));
}

// ---- lines of a catalogue text ------------------------------------------------------
// The lookups are called again and again with the same catalogue text. The lines of the
// last few texts are kept, recognised by their shared character data: a kept copy holds
// the data, so it cannot change while it is kept (a writer detaches first).

struct Zeilensatz
{
    QString text;
    QStringList zeilen;
};
// The most recently used text stands first, so the one dropped at the end is the one unused for
// longest.
std::list<Zeilensatz> zuletzt;
constexpr size_t zuletztGröße = 8;

// The list is returned by value: a caller can go on walking it without the lock, even when its
// entry is dropped meanwhile.
QStringList Zeilen(const QString& text)
{
    if (text.isEmpty())
        return {};
    std::lock_guard<std::mutex> sperre(katalogSperre);
    for (auto it = zuletzt.begin(); it != zuletzt.end(); ++it) {
        if (it->text.constData() == text.constData() && it->text.size() == text.size()) {
            zuletzt.splice(zuletzt.begin(), zuletzt, it);
            return zuletzt.front().zeilen;
        }
    }
    // A text from KatalogText is found here through the file's own entry and takes no place in
    // `zuletzt`.
    for (const auto& [pfad, k] : katalogDateien)
        if (k.text.constData() == text.constData() && k.text.size() == text.size())
            return k.zeilen;
    zuletzt.push_front({text, ZeilenTeilen(text)});
    if (zuletzt.size() > zuletztGröße)
        zuletzt.pop_back();
    return zuletzt.front().zeilen;
}

void Fehlermeldung(const QString& beschreibung, const QString& ende)
{
    Meldung(QStringLiteral("Err: ") + beschreibung + ende, QStringLiteral("Katavo"), Symbol::Keins);
}

bool IstWortzeichen(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// First occurrence of `schlüssel` in `text` that is not part of a longer word or code.
qsizetype SchlüsselFinden(const QString& text, const QString& schlüssel)
{
    if (schlüssel.isEmpty())
        return -1;
    // A side is checked only where the key itself has a word character there. "12" in "112;12" is
    // refused at 1, because a "1" precedes it, and found at 4.
    const bool vorn = IstWortzeichen(schlüssel.front());
    const bool hinten = IstWortzeichen(schlüssel.back());
    qsizetype p = text.indexOf(schlüssel);
    while (p >= 0) {
        qsizetype e = p + schlüssel.size();
        bool frei = (!vorn || p == 0 || !IstWortzeichen(text.at(p - 1))) &&
                    (!hinten || e >= text.size() || !IstWortzeichen(text.at(e)));
        if (frei)
            return p;
        // Goes on one character further, not behind the whole hit, so that an overlapping
        // occurrence is not missed.
        p = text.indexOf(schlüssel, p + 1);
    }
    return -1;
}

// The line of `text` from position p to the next line end.
QString ZeileAb(const QString& text, qsizetype p)
{
    qsizetype e = text.indexOf(QLatin1Char('\n'), p);
    if (e < 0)
        e = text.size();
    else if (e > p && text.at(e - 1) == QLatin1Char('\r'))
        --e;
    return text.mid(p, e - p);
}

// Brings a code into the form in which it is searched in the catalogue: with "|" as separator, the
// replacement turns "A;B" into "A | B".
QString Suchtext(const QString& code, const QString& trenner)
{
    QString s = LeerzeichenEntfernen(code);
    s.replace(QLatin1Char(';'), QLatin1Char(' ') + trenner + QLatin1Char(' '));
    return MehrfachLeerzeichenEntfernen(s);
}

}  // namespace

QString KatalogPfad(const QString& dateiname)
{
    return ProgrammOrdner + QStringLiteral("/config/") + dateiname;
}

// A file that is missing or cannot be opened gives an empty text, with no message.
QString KatalogText(const QString& pfad)
{
    std::lock_guard<std::mutex> sperre(katalogSperre);
    const Katalogdatei* k = Datei(pfad);
    return k ? k->text : QString();
}

QStringList KatalogZeilen(const QString& pfad)
{
    std::lock_guard<std::mutex> sperre(katalogSperre);
    const Katalogdatei* k = Datei(pfad);
    return k ? k->zeilen : QStringList();
}

// Texts that callers still hold stay valid; the next lookup with one splits it again.
void KatalogCacheLeeren()
{
    std::lock_guard<std::mutex> sperre(katalogSperre);
    katalogDateien.clear();
    zuletzt.clear();
}

namespace {

// The first line ALKISPAZuordnung takes (its 1-based number in *nummerZeile, 0 when none);
// *geprüft tells whether any line was examined.
QString PAZeile(const QString& art, int nummer, const QString& trenner, const QString& objektart, const QString& katalog,
                bool* geprüft, int* nummerZeile)
{
    const QString stern = QStringLiteral("*");
    *geprüft = false;
    *nummerZeile = 0;
    // Skipped lines count as well, so the number is the line's place in the whole text.
    int n = 0;
    for (const QString& z : Zeilen(katalog)) {
        ++n;
        if (z.contains(stern))
            continue;
        *geprüft = true;
        if (TextFeld(z, 1, trenner) != art)
            continue;
        if (Val(TextFeld(z, 2, trenner)) != double(nummer))
            continue;
        QString typ = TextFeld(z, 4, trenner);
        // "0000" in column 4 stands for every object type. The first fitting line wins, so a
        // "0000" line above a more specific one hides it.
        if (typ == objektart || typ == QLatin1String("0000")) {
            *nummerZeile = n;
            return z;
        }
    }
    return {};
}

}  // namespace

QString ALKISPAZuordnung(const QString& art, int nummer, const QString& trenner, const QString& objektart,
                         const QString& katalog)
{
    bool geprüft = false;
    int n = 0;
    const QString z = PAZeile(art, nummer, trenner, objektart, katalog, &geprüft, &n);
    if (n > 0)
        return TextFeld(z, 3, trenner);
    // "0000.0000" says that lines were examined and none fitted; an empty result without a hit
    // says there was no line to examine.
    return geprüft ? QStringLiteral("0000.0000") : QString();
}

QString ALKISPAZeile(const QString& art, int nummer, const QString& trenner, const QString& objektart,
                     const QString& katalog, int* nummerZeile)
{
    bool geprüft = false;
    int n = 0;
    QString z = PAZeile(art, nummer, trenner, objektart, katalog, &geprüft, &n);
    // The caller may pass nullptr when it does not need the number; without a hit it gets 0.
    if (nummerZeile)
        *nummerZeile = n;
    return z;
}

QString ZuordnungWert(int schlüsselSpalte, const QString& schlüssel, const QString& trenner, int ergebnisSpalte,
                      const QString& katalog)
{
    const QString stern = QStringLiteral("*");
    for (const QString& z : Zeilen(katalog)) {
        if (z.contains(stern))
            continue;
        QString k = TextFeld(z, schlüsselSpalte, trenner);
        // The key must contain the cell, not the other way round: a cell "12" fits the key "3123".
        // Empty cells are passed over because every key contains an empty text.
        if (!k.isEmpty() && schlüssel.contains(k))
            return TextFeld(z, ergebnisSpalte, trenner);
    }
    return {};
}

QString ZuordWerteArt(const QString& kopf, const QString& katalog)
{
    if (kopf.isEmpty() || katalog.isEmpty())
        return {};
    QStringList teile = katalog.split(kopf, Qt::KeepEmptyParts, Qt::CaseSensitive);
    const qsizetype n = teile.size() - 1;
    if (n <= 0)
        return {};
    QString s;
    // Piece 0 lies before the first header. Of the others, the three characters after the header
    // are dropped: "K = a\nK = b\nX" with header "K" becomes "a\nb\nX", whose first two lines give
    // "a;b". This counting relies on the header's lines following one another directly, since a
    // line between them would count as a value.
    for (qsizetype i = 1; i <= n; ++i)
        s += teile.at(i).mid(3);
    QStringList zeilen = ZeilenTeilen(s);
    qsizetype m = n;
    if (zeilen.size() < n) {
        // the header occurs twice within one line: the catalogue is malformed
        Fehlermeldung(QStringLiteral("Index außerhalb des gültigen Bereichs"),
                      QStringLiteral(", Fehler in Funktion: <ZuordWerteArt>! "));
        m = zeilen.size();
    }
    return TrimZeichen(zeilen.mid(0, m).join(QLatin1Char(';')));
}

QString ZuordnungWerteNaArt(const QString& code, const QString& spalten, const QString& trenner,
                            const QString& katalog)
{
    QString erster = code;
    QString zweiter;
    qsizetype strich = code.indexOf(QLatin1Char('|'));
    if (strich >= 0) {
        erster = code.left(strich);
        // The part after the bar replaces what follows the first two fields: "A;B;C|D" is looked
        // up as "A;B;C" and as "A;B;D".
        zweiter = TextFeld(code, 1, QStringLiteral(";")) + QLatin1Char(';') + TextFeld(code, 2, QStringLiteral(";")) +
                  QLatin1Char(';') + code.mid(strich + 1);
    }
    QStringList liste = TextTeilen(spalten, QStringLiteral(";"));
    QString ergebnis;

    // Searches the whole text, lines with a "*" included. The line is then taken from the hit
    // onwards, so the columns count from the key and not from the line's start.
    qsizetype p = SchlüsselFinden(katalog, Suchtext(erster, trenner));
    if (p >= 0) {
        QString zeile = ZeileAb(katalog, p);
        QString teil;
        for (const QString& c : liste)
            teil += QLatin1Char(';') + TextFeld(zeile, GanzzahlAbgeschnittenInt(Val(c)), trenner);
        ergebnis = teil.mid(1);
    }
    if (strich >= 0) {
        qsizetype q = SchlüsselFinden(katalog, Suchtext(zweiter, trenner));
        if (q >= 0) {
            QString zeile = ZeileAb(katalog, q);
            // Each value of the second hit gets its own " / ": "x;y" followed by u and v becomes
            // "x;y / u / v". If only the second is found, the result starts with " / ".
            for (const QString& c : liste)
                ergebnis += QStringLiteral(" / ") + TextFeld(zeile, GanzzahlAbgeschnittenInt(Val(c)), trenner);
        }
    }
    return ergebnis;
}

QString ZuordnungDat(const QString& werte, const QString& spalten, const QString& ergebnisSpalten,
                     const QString& trenner, const QString& katalog)
{
    const QString semikolon = QStringLiteral(";");
    QStringList w = TextTeilen(werte, semikolon);
    QStringList s = TextTeilen(spalten, semikolon);
    QStringList e = TextTeilen(ergebnisSpalten, semikolon);
    // Each value needs its column, as the loop below indexes `spaltenNr` by the value's place;
    // surplus columns are ignored.
    if (s.size() < w.size()) {
        Fehlermeldung(QStringLiteral("Index außerhalb des gültigen Bereichs"),
                      QStringLiteral(", Fehler in Funktion: <ZuordnungDat>! "));
        return {};
    }
    std::vector<int> spaltenNr;
    for (const QString& c : s)
        spaltenNr.push_back(GanzzahlAbgeschnittenInt(Val(c)));
    const QString stern = QStringLiteral("*");
    for (const QString& z : Zeilen(katalog)) {
        if (z.contains(stern))
            continue;
        bool passt = true;
        // All values must equal their columns exactly, and the first such line decides the result.
        for (qsizetype j = 0; j < w.size() && passt; ++j)
            passt = TextFeld(z, spaltenNr[j], trenner) == w.at(j);
        if (!passt)
            continue;
        QStringList r;
        for (const QString& c : e)
            r.append(TextFeld(z, GanzzahlAbgeschnittenInt(Val(c)), trenner));
        return r.join(QLatin1Char(';'));
    }
    return {};
}

// The unnamed third argument has no effect on the result.
QString ZuordnungDat(const QString& werte, const QString& spalten, const QString&, const QString& ergebnisSpalten,
                     const QString& trenner, const QString& katalog)
{
    return ZuordnungDat(werte, spalten, ergebnisSpalten, trenner, katalog);
}
