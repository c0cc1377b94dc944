#pragma once
// The bytes of a small single-coloured PNG picture, as a test server answers a map or
// legend request with.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <string>

inline std::string TestPngBytes(int breite, int höhe, const QColor& farbe)
{
    QImage bild(breite, höhe, QImage::Format_RGB32);
    bild.fill(farbe);
    QByteArray b;
    QBuffer puffer(&b);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return b.toStdString();
}
