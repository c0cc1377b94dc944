/*
 * Converts text between Windows-1252 bytes, UTF-8 bytes and Qt's UTF-16 strings. ZeichenVon and
 * CodeVon hold the mapping of a single character in the two directions, and the ANSI conversions
 * of whole texts go through them. StromUmkodieren reads a block, has a TextDekodierer turn it into
 * text, encodes that for the target and writes it; the decoder carries the bytes of a split
 * character from one block to the next. DateiUmkodieren adds the opening of both files, a
 * same-file check and the final commit around it.
 */
#include "common/codepage.h"
#include "common/zitat.h"
#include "common/atomar.h"

#include <QFile>
#include <QHash>
#include <array>
#include <sys/stat.h>

namespace {

// Windows-1252 0x80-0x9F; 0 marks a code the page leaves free.
constexpr char16_t oben[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char16_t ZeichenVon(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0) {
        char16_t c = oben[b - 0x80];
        return c ? c : char16_t(b);
    }
    return char16_t(b);
}

// Inverse of ZeichenVon. U+20AC is found at index 0 and gives 0x80; U+0081 is a free code and
// gives 0x81; U+0080 gives "?", because the page uses 0x80 for another character.
int CodeVon(char16_t c)
{
    // Has to come before the table search: free entries are 0, so the character 0 would otherwise
    // match index 1 and come out as 0x81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c >= 0x80 && c < 0xA0)
        return oben[c - 0x80] == 0 ? int(c) : '?';
    for (int i = 0; i < 32; ++i)
        if (oben[i] == c)
            return 0x80 + i;
    return '?';
}

}  // namespace

QByteArray NachAnsi(const QString& text)
{
    QByteArray out;
    NachAnsiAnhängen(text, out);
    return out;
}

void NachAnsiAnhängen(const QString& text, QByteArray& ziel)
{
    const qsizetype anfang = ziel.size();
    // One byte per UTF-16 unit is the upper bound, since a surrogate pair yields a single "?". An
    // "a" followed by one pair has 3 units: 3 bytes are set aside, 2 are written and the last
    // resize cuts the third.
    ziel.resize(anfang + text.size());
    char* p = ziel.data() + anfang;
    qsizetype n = 0;
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
            ++i;  // one character outside the page, one "?"
        p[n++] = char(CodeVon(c));
    }
    ziel.resize(anfang + n);
}

QByteArray NachAnsiMitReferenzen(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    NachAnsiMitReferenzenAnhängen(text, out);
    return out;
}

void NachAnsiMitReferenzenAnhängen(const QString& text, QByteArray& out)
{
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = s[i].unicode();
        const int code = CodeVon(c);
        // CodeVon answers "?" for a character outside the page and for a real question mark alike;
        // only comparing the input tells them apart.
        if (code != '?' || c == u'?') {
            out += char(code);
            continue;
        }
        // A pair is joined into one reference, so U+1F600 gives "&#x1F600;". A surrogate without
        // its partner is written under its own number.
        char32_t z = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
            z = QChar::surrogateToUcs4(c, s[++i].unicode());
        out += "&#x" + QByteArray::number(quint32(z), 16).toUpper() + ';';
    }
}

QString VonAnsi(const char* bytes, qsizetype länge)
{
    QString out(länge, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < länge; ++i)
        d[i] = QChar(ZeichenVon(static_cast<unsigned char>(bytes[i])));
    return out;
}

QString VonAnsi(const QByteArray& bytes) { return VonAnsi(bytes.constData(), bytes.size()); }

QChar AnsiZeichen(int code) { return QChar(ZeichenVon(static_cast<unsigned char>(code & 0xFF))); }
int AnsiCode(QChar zeichen) { return CodeVon(zeichen.unicode()); }

// Decodes the bytes held back earlier together with the new ones, except for an unfinished
// sequence at the end. If the bytes end in E2 82, the walk back stops at E2, which needs 3 bytes
// and has 2, so both move into `rest` and wait for the third.
QString TextDekodierer::Block(const char* daten, qsizetype n)
{
    if (satz == Zeichensatz::Ansi)
        return VonAnsi(daten, n);
    QByteArray b = rest;
    b.append(daten, n);
    // hold back a sequence cut off at the end of the block
    qsizetype ende = b.size();
    qsizetype k = ende - 1;
    int zurück = 0;
    while (k >= 0 && zurück < 3 && (static_cast<unsigned char>(b[k]) & 0xC0) == 0x80) {
        --k;
        ++zurück;
    }
    if (k >= 0) {
        unsigned char s = static_cast<unsigned char>(b[k]);
        int braucht = s >= 0xF0 ? 4 : s >= 0xE0 ? 3 : s >= 0xC0 ? 2 : 1;
        if (braucht > 1 && ende - k < braucht)
            ende = k;
    }
    rest = b.mid(ende);
    QString t = QString::fromUtf8(b.constData(), ende);
    // fromUtf8 takes the bytes EF BB BF at the start of what it is given for a byte-order
    // mark and drops them; past the stream's start they are a character of the text (U+FEFF),
    // which a block boundary must not lose.
    if (!anfang && ende >= 3 && b.startsWith("\xEF\xBB\xBF"))
        t.prepend(QChar(0xFEFF));
    // A block held back whole, such as a lone EF, leaves `anfang` set, so a mark split over the
    // first blocks still counts as standing at the start.
    if (ende > 0)
        anfang = false;
    return t;
}

QString TextDekodierer::Ende()
{
    QString t = rest.isEmpty() ? QString() : QString::fromUtf8(rest);
    rest.clear();
    return t;
}

StromFehler StromUmkodieren(QIODevice& ein, QIODevice& aus, Zeichensatz von, Zeichensatz nach, bool ohneBom,
                            qint64 blockGröße, const std::function<void(qint64)>& jeBlock)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    TextDekodierer dek(von);
    QByteArray block(blockGröße > 0 ? blockGröße : (1 << 20), Qt::Uninitialized);
    QByteArray anfang;   // the first bytes, until it is clear whether they are a mark
    bool anfangOffen = ohneBom && von == Zeichensatz::Utf8;
    qint64 gelesen = 0;
    for (;;) {
        const qint64 n = ein.read(block.data(), block.size());
        if (n < 0)
            return StromFehler::Lesen;
        const char* daten = block.constData();
        qint64 länge = n;
        // Short reads may deliver the mark in pieces, so the first bytes are gathered until there
        // are 3 to compare.
        if (anfangOffen) {
            anfang.append(daten, n);
            if (anfang.size() < 3 && n > 0)
                continue;
            anfangOffen = false;
            const qsizetype weg = anfang.startsWith(bom) ? 3 : 0;
            daten = anfang.constData() + weg;
            länge = anfang.size() - weg;
        }
        // A first block holding nothing but the mark leaves `länge` 0 while n is above 0: nothing
        // is decoded, and the loop goes on.
        const QString t = länge > 0 ? dek.Block(daten, länge) : (n == 0 ? dek.Ende() : QString());
        const QByteArray b = nach == Zeichensatz::Ansi ? NachAnsi(t) : t.toUtf8();
        // A write that takes fewer bytes than offered counts as a failure, just like -1.
        if (!b.isEmpty() && aus.write(b) != b.size())
            return StromFehler::Schreiben;
        if (n == 0)
            return StromFehler::Keiner;
        gelesen += n;
        if (jeBlock)
            jeBlock(gelesen);
    }
}

bool DateiUmkodieren(const QString& quelle, const QString& ziel, Zeichensatz von, Zeichensatz nach,
                     QString* fehler, qint64 blockGröße)
{
    auto fail = [&](const QString& t) {
        if (fehler)
            *fehler = t;
        return false;
    };
    QFile ein(quelle);
    if (!ein.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Fehler: [") + ein.errorString() + QStringLiteral("] ") + PfadText(quelle));
    // The same file under another path text ("./a" and "a", a link, a second name) is
    // told by its device and inode, not by its name.
    struct stat q, z;
    // Needs the source already open, because fstat works on its handle. If the target does not
    // exist yet, stat fails and the conversion goes on.
    if (fstat(ein.handle(), &q) == 0 && stat(QFile::encodeName(ziel).constData(), &z) == 0 &&
        q.st_dev == z.st_dev && q.st_ino == z.st_ino)
        return fail(QStringLiteral("Fehler: [Quelle und Ziel sind dieselbe Datei] ") + PfadText(ziel));
    AtomarDatei aus(ziel);
    if (!aus.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Fehler: [") + aus.errorString() + QStringLiteral("] ") + PfadText(ziel));
    switch (StromUmkodieren(ein, aus, von, nach, false, blockGröße)) {
    case StromFehler::Lesen:
        return fail(QStringLiteral("Fehler: [") + ein.errorString() + QStringLiteral("] ") + PfadText(quelle));
    case StromFehler::Schreiben:
        return fail(QStringLiteral("Fehler: [") + aus.errorString() + QStringLiteral("] ") + PfadText(ziel));
    case StromFehler::Keiner:
        break;
    }
    if (!aus.commit())
        return fail(QStringLiteral("Fehler: [") + aus.errorString() + QStringLiteral("] ") + PfadText(ziel));
    return true;
}

// The result views either `ansi` or `puffer` and is valid only while that one stays unchanged.
// `ansi` must not view `puffer` itself, which is cleared before the bytes are converted.
std::string_view AnsiAlsUtf8(std::string_view ansi, std::string& puffer)
{
    bool ascii = true;
    for (unsigned char z : ansi)
        if (z >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return ansi;
    // Built once, at the first text with a byte from 0x80 up; the language guarantees a single
    // initialisation even when several threads arrive together.
    static const std::array<std::string, 256> tabelle = [] {
        std::array<std::string, 256> t;
        for (int z = 0; z < 256; ++z)
            t[size_t(z)] = QString(AnsiZeichen(z)).toUtf8().toStdString();
        return t;
    }();
    puffer.clear();
    for (unsigned char z : ansi)
        puffer += tabelle[z];
    return puffer;
}
