// The enhanced-metafile writer: a header, one stretched device-independent bitmap, an
// optional comment and the end record. Types 4 and 5 carry EMF+ records (header, comment,
// end of file) in comment records; the bitmap record stays, so that readers without EMF+
// show the picture too.
#include <QBuffer>
#include <cstring>
#include "common/atomar.h"
#include "imaging/speichern/clssaveas.h"
#include "imaging/speichern/kleinbytes.h"

QByteArray DIBDaten(const Arbeitsbild& a, std::uint32_t* kopfLänge);

namespace {
void Auffüllen(QByteArray& b)
{
    while (b.size() % 4)
        b += '\0';
}

constexpr std::uint32_t EMR_HEADER = 1, EMR_EOF = 14, EMR_GDICOMMENT = 70, EMR_STRETCHDIBITS = 81;

QByteArray Kommentar(const QByteArray& daten)
{
    QByteArray r;
    QByteArray d = daten;
    const std::uint32_t n = static_cast<std::uint32_t>(d.size());
    Auffüllen(d);
    U32(r, EMR_GDICOMMENT);
    U32(r, static_cast<std::uint32_t>(12 + d.size()));
    U32(r, n);
    return r + d;
}

// One EMF+ record: type, flags, size, data size, data (padded to four bytes).
QByteArray PlusRecord(std::uint16_t typ, std::uint16_t flags, const QByteArray& daten)
{
    QByteArray d = daten;
    Auffüllen(d);
    QByteArray r;
    U16(r, typ);
    U16(r, flags);
    U32(r, static_cast<std::uint32_t>(12 + d.size()));
    U32(r, static_cast<std::uint32_t>(d.size()));
    return r + d;
}

QByteArray PlusKommentar(const QByteArray& records) { return Kommentar(QByteArray("EMF+", 4) + records); }

void F32(QByteArray& b, float v)
{
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(b, u);
}

// The picture as an EMF+ image object (PNG-compressed bitmap) and its drawing into the
// frame, for readers that play the EMF+ records.
QByteArray PlusBild(const QImage& bild)
{
    QByteArray png;
    QBuffer puffer(&png);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    QByteArray objekt;
    U32(objekt, 0xDBC01002);
    U32(objekt, 1); // bitmap
    U32(objekt, static_cast<std::uint32_t>(bild.width()));
    U32(objekt, static_cast<std::uint32_t>(bild.height()));
    U32(objekt, 0);
    U32(objekt, 0);
    U32(objekt, 1); // compressed
    objekt += png;
    QByteArray zeichnen;
    U32(zeichnen, 0xFFFFFFFF); // no image attributes
    U32(zeichnen, 2);          // source in pixels
    for (float v : {0.0f, 0.0f, float(bild.width()), float(bild.height()), 0.0f, 0.0f, float(bild.width()), float(bild.height())})
        F32(zeichnen, v);
    return PlusRecord(0x4008, 5 << 8, objekt) + PlusRecord(0x401A, 0, zeichnen);
}
}

bool EMFSchreiben(const QImage& rgb, const QString& datei, int emfTyp, const QString& kommentar, QString* fehler)
{
    const Arbeitsbild a{rgb.convertToFormat(QImage::Format_RGB888), 7, 24};
    const int w = a.bild.width(), h = a.bild.height();
    std::uint32_t kopfLänge = 0;
    const QByteArray dib = DIBDaten(a, &kopfLänge);
    const bool plus = emfTyp == 4 || emfTyp == 5;
    const QByteArray utf16(reinterpret_cast<const char*>(kommentar.utf16()), kommentar.size() * 2);

    std::vector<QByteArray> records;
    if (plus) {
        QByteArray kopf;
        U32(kopf, 0xDBC01002); // version
        U32(kopf, 1);          // recorded on a video display
        U32(kopf, 96);
        U32(kopf, 96);
        records.push_back(PlusKommentar(PlusRecord(0x4001, emfTyp == 5 ? 1 : 0, kopf)));
        records.push_back(PlusKommentar(PlusBild(a.bild)));
    }
    {
        QByteArray r;
        U32(r, EMR_STRETCHDIBITS);
        U32(r, static_cast<std::uint32_t>(80 + dib.size()));
        U32(r, 0); U32(r, 0); U32(r, static_cast<std::uint32_t>(w - 1)); U32(r, static_cast<std::uint32_t>(h - 1));
        U32(r, 0); U32(r, 0);                 // destination
        U32(r, 0); U32(r, 0);                 // source
        U32(r, static_cast<std::uint32_t>(w)); U32(r, static_cast<std::uint32_t>(h));
        U32(r, 80);                           // offset of the bitmap header
        U32(r, kopfLänge);
        U32(r, 80 + kopfLänge);               // offset of the bits
        U32(r, static_cast<std::uint32_t>(dib.size()) - kopfLänge);
        U32(r, 0);                            // colours as RGB values
        U32(r, 0x00CC0020);                   // copy the source
        U32(r, static_cast<std::uint32_t>(w)); U32(r, static_cast<std::uint32_t>(h));
        r += dib;
        Auffüllen(r);
        const std::uint32_t größe = static_cast<std::uint32_t>(r.size());
        r[4] = static_cast<char>(größe & 0xFF);
        r[5] = static_cast<char>((größe >> 8) & 0xFF);
        r[6] = static_cast<char>((größe >> 16) & 0xFF);
        r[7] = static_cast<char>((größe >> 24) & 0xFF);
        records.push_back(r);
    }
    if (!kommentar.isEmpty())
        records.push_back(plus ? PlusKommentar(PlusRecord(0x4003, 0, utf16)) : Kommentar(utf16));
    if (plus)
        records.push_back(PlusKommentar(PlusRecord(0x4002, 0, QByteArray())));
    {
        QByteArray r;
        U32(r, EMR_EOF);
        U32(r, 20);
        U32(r, 0);
        U32(r, 16);
        U32(r, 20);
        records.push_back(r);
    }

    std::uint32_t summe = 108;
    for (const QByteArray& r : records)
        summe += static_cast<std::uint32_t>(r.size());
    QByteArray k;
    U32(k, EMR_HEADER);
    U32(k, 108);
    U32(k, 0); U32(k, 0); U32(k, static_cast<std::uint32_t>(w - 1)); U32(k, static_cast<std::uint32_t>(h - 1));
    // The frame in hundredths of a millimetre, the pixels taken at 96 per inch.
    U32(k, 0); U32(k, 0);
    U32(k, static_cast<std::uint32_t>(static_cast<qint64>(w) * 2540 / 96));
    U32(k, static_cast<std::uint32_t>(static_cast<qint64>(h) * 2540 / 96));
    U32(k, 0x464D4520);        // " EMF"
    U32(k, 0x10000);
    U32(k, summe);
    U32(k, static_cast<std::uint32_t>(records.size() + 1));
    U16(k, 1);
    U16(k, 0);
    U32(k, 0); U32(k, 0);      // no description
    U32(k, 0);                 // no palette
    U32(k, 1920); U32(k, 1080);  // reference device: 96 dots per inch
    U32(k, 508); U32(k, 286);
    U32(k, 0); U32(k, 0); U32(k, 0);
    U32(k, 508000); U32(k, 285750);

    AtomarDatei ziel(datei);
    bool ok = ziel.open(QIODevice::WriteOnly) && ziel.write(k) == k.size();
    for (const QByteArray& r : records)
        ok = ok && ziel.write(r) == r.size();
    if (!ok || !ziel.commit()) {
        if (fehler)
            *fehler = ziel.errorString();
        ziel.cancelWriting();
        return false;
    }
    return true;
}
