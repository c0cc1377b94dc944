#pragma once
// The layout of every entity record, written once for both forms of the writer: the line
// list of the collecting buffer (texts) and the byte buffer of the export run (the file's
// own bytes). A record target `Z` takes fixed lines and numbers as ASCII (`Zeile`) and names
// in its own form (`Wert`); every value is formed before the first line goes out, so a value
// that cannot be written fails with the target as it was.
#include "exchange/dxf/dxfzeilen.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "common/zahl.h"
#include "common/zahlbytes.h"
#include "geometry/winkel.h"

namespace dxfsatz {

// A real value as its line text.
struct Real
{
    explicit Real(double wert) : n(DXFRealBytes(wert, text)) {}
    operator std::string_view() const { return {text, size_t(n)}; }
    double Gelesen() const { return ZahlTextLesen(text, text + n); }
    char text[DXFRealGröße];
    int n;
};

// A whole number as its line text.
struct Ganz
{
    explicit Ganz(long long wert) : n(int(std::to_chars(text, text + sizeof text, wert).ptr - text)) {}
    operator std::string_view() const { return {text, size_t(n)}; }
    char text[24];
    int n;
};

// A group code and its value line.
template <class Z>
void Paar(Z& z, std::string_view code, std::string_view wert)
{
    z.Zeile(code);
    z.Zeile(wert);
}
template <class Z, class N>
void WertPaar(Z& z, std::string_view code, const N& wert)
{
    z.Zeile(code);
    z.Wert(wert);
}

template <class Z>
void Kommentar(Z& z)
{
    Paar(z, "999", "-------------------");
}

// Record type, layer, line type and colour: the head of the line, polyline, vertex, end and arc.
template <class Z, class N>
void KopfMitLinientyp(Z& z, std::string_view art, const N& layer, const N& linientyp, const Ganz& farbe)
{
    Paar(z, "  0", art);
    WertPaar(z, "  8", layer);
    WertPaar(z, "  6", linientyp);
    Paar(z, " 62", farbe);
}

// `s3125`: the exact block name "S3125", placed at three quarters of its size.
template <class Z, class N>
void Insert(Z& z, const N& layer, int farbe, const N& block, bool s3125, double x, double y)
{
    const Real sx(x), sy(y);
    const Ganz f(farbe);
    Paar(z, "  0", "INSERT");
    WertPaar(z, "  8", layer);
    Paar(z, " 62", f);
    WertPaar(z, "  2", block);
    Paar(z, " 10", sx);
    Paar(z, " 20", sy);
    if (s3125) {
        Paar(z, "30", "0.0");
        Paar(z, "41", "0.75");
        Paar(z, "42", "0.75");
        Paar(z, "43", "0.75");
    }
    Kommentar(z);
}

template <class Z, class N>
void Point(Z& z, const N& layer, int farbe, double x, double y)
{
    const Real sx(x), sy(y);
    const Ganz f(farbe);
    Paar(z, "  0", "POINT");
    WertPaar(z, "  8", layer);
    Paar(z, " 62", f);
    Paar(z, " 10", sx);
    Paar(z, " 20", sy);
    Kommentar(z);
}

template <class Z, class N>
void Line(Z& z, const N& layer, const N& linientyp, int farbe, double x1, double y1, double x2, double y2)
{
    const Real a(x1), b(y1), c(x2), d(y2);
    const Ganz f(farbe);
    KopfMitLinientyp(z, "LINE", layer, linientyp, f);
    Paar(z, " 10", a);
    Paar(z, " 20", b);
    Paar(z, " 11", c);
    Paar(z, " 21", d);
    Kommentar(z);
}

template <class Z, class N>
void Polyline(Z& z, const N& layer, const N& linientyp, int farbe)
{
    const Ganz f(farbe);
    KopfMitLinientyp(z, "POLYLINE", layer, linientyp, f);
    // Vertices follow; the polyline is closed.
    Paar(z, " 66", "1");
    Paar(z, " 70", "1");
    Kommentar(z);
}

template <class Z, class N>
void Vertex(Z& z, const N& layer, const N& linientyp, int farbe, double x, double y)
{
    const Real sx(x), sy(y);
    const Ganz f(farbe);
    KopfMitLinientyp(z, "VERTEX", layer, linientyp, f);
    Paar(z, " 10", sx);
    Paar(z, " 20", sy);
    Kommentar(z);
}

template <class Z, class N>
void Seqend(Z& z, const N& layer, const N& linientyp, int farbe)
{
    const Ganz f(farbe);
    KopfMitLinientyp(z, "SEQEND", layer, linientyp, f);
    Kommentar(z);
}

// A radius of 0 or one that is not finite is no arc: DXFFehler. The radius is written as
// its magnitude: the centre already says which side the arc bulges to.
template <class Z, class N>
void Arc(Z& z, const N& layer, const N& linientyp, int farbe, double x, double y, double radius, double start,
         double ende)
{
    if (!std::isfinite(radius) || radius == 0)
        throw DXFFehler(QStringLiteral("Fehler: [Kreisbogen mit dem Radius %1]").arg(ZahlText(radius)));
    const Real sx(x), sy(y), r(std::fabs(radius)), a1(start), a2(ende);
    const Ganz f(farbe);
    KopfMitLinientyp(z, "ARC", layer, linientyp, f);
    Paar(z, " 10", sx);
    Paar(z, " 20", sy);
    Paar(z, " 40", r);
    Paar(z, " 50", a1);
    Paar(z, " 51", a2);
    Kommentar(z);
}

template <class Z, class N>
void Text(Z& z, const N& layer, int farbe, double dicke, double x, double y, double höhe, double drehung,
          double breite, double neigung, const N& text, const N& stil, int horizontal, int vertikal)
{
    const Real sDicke(dicke), sx(x), sy(y), sHöhe(höhe), sDrehung(drehung), sBreite(breite), sNeigung(neigung);
    // The second alignment point is computed from the values as written, so that it agrees
    // with the insertion point that a reader finds in the file.
    const auto zweiter = PolarpunktArray(sNeigung.Gelesen(), 0.05, sx.Gelesen(), sy.Gelesen());
    const Real x2(zweiter[0]), y2(zweiter[1]);
    const Ganz f(farbe), h(horizontal), v(vertikal);
    Paar(z, "  0", "TEXT");
    WertPaar(z, "  8", layer);
    Paar(z, " 62", f);
    Paar(z, " 39", sDicke);
    Paar(z, " 10", sx);
    Paar(z, " 20", sy);
    Paar(z, " 40", sHöhe);
    Paar(z, " 50", sDrehung);
    Paar(z, " 41", sBreite);
    Paar(z, " 51", sNeigung);
    WertPaar(z, "  1", text);
    WertPaar(z, "  7", stil);
    Paar(z, " 72", h);
    Paar(z, " 73", v);
    Paar(z, " 11", x2);
    Paar(z, " 21", y2);
    Kommentar(z);
}

}  // namespace dxfsatz
