// The BMP writer: every depth code, rows bottom-up, each padded to four bytes.
#include <QSaveFile>
#include <cstring>
#include "imaging/speichern/clssaveas.h"

namespace {
void U16(QByteArray& b, std::uint32_t v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
void U32(QByteArray& b, std::uint32_t v)
{
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}
}

// The device-independent bitmap of a converted picture: header, colour table or bit
// fields, then the rows bottom-up. Also the picture record of the metafile writer.
QByteArray DIBDaten(const Arbeitsbild& a, std::uint32_t* kopfLänge)
{
    const QImage& bild = a.bild;
    const int w = bild.width(), h = bild.height();
    const bool indiziert = a.code <= 4;
    const int bits = a.bits;
    const qint64 zeile = ((static_cast<qint64>(w) * bits + 31) / 32) * 4;
    const int farben = indiziert ? (1 << bits) : 0;
    const bool felder = a.code == 6;

    QByteArray kopf;
    U32(kopf, 40);
    U32(kopf, static_cast<std::uint32_t>(w));
    U32(kopf, static_cast<std::uint32_t>(h));
    U16(kopf, 1);
    U16(kopf, static_cast<std::uint32_t>(bits));
    U32(kopf, felder ? 3 : 0); // BI_BITFIELDS for 5-6-5, else uncompressed
    U32(kopf, static_cast<std::uint32_t>(zeile * h));
    U32(kopf, 3780); // 96 dots per inch
    U32(kopf, 3780);
    U32(kopf, static_cast<std::uint32_t>(farben));
    U32(kopf, 0);
    if (felder) {
        U32(kopf, 0xF800);
        U32(kopf, 0x07E0);
        U32(kopf, 0x001F);
    }
    const QList<QRgb> tabelle = bild.colorTable();
    for (int i = 0; i < farben; ++i) {
        const QRgb c = i < tabelle.size() ? tabelle[i] : 0;
        kopf += static_cast<char>(qBlue(c));
        kopf += static_cast<char>(qGreen(c));
        kopf += static_cast<char>(qRed(c));
        kopf += '\0';
    }
    *kopfLänge = static_cast<std::uint32_t>(kopf.size());

    QByteArray daten = kopf;
    daten.reserve(kopf.size() + zeile * h);
    QByteArray reihe(zeile, '\0');
    for (int y = h - 1; y >= 0; --y) {
        reihe.fill('\0');
        auto* z = reinterpret_cast<uchar*>(reihe.data());
        const uchar* s = bild.constScanLine(y);
        if (indiziert && bits == 1) {
            for (int x = 0; x < w; ++x)
                if (s[x] & 1)
                    z[x / 8] |= static_cast<uchar>(0x80 >> (x % 8));
        } else if (indiziert && bits == 4) {
            for (int x = 0; x < w; ++x)
                z[x / 2] |= static_cast<uchar>((s[x] & 0x0F) << (x % 2 ? 0 : 4));
        } else if (a.code == 7) {
            for (int x = 0; x < w; ++x) {
                z[3 * x] = s[3 * x + 2];
                z[3 * x + 1] = s[3 * x + 1];
                z[3 * x + 2] = s[3 * x];
            }
        } else {
            std::memcpy(z, s, static_cast<std::size_t>((static_cast<qint64>(w) * bits + 7) / 8));
        }
        daten += reihe;
    }
    return daten;
}

bool BMPSchreiben(const Arbeitsbild& a, const QString& datei, QString* fehler)
{
    std::uint32_t kopfLänge = 0;
    const QByteArray dib = DIBDaten(a, &kopfLänge);
    QByteArray b;
    b += "BM";
    U32(b, static_cast<std::uint32_t>(14 + dib.size()));
    U32(b, 0);
    U32(b, 14 + kopfLänge);
    b += dib;
    QSaveFile ziel(datei);
    if (!ziel.open(QIODevice::WriteOnly) || ziel.write(b) != b.size() || !ziel.commit()) {
        if (fehler)
            *fehler = ziel.errorString();
        ziel.cancelWriting();
        return false;
    }
    return true;
}
