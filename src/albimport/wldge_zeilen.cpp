/*
 * Turns the raw bytes of a WLDGE file into repaired lines and cuts columns out of them. One
 * 256-entry table drives the repair, and a second that keeps ";" serves the line-by-line stream.
 * The stored form puts all lines back to back in one buffer with their start offsets, while the
 * stream hands out one line at a time from a refilled buffer and must be opened first. Columns are
 * cut on bytes and decoded only afterwards, so a position counts bytes, not characters.
 */
#include "albimport/wldge_zeilen.h"

#include "common/codepage.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// -1: the byte is dropped.
std::array<int, 256> ReparaturTabelle()
{
    std::array<int, 256> t{};
    // Bytes not named below map to themselves, so a 0xC4 that is already Ä in Windows-1252 stays
    // Ä.
    for (int i = 0; i < 256; ++i)
        t[i] = i;
    t[142] = 0xC4;  // Ä
    t[154] = 0xDC;  // Ü
    t[153] = 0xD6;  // Ö
    t[132] = 0xE4;  // ä
    t[129] = 0xFC;  // ü
    t[148] = 0xF6;  // ö
    t[225] = 0xDF;  // ß
    t['{'] = 0xE4;
    t['|'] = 0xF6;
    t['}'] = 0xFC;
    t['~'] = 0xDF;
    // The one entry that shortens a line: columns behind a dropped byte move one to the left.
    t[26] = -1;
    t[';'] = ',';
    return t;
}

// Built on the first call and only read afterwards, so callers can hold the reference.
const std::array<int, 256>& Tabelle()
{
    static const std::array<int, 256> t = ReparaturTabelle();
    return t;
}

const std::array<int, 256>& TabelleMitSemikolon()
{
    static const std::array<int, 256> t = [] {
        std::array<int, 256> x = ReparaturTabelle();
        x[';'] = ';';
        return x;
    }();
    return t;
}

// Upper limit of the first buffer only; the stream's buffer can grow past it for a long line.
constexpr qint64 StückGröße = 1 << 20;

// The piece read at once from a file: the file's length (one byte more, so that the read
// meets its end), at least a small buffer, at most StückGröße.
qsizetype Stück(const QFile& f)
{
    // A file of 100 bytes gets 4096, one of 10,000 bytes gets 10,001, and one of 5 MiB gets
    // 1,048,576.
    return qsizetype(std::clamp<qint64>(f.size() + 1, 4096, StückGröße));
}

}  // namespace

QByteArray WLDGEZeileReparieren(std::string_view zeile)
{
    const auto& t = Tabelle();
    QByteArray aus;
    aus.reserve(qsizetype(zeile.size()));
    // The unsigned type matters: as a signed char, a byte above 127 would be a negative index into
    // the table.
    for (unsigned char c : zeile)
        if (t[c] >= 0)
            aus.append(char(t[c]));
    return aus;
}

bool WLDGEZeilen::Laden(const QString& datei, QString* fehler,
                        const std::function<void(qint64 zeile, qint64 anzahl)>& fortschritt)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    // Mapped, not copied: the repair reads the file's pages once.
    const qint64 größe = f.size();
    // An empty file cannot be mapped. Setzen still stores the end offset, so Anzahl() answers 0.
    if (größe == 0) {
        Setzen(nullptr, 0, fortschritt);
        return true;
    }
    // Setzen copies the repaired bytes into its own buffer, so nothing points into the mapping
    // once it is released.
    if (uchar* karte = f.map(0, größe)) {
        Setzen(reinterpret_cast<const char*>(karte), qsizetype(größe), fortschritt);
        f.unmap(karte);
    } else {
        // Where mapping fails, the whole file is held in memory while it is repaired.
        const QByteArray alles = f.readAll();
        Setzen(alles.constData(), alles.size(), fortschritt);
    }
    return true;
}

bool WLDGEZeilen::LadenAnfang(const QString& datei, int anzahl, QString* fehler)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = f.errorString();
        return false;
    }
    QByteArray anfang;
    // readLine keeps the line end, which Setzen needs to split the lines again. A shorter file
    // simply gives fewer lines.
    for (int i = 0; i < anzahl && !f.atEnd(); ++i)
        anfang += f.readLine();
    Setzen(anfang);
    return true;
}

void WLDGEZeilen::Setzen(const QByteArray& inhalt)
{
    Setzen(inhalt.constData(), inhalt.size());
}

// Replaces the earlier content, so views taken from Zeile() before this call are no longer valid.
void WLDGEZeilen::Setzen(const char* p, qsizetype n, const std::function<void(qint64 zeile, qint64 anzahl)>& fortschritt)
{
    const auto& t = Tabelle();
    // The count of lines, for the progress only: one per LF and one for a last line without.
    qint64 anzahl = 0;
    if (fortschritt) {
        // For "a", LF, "b" the first step lands behind the LF and the second, finding none, jumps
        // to the end: two lines.
        for (const char* q = p; q && q < p + n; ++anzahl) {
            q = static_cast<const char*>(std::memchr(q, '\n', size_t(p + n - q)));
            q = q ? q + 1 : p + n;
        }
        fortschritt(0, anzahl);
    }
    qint64 gespeichert = 0;
    anfang.clear();
    bereiche.clear();
    // Repaired into the one buffer, which never grows longer than the input; line ends
    // are not kept.
    puffer = QByteArray(n, Qt::Uninitialized);
    char* ziel = puffer.data();
    // A guess of 60 bytes per line; shorter lines only make the vector grow.
    anfang.reserve(size_t(n / 60 + 2));
    qsizetype geschrieben = 0;
    qsizetype start = 0;
    while (start < n) {
        const char* lf = static_cast<const char*>(std::memchr(p + start, '\n', size_t(n - start)));
        const qsizetype i = lf ? qsizetype(lf - p) : n;
        qsizetype ende = i;
        // Just one CR is cut; a further one before it stays in the line.
        if (ende > start && p[ende - 1] == '\r')
            --ende;
        const qsizetype zeilenAnfang = geschrieben;
        for (qsizetype j = start; j < ende; ++j) {
            const int c = t[static_cast<unsigned char>(p[j])];
            if (c >= 0)
                ziel[geschrieben++] = char(c);
        }
        // Records the offset from before the copy. "AB", CR, LF, "C;", LF is stored as "AB" and
        // "C," with the starts 0 and 2, and the entry after the loop adds the end 4.
        Merken(zeilenAnfang);
        // Without a LF, i equals n, so start passes n and the loop ends.
        start = i + 1;
        if (fortschritt && ++gespeichert % 20 == 0)
            fortschritt(gespeichert, anzahl);
    }
    // The extra entry closes the last line; Anzahl() subtracts it again.
    Merken(geschrieben);
    puffer.truncate(geschrieben);
}

// The result is a view into the line and lives no longer than its bytes. Columns 9 to 16 of a line
// of 10 bytes give the 2 bytes that exist.
std::string_view SpaltenRoh(std::string_view zeile, int von, int bis)
{
    if (von < 1)
        von = 1;
    if (size_t(von) > zeile.size())
        return {};
    size_t ende = bis < 0 ? zeile.size() : std::min(zeile.size(), size_t(bis));
    // Catches bis before von, where the unsigned subtraction below would wrap round.
    if (ende < size_t(von))
        return {};
    return zeile.substr(size_t(von - 1), ende - size_t(von - 1));
}

QString Spalten(std::string_view zeile, int von, int bis)
{
    const std::string_view s = SpaltenRoh(zeile, von, bis);
    return VonAnsi(s.data(), qsizetype(s.size()));
}

// A line that ends inside the range gives a shorter cut and therefore compares unequal.
bool SpaltenGleich(std::string_view zeile, int von, std::string_view text)
{
    return SpaltenRoh(zeile, von, von + int(text.size()) - 1) == text;
}

struct WLDGEZeilenStrom::Daten
{
    QFile datei;
    QByteArray puffer;   // read bytes; [pos, ende) not yet handed out
    qsizetype pos = 0, ende = 0;
    bool eof = false;
    QByteArray zeile;    // the repaired current line
};

WLDGEZeilenStrom::WLDGEZeilenStrom() : d(new Daten) {}
WLDGEZeilenStrom::~WLDGEZeilenStrom() { delete d; }

bool WLDGEZeilenStrom::Öffnen(const QString& datei, QString* fehler)
{
    // Lets one object read several files in turn; what is left of the previous one is discarded.
    Schließen();
    d->datei.setFileName(datei);
    if (!d->datei.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = d->datei.errorString();
        return false;
    }
    d->puffer.resize(Stück(d->datei));
    d->pos = d->ende = 0;
    d->eof = false;
    return true;
}

void WLDGEZeilenStrom::Schließen()
{
    if (d->datei.isOpen())
        d->datei.close();
    d->pos = d->ende = 0;
    // With no bytes left and eof set, Nächste answers false after closing.
    d->eof = true;
}

bool WLDGEZeilenStrom::Nächste(std::string_view* zeile)
{
    const char* lf = nullptr;
    for (;;) {
        // Searches from pos each time, so after a refill the unfinished line is scanned again from
        // its start.
        lf = static_cast<const char*>(
            std::memchr(d->puffer.constData() + d->pos, '\n', size_t(d->ende - d->pos)));
        if (lf || d->eof)
            break;
        // Keep the unfinished line at the front and read the next piece behind it; a line
        // longer than the buffer makes it grow.
        const qsizetype rest = d->ende - d->pos;
        // The two ranges can overlap, hence memmove.
        if (rest > 0 && d->pos > 0)
            std::memmove(d->puffer.data(), d->puffer.constData() + d->pos, size_t(rest));
        d->pos = 0;
        d->ende = rest;
        // Doubles when less than half the buffer is free, or less than 512 KiB in a large one:
        // 3000 waiting bytes in 4096 leave 1096, so it becomes 8192. The read thus has room, and a
        // result of 0 means the end of the file.
        if (d->puffer.size() - d->ende < std::min<qsizetype>(d->puffer.size(), StückGröße) / 2)
            d->puffer.resize(d->puffer.size() * 2);
        const qint64 n = d->datei.read(d->puffer.data() + d->ende, d->puffer.size() - d->ende);
        if (n <= 0)
            d->eof = true;
        else
            d->ende += qsizetype(n);
    }
    // A file that ends in LF gives no extra empty line; a last line without LF is still handed
    // out.
    if (!lf && d->pos >= d->ende)
        return false;
    const char* anfang = d->puffer.constData() + d->pos;
    qsizetype länge = lf ? qsizetype(lf - anfang) : d->ende - d->pos;
    // Moves past the whole line before the CR is cut off, so the CR is not met again.
    d->pos += länge + (lf ? 1 : 0);
    if (länge > 0 && anfang[länge - 1] == '\r')
        --länge;
    const auto& t = TabelleMitSemikolon();
    // The same buffer serves each line, which is why the view handed out lasts only until the next
    // call.
    d->zeile.resize(länge);
    char* ziel = d->zeile.data();
    qsizetype n = 0;
    for (qsizetype j = 0; j < länge; ++j) {
        const int c = t[static_cast<unsigned char>(anfang[j])];
        if (c >= 0)
            ziel[n++] = char(c);
    }
    *zeile = std::string_view(d->zeile.constData(), size_t(n));
    return true;
}

qint64 WLDGEZeilenZählen(const QString& datei)
{
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QByteArray puffer(Stück(f), Qt::Uninitialized);
    qint64 zeilen = 0;
    // Starting as LF makes an empty file count 0 lines.
    char letztes = '\n';
    for (;;) {
        const qint64 n = f.read(puffer.data(), puffer.size());
        if (n <= 0)
            break;
        const char* p = puffer.constData();
        for (const char* e = p + n; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)))); ++p)
            ++zeilen;
        letztes = puffer[qsizetype(n - 1)];
    }
    return zeilen + (letztes != '\n' ? 1 : 0);
}
