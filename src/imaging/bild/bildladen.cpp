/*
 * Loads image files as bitmap pictures, choosing the way by the file extension. LoadPictureGDIPlus
 * rejects unusable names and files first, then LaderZurEndung picks the plain loader or the
 * decoder, and both end in pixels without transparency wrapped by PictureAusHandle. Failures
 * travel as an empty picture plus a text, for which StatusVon translates the reader's error into a
 * code that GdipStatusText words.
 */
#include "imaging/bild/bildladen.h"
#include <QFileInfo>
#include <QImageReader>
#include "common/text.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");

enum class Lader { Standard, StandardOderDecoder, Decoder, Keiner };

Lader LaderZurEndung(const QString& name)
{
    // Two lengths are compared because the last four characters of "x.tiff" are "tiff", without
    // the dot.
    const QString vier = name.right(4).toLower();
    const QString fünf = name.right(5).toLower();
    if (vier == ".bmp" || vier == ".dib" || vier == ".rle")
        return Lader::StandardOderDecoder;
    if (vier == ".ico" || vier == ".cur" || vier == ".emf" || vier == ".wmf")
        return Lader::Standard;
    if (vier == ".gif" || vier == ".png" || vier == ".tif" || vier == ".jpe" || vier == ".jpg"
        || fünf == ".tiff" || fünf == ".jpeg" || fünf == ".jfif")
        return Lader::Decoder;
    return Lader::Keiner;
}

// The status a decoder failure stands for.
int StatusVon(const QImageReader& leser)
{
    // Each code answered here has a text in GdipStatusText, so the second line of the decoder's
    // message is not empty.
    switch (leser.error()) {
    case QImageReader::FileNotFoundError: return 10;
    case QImageReader::DeviceError: return 12;
    case QImageReader::UnsupportedFormatError: return 13;
    case QImageReader::InvalidDataError: return 2;
    default: return 1;
    }
}

// The plain loader: bitmaps, icons and cursors; metafiles are not read.
Picture StandardLaden(const QString& name)
{
    const QString vier = name.right(4).toLower();
    // The empty picture is enough here: LoadPictureGDIPlus turns it into the error text.
    if (vier == ".emf" || vier == ".wmf")
        return {};
    QImageReader leser(name);
    QImage bild = leser.read();
    return PictureAusHandle(bild.isNull() ? QImage() : Picture(bild).AlsRGB32());
}
}

QString GdipStatusText(int status)
{
    // The codes have gaps: 6 and 14 to 16 get the empty text as well.
    switch (status) {
    case 1: return QStringLiteral("fehlerhafte Initialisierung");
    case 2: return QStringLiteral("Ungeeigneter Parameter");
    case 3: return QStringLiteral("Speichermangel");
    case 4: return QStringLiteral("GDIPlus ist noch beschäftigt");
    case 5: return QStringLiteral("Buffer zu klein");
    case 7: return QStringLiteral("Windows32-Fehler");
    case 8: return QStringLiteral("Falscher interner Zustand");
    case 9: return QStringLiteral("Abbruch der Operation");
    case 10: return QStringLiteral("Datei nicht gefunden");
    case 11: return QStringLiteral("Wert-Überlauf");
    case 12: return QStringLiteral("Zugriff verweigert");
    case 13: return QStringLiteral("unbekanntes Bildformat");
    case 17: return QStringLiteral("GDIPlus-Version wird nicht unterstützt");
    case 18: return QStringLiteral("Keine GDIPlus-Verbindung");
    case 19: return QStringLiteral("Eigenschaft nicht gefunden");
    case 20: return QStringLiteral("Eigenschaft wird nicht unterstützt");
    default: return {};
    }
}

Picture PictureAusHandle(const QImage& bild)
{
    return bild.isNull() ? Picture() : Picture(bild);
}

Picture BitmapAusDatei(const QString& dateiname, QString& fehler)
{
    QImageReader leser(dateiname);
    // An orientation stored in the file is not applied; the pixels keep their stored order.
    leser.setAutoTransform(false);
    const QImage bild = leser.read();
    // `fehler` is written on failure alone, so a direct caller has to clear it beforehand to tell
    // an old text from a new one.
    if (bild.isNull()) {
        fehler = QStringLiteral("Bitmap kann nicht aus Bild-Datei erstellt werden") + CRLF
            + GdipStatusText(StatusVon(leser));
        return {};
    }
    const QImage rgb = Picture(bild).AlsRGB32();
    // The image was decoded, so a null result here means the 32-bit copy could not be made; it is
    // reported as lack of memory, code 3.
    if (rgb.isNull()) {
        fehler = QStringLiteral("Bitmap-Handle kann nicht erzeugt werden") + CRLF + GdipStatusText(3);
        return {};
    }
    return PictureAusHandle(rgb);
}

Picture LoadPictureGDIPlus(const QString& dateiname, QString& fehler, bool /*fallback*/, bool bitmapSchalter)
{
    fehler.clear();
    const QString name = TrimZeichen(dateiname, QStringLiteral(" "));
    if (name.isEmpty())
        return {};
    // Five characters are the least for a one-letter name with a dot and three letters, as in
    // "a.bmp".
    if (name.size() < 5) {
        fehler = QStringLiteral("Ungeeigneter Dateiname");
        return {};
    }
    const QFileInfo info(name);
    if (!info.exists() || !info.isFile()) {
        fehler = QStringLiteral("Datei nicht vorhanden/verfügbar");
        return {};
    }
    // Files under ten bytes count as empty and are not handed to a loader.
    if (info.size() < 10) {
        fehler = QStringLiteral("Leere Datei");
        return {};
    }
    Lader lader = LaderZurEndung(name);
    // The switch affects bmp, dib and rle alone. After this line the mixed value no longer occurs,
    // so the default branch below means the plain loader.
    if (lader == Lader::StandardOderDecoder)
        lader = bitmapSchalter ? Lader::Decoder : Lader::Standard;
    switch (lader) {
    case Lader::Keiner:
        fehler = QStringLiteral("Bildformat wird nicht unterstützt");
        return {};
    case Lader::Decoder:
        return BitmapAusDatei(name, fehler);
    default: {
        Picture p = StandardLaden(name);
        // Covers metafiles as well as files the reader could not decode.
        if (p.Leer())
            fehler = QStringLiteral("Laden des Bildes scheitert (Loadpicture)");
        return p;
    }
    }
}
