#include "map/zeichnen/umring.h"

#include <QApplication>
#include <QFontMetricsF>
#include <cmath>
#include <stdexcept>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/ringtext.h"

namespace {

constexpr std::uint32_t Blau = 16711680;
constexpr std::uint32_t Weiß = 16777215;

void StiftZurücksetzen(Zeichenbild& bild)
{
    bild.ForeColor = Blau;
    bild.DrawWidth = 1;
    bild.DrawStyle = 0;
    bild.AutoRedraw = true;
}

// The picture position of a vertex; the easting loses its zone digits first.
std::optional<QPointF> BildpunktOhneZone(const QString& e, const QString& n)
{
    if (!KoordinateLesbar(e) || !KoordinateLesbar(n))
        return std::nullopt;
    const QString r = RechtswertOhneZone(e);
    if (r.isEmpty())
        return std::nullopt;
    try {
        return QPointF(KoordinateZuBildX(r), KoordinateZuBildY(KommaZuPunkt(n)));
    } catch (const std::domain_error&) {
        return std::nullopt;
    }
}

// A coordinate token as a number: strict, "," read as "."; nothing for anything else.
std::optional<double> Koordinate(const QString& token)
{
    bool ok = false;
    const double w = token.contains(QLatin1Char(',')) ? QString(token).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok)
                                                       : token.toDouble(&ok);
    if (!ok || !std::isfinite(w))
        return std::nullopt;
    return w;
}

// The picture position of a vertex of the handed-over parcels, as KoordinateZuBildX and
// KoordinateZuBildY place it (zone or strip digits in front of the last six integer digits
// of the easting dropped), computed on numbers: many vertices pass here in every build.
std::optional<QPointF> Bildpunkt(const QString& e, const QString& n)
{
    const auto r = Koordinate(e), h = Koordinate(n);
    if (!r || !h || MapMeterJePunkt == 0)
        return std::nullopt;
    const double ost = *r >= 1e6 ? std::fmod(*r, 1e6) : *r;
    const double je = 7200 / 2.54 / MapMeterJePunkt;
    return QPointF(std::trunc(PictureMapBreite / 2 - std::nearbyint((MapMitteRechtswert - ost) * je)),
                   std::trunc(PictureMapHöhe / 2 + std::nearbyint((MapMitteHochwert - *h) * je)));
}

void RingLinien(Zeichenbild& bild, const BildRing& r)
{
    if (!r.segmente) {
        bild.Linienzug(r.ecken);
        return;
    }
    for (const auto& [a, b] : r.strecken)
        bild.Line(a.x(), a.y(), b.x(), b.y());
}

void RingtextLinien(Zeichenbild& bild, const QString& text, const PunktUmrechnung& punkt)
{
    for (const QStringList& token : RingeTeilen(text))
        RingLinien(bild, RingInBild(token, punkt));
}

// One ring as a closed polygon of whole picture positions.
void RingPolygon(Zeichenbild& bild, const BildRing& r)
{
    if (r.ecken.empty())
        return;
    std::vector<QPoint> puffer;
    puffer.reserve(r.ecken.size() + 1);
    for (const QPointF& p : r.ecken)
        puffer.emplace_back(int(p.x()), int(p.y()));
    puffer.push_back(puffer.front());
    bild.Polygon(puffer);
}

}  // namespace

void UmringFlstAusString(const QString& aussen, Zeichenbild& bild, const QString& innen)
{
    bild.AutoRedraw = true;
    bild.Cls();
    bild.FillStyle = Zeichenbild::FüllungTransparent;
    bild.DrawStyle = 0;
    bild.DrawWidth = 3;
    bild.ForeColor = Blau;
    RingtextLinien(bild, aussen, BildpunktOhneZone);
    if (!innen.isEmpty())
        RingtextLinien(bild, innen, BildpunktOhneZone);
    StiftZurücksetzen(bild);
}

Maßstabsklasse MaßstabsklasseAus(const QString& anzeige)
{
    const double s = Val(TextFeld(anzeige, 2, QStringLiteral(":")));
    if (s >= 10000) return {1, 6};
    if (s >= 5000) return {2, 6};
    if (s >= 3000) return {3, 9};
    if (s >= 2000) return {4, 11};
    if (s >= 1500) return {5, 11};
    if (s >= 750) return {6, 11};
    if (s >= 500) return {7, 11};
    if (s > 0) return {8, 12};
    return {3, 0};
}

Flurstücksfarben FlurstücksfarbenWählen(const FlurstückZeichenOptionen& o, const QString& epsg)
{
    const QString alk = QStringLiteral("ALK");
    if (o.WMSEbene1.contains(alk) || o.WMSEbene2.contains(alk) || o.WMSEbene3.contains(alk) ||
        o.WMSEbene1.contains(QStringLiteral("Kataster")) || epsg == QLatin1String("31467"))
        return {QStringLiteral("65280"), QStringLiteral("65280"), true};
    const QString e1 = o.WMSEbene1.toLower();
    if (e1.contains(QStringLiteral("dop")))
        return {QStringLiteral("255"), QStringLiteral("255"), false};
    if (e1.contains(QStringLiteral("-top")))
        return {QStringLiteral("0"), QStringLiteral("0"), false};
    return {QStringLiteral("0"), QStringLiteral("65280"), false};
}

QString FlurstücksnummerBeschriftung(const QString& nummer)
{
    const double zähler = Val(TextFeld(nummer, 1, QStringLiteral("/")));
    const double nenner = Val(TextFeld(nummer, 2, QStringLiteral("/")));
    if (nenner > 0)
        return ZahlText(zähler) + QLatin1Char('/') + ZahlText(nenner);
    return ZahlText(zähler);
}

void UmringFlstAusGrid(const DataGrid& grid, Zeichenbild& bild, bool füllung, const FlurstückZeichenOptionen& o)
{
    bild.AutoRedraw = true;
    bild.FillStyle = Zeichenbild::FüllungTransparent;
    bild.DrawStyle = 0;
    bild.DrawWidth = 3;

    const Maßstabsklasse klasse = MaßstabsklasseAus(o.MapAnzMaßstab);
    bild.DrawWidth = klasse.stift;
    const Flurstücksfarben farben = FlurstücksfarbenWählen(o, EPSG);
    if (farben.breiter && füllung)
        bild.DrawWidth += 3;
    MapFlstFarbeLinie = farben.linie;
    MapFlstFarbeFüllung = farben.füllung;
    bild.ForeColor = std::uint32_t(Val(farben.linie));
    const std::uint32_t füllfarbe = std::uint32_t(Val(farben.füllung));
    const int stift = bild.DrawWidth;

    auto zeichnen = [&](const QString& text, std::uint32_t farbe) {
        for (const QStringList& token : RingeTeilen(text)) {
            const BildRing r = RingInBild(token, Bildpunkt);
            if (!füllung) {
                RingLinien(bild, r);
                continue;
            }
            bild.FillColor = farbe;
            bild.FillStyle = MapMitSchraffur ? Zeichenbild::FüllungDiagonalKreuz : Zeichenbild::FüllungTransparent;
            RingPolygon(bild, r);
        }
    };

    const int zeilen = grid.ZeilenAnzahl();
    const int spalteA = grid.SpaltenNummer(QStringLiteral("A"));
    const int spalteB = grid.SpaltenNummer(QStringLiteral("B"));
    const int spalteC = grid.SpaltenNummer(QStringLiteral("C"));
    const int spalteD = grid.SpaltenNummer(QStringLiteral("D"));
    for (int i = 1; i <= zeilen; ++i) {
        if (i % 500 == 0) {
            const auto p = GanzzahlGerade(i * 100.0 / zeilen);
            if (o.BitteWarten)
                o.BitteWarten(QString::number(p) + QStringLiteral("%  Visualisierung..."));
            DoEvents();
        }
        bild.DrawWidth = stift;
        if (spalteA > 0)
            zeichnen(grid.Zelle(i, spalteA), füllfarbe);
        const QString innen = spalteD > 0 ? grid.Zelle(i, spalteD) : QString();
        if (!innen.isEmpty())
            zeichnen(innen, Weiß);
        if (MapMitFlstNummer && spalteB > 0 && spalteC > 0) {
            const QString t = FlurstücksnummerBeschriftung(grid.Zelle(i, spalteB));
            const QString punkt = MehrfachLeerzeichenEntfernen(TrimZeichen(grid.Zelle(i, spalteC)));
            const auto lage = Bildpunkt(TextFeld(punkt, 1, QStringLiteral(" ")), TextFeld(punkt, 2, QStringLiteral(" ")));
            if (lage) {
                bild.FontName = QStringLiteral("MS Serif");
                bild.CurrentX = lage->x() - GetTextWeite(t, 3) / 5.0;
                bild.CurrentY = lage->y() - GetTextHöhe(t, 3);
                bild.FontTransparent = false;
                if (klasse.schrift > 0)
                    bild.FontSize = klasse.schrift;
                bild.FontBold = true;
                bild.Print(t);
                bild.FontName = QStringLiteral("MS Sans Serif");
                bild.FontTransparent = true;
            }
        }
    }
    StiftZurücksetzen(bild);
}

namespace {

QSizeF Textmaß(const QString& text)
{
    const QFontMetricsF m(QApplication::font());
    return {m.horizontalAdvance(text), m.height()};
}

int InModus(double pixel, int modus)
{
    return int(GanzzahlGerade(modus == 3 ? pixel : pixel * PictureBox::TwipsJePixel));
}

}  // namespace

int GetTextWeite(const QString& text, int modus) { return InModus(Textmaß(text).width(), modus); }

int GetTextHöhe(const QString& text, int modus) { return InModus(Textmaß(text).height(), modus); }
