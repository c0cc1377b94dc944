// The BMP writer: every depth code, rows bottom-up, each padded to four bytes.
#include <algorithm>
#include <cstring>
#include "common/atomar.h"
#include "imaging/speichern/clssaveas.h"
#include "imaging/speichern/kleinbytes.h"

// The header of a device-independent bitmap with its colour table or bit fields, and the
// length of one row (padded to four bytes).
QByteArray DIBKopf(const Arbeitsbild& a, qint64* zeilenlänge)
{
    const QImage& bild = a.bild;
    const int w = bild.width(), h = bild.height();
    const int bits = a.bits;
    // The bit count of a row is rounded up to whole 32-bit words: 5 pixels at 24 bits are 120
    // bits, (120 + 31) / 32 = 4 words, so 16 bytes. The product is formed in 64 bits so that wide
    // pictures do not overflow an int.
    const qint64 zeile = ((static_cast<qint64>(w) * bits + 31) / 32) * 4;
    const int farben = a.code <= 4 ? (1 << bits) : 0;
    const bool felder = a.code == 6;
    QByteArray kopf;
    U32(kopf, 40);
    U32(kopf, static_cast<std::uint32_t>(w));
    // A positive height declares the rows bottom-up, which is why both callers store the last
    // picture row first.
    U32(kopf, static_cast<std::uint32_t>(h));
    U16(kopf, 1);
    U16(kopf, static_cast<std::uint32_t>(bits));
    U32(kopf, felder ? 3 : 0); // BI_BITFIELDS for 5-6-5, else uncompressed
    U32(kopf, static_cast<std::uint32_t>(zeile * h));
    U32(kopf, 3780); // 96 dots per inch
    U32(kopf, 3780);
    U32(kopf, static_cast<std::uint32_t>(farben));
    U32(kopf, 0);
    // The three channel masks sit between the header and the pixels and count towards the returned
    // length, from which callers derive the pixel offset.
    if (felder) {
        U32(kopf, 0xF800);
        U32(kopf, 0x07E0);
        U32(kopf, 0x001F);
    }
    const QList<QRgb> tabelle = bild.colorTable();
    // The table gets its full 2, 16 or 256 entries even if the picture has fewer colours; missing
    // ones become black. Entries are stored blue, green, red, zero.
    for (int i = 0; i < farben; ++i) {
        const QRgb c = i < tabelle.size() ? tabelle[i] : 0;
        kopf += static_cast<char>(qBlue(c));
        kopf += static_cast<char>(qGreen(c));
        kopf += static_cast<char>(qRed(c));
        kopf += '\0';
    }
    *zeilenlänge = zeile;
    return kopf;
}

// Row y of the picture as the bitmap stores it, into `z` (zeroed, one row long).
void DIBZeile(const Arbeitsbild& a, int y, uchar* z)
{
    const QImage& bild = a.bild;
    const int w = bild.width();
    const uchar* s = bild.constScanLine(y);
    // Pixels are merged with OR, hence the need for a zeroed row. The leftmost pixel takes the
    // highest bit: x = 10 sets 0x20 in z[1].
    if (a.code <= 4 && a.bits == 1) {
        for (int x = 0; x < w; ++x)
            if (s[x] & 1)
                z[x / 8] |= static_cast<uchar>(0x80 >> (x % 8));
    } else if (a.code <= 4 && a.bits == 4) {
        for (int x = 0; x < w; ++x)
            z[x / 2] |= static_cast<uchar>((s[x] & 0x0F) << (x % 2 ? 0 : 4));
    } else if (a.code == 7) {
        // Format_RGB888 holds red first, the bitmap blue first, so the outer bytes change places.
        for (int x = 0; x < w; ++x) {
            z[3 * x] = s[3 * x + 2];
            z[3 * x + 1] = s[3 * x + 1];
            z[3 * x + 2] = s[3 * x];
        }
    } else {
        // Only the bytes holding pixels are copied, so the padding stays zero: 3 pixels at 16 bits
        // copy 6 bytes of an 8-byte row.
        std::memcpy(z, s, static_cast<std::size_t>((static_cast<qint64>(w) * a.bits + 7) / 8));
    }
}

QByteArray DIBDaten(const Arbeitsbild& a, std::uint32_t* kopfLänge)
{
    qint64 zeile = 0;
    QByteArray daten = DIBKopf(a, &zeile);
    *kopfLänge = static_cast<std::uint32_t>(daten.size());
    // Taken before the resize, since this is where the pixel rows begin.
    const qsizetype anfang = daten.size();
    daten.resize(anfang + zeile * a.bild.height(), '\0');
    for (int y = a.bild.height() - 1, i = 0; y >= 0; --y, ++i)
        DIBZeile(a, y, reinterpret_cast<uchar*>(daten.data()) + anfang + i * zeile);
    return daten;
}

bool BMPSchreiben(const Arbeitsbild& a, const QString& datei, QString* fehler)
{
    qint64 zeile = 0;
    const QByteArray kopf = DIBKopf(a, &zeile);
    const int h = a.bild.height();
    QByteArray b;
    b += "BM";
    U32(b, static_cast<std::uint32_t>(14 + kopf.size() + zeile * h));
    U32(b, 0);
    // Offset of the pixels from the start of the file: 14 + 40 = 54 at 24 bits, 14 + 40 + 1024 =
    // 1078 at 8 bits.
    U32(b, static_cast<std::uint32_t>(14 + kopf.size()));
    b += kopf;
    AtomarDatei ziel(datei);
    bool ok = ziel.open(QIODevice::WriteOnly) && ziel.write(b) == b.size();
    // The rows bottom-up, in blocks of about a megabyte.
    const int jeBlock = static_cast<int>(std::max<qint64>(1, (1 << 20) / std::max<qint64>(zeile, 1)));
    QByteArray block;
    // Each block covers rows y down to y - n + 1. With 3000-byte rows a block has 349 rows; the
    // last one takes the y + 1 rows left.
    for (int y = h - 1; y >= 0 && ok; y -= jeBlock) {
        const int n = std::min(jeBlock, y + 1);
        // Resizes and clears the block on every round, because DIBZeile would otherwise merge its
        // bits into those of the previous block.
        block.fill('\0', zeile * n);
        for (int i = 0; i < n; ++i)
            DIBZeile(a, y - i, reinterpret_cast<uchar*>(block.data()) + i * zeile);
        ok = ziel.write(block) == block.size();
    }
    // After a failed write the commit is skipped, so an incomplete file does not replace the
    // target.
    if (!ok || !ziel.commit()) {
        if (fehler)
            *fehler = ziel.errorString();
        ziel.cancelWriting();
        return false;
    }
    return true;
}
