#pragma once
// Reading image files into pictures. The loaders report every failure through a German
// error text and an empty result; nothing here shows a message except the picture-box
// loader for unexpected errors.
#include <QString>
#include "imaging/bild/picture.h"

// German text of a decoder status code (1 to 20); the empty text for any other code.
QString GdipStatusText(int status);

// Loads an image file as a picture. The loader is chosen by the name's extension: bitmaps,
// icons and cursors by the plain loader (or by the decoder when `bitmapSchalter` is set),
// GIF, PNG, TIFF and JPEG by the decoder; metafiles cannot be read here. A name of blanks
// gives the empty picture with an empty error text. `fallback` is kept for the callers:
// the decoder is always available.
Picture LoadPictureGDIPlus(const QString& dateiname, QString& fehler, bool fallback = false,
                           bool bitmapSchalter = false);

// Decodes one file (GIF, PNG, TIFF, JPEG, BMP ...) into a bitmap picture; transparent
// pixels come out black.
Picture BitmapAusDatei(const QString& dateiname, QString& fehler);

// Wraps an image as a bitmap picture; the empty picture for a null image.
Picture PictureAusHandle(const QImage& bild);
