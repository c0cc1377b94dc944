#include "map/zeichnen/umring.h"

#include <QApplication>
#include <QFontMetricsF>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/datagrid.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/text.h"
#include "common/zahl.h"
#include "geometry/bildkoord.h"
#include "map/kartenzustand.h"
#include "map/zeichnen/baender.h"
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

namespace {

// One ring of a handed-over parcel in map coordinates (eastings without zone digits): the
// ring texts are read once per hand-over, not again in every build.
struct WeltRing
{
    bool segmente = false;
    std::vector<QPointF> ecken;
    std::vector<std::pair<QPointF, QPointF>> strecken;
};

struct Weltbox
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Dazu(const QPointF& p)
    {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    bool Leer() const { return minX > maxX; }
};

struct Flurstückszeile
{
    std::string aussenText, innenText, nummerText, punktText;  // the cells as stored (UTF-8)
    std::vector<WeltRing> aussen, innen;
    Weltbox box;
    QString beschriftung;
    std::optional<QPointF> lage;  // the label point in map coordinates
    int weite = 0, höhe = 0;      // GetTextWeite/GetTextHöhe of the label
};

std::optional<QPointF> Weltpunkt(const QString& e, const QString& n)
{
    const auto r = Koordinate(e), h = Koordinate(n);
    if (!r || !h)
        return std::nullopt;
    return QPointF(*r >= 1e6 ? std::fmod(*r, 1e6) : *r, *h);
}

// Koordinate on a token view; plain decimal tokens are read without building a string
// (a county holds millions of vertices), anything else goes the general way.
std::optional<double> KoordinateAus(QStringView token)
{
    char puffer[64];
    const qsizetype n = token.size();
    bool einfach = n > 0 && n < qsizetype(sizeof puffer);
    for (qsizetype k = 0; einfach && k < n; ++k) {
        const char16_t c = token[k].unicode();
        if (c >= u'0' && c <= u'9')
            puffer[k] = char(c);
        else if (c == u'.' || c == u',')
            puffer[k] = '.';
        else if (c == u'-' && k == 0)
            puffer[k] = '-';
        else
            einfach = false;
    }
    if (!einfach)
        return Koordinate(token.toString());
    double w = 0;
    const auto [ende, fehler] = std::from_chars(puffer, puffer + n, w);
    if (fehler != std::errc() || ende != puffer + n || !std::isfinite(w))
        return Koordinate(token.toString());
    return w;
}

std::optional<QPointF> WeltpunktAus(QStringView e, QStringView n)
{
    const auto r = KoordinateAus(e), h = KoordinateAus(n);
    if (!r || !h)
        return std::nullopt;
    return QPointF(*r >= 1e6 ? std::fmod(*r, 1e6) : *r, *h);
}

// As RingeTeilen and RingInBild with Weltpunkt, on views of the text.
std::vector<WeltRing> WeltRinge(const QString& text, Weltbox& box)
{
    std::vector<WeltRing> ringe;
    if (text.trimmed().isEmpty())
        return ringe;
    const QChar trenner = text.contains(QLatin1Char('|')) ? QLatin1Char('|') : QLatin1Char(';');
    std::vector<QStringView> token;
    for (QStringView ring : QStringView(text).split(trenner)) {
        token.clear();
        for (QStringView t : ring.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            token.push_back(t);
        if (token.empty())
            continue;
        const qsizetype n = qsizetype(token.size());
        WeltRing r;
        r.segmente = n > 5 && token[2] == token[4] && token[3] == token[5];
        auto lesen = [&](qsizetype k) -> std::optional<QPointF> {
            if (k + 1 >= n)
                return std::nullopt;
            return WeltpunktAus(token[std::size_t(k)], token[std::size_t(k + 1)]);
        };
        if (!r.segmente) {
            r.ecken.reserve(std::size_t(n / 2));
            for (qsizetype k = 0; k + 1 < n; k += 2)
                if (auto p = lesen(k)) {
                    r.ecken.push_back(*p);
                    box.Dazu(*p);
                }
        } else {
            for (qsizetype k = 0; k + 1 < n; k += 4) {
                const auto a = lesen(k);
                if (a) {
                    r.ecken.push_back(*a);
                    box.Dazu(*a);
                }
                if (const auto b = lesen(k + 2); a && b) {
                    r.strecken.emplace_back(*a, *b);
                    box.Dazu(*b);
                }
            }
        }
        ringe.push_back(std::move(r));
    }
    return ringe;
}

// The rings read from the hand-over grid, row by row. A row is read again when one of its
// texts differs from the one read before, so the cache never draws stale parcels.
struct Flurstückspuffer
{
    const DataGrid* grid = nullptr;
    QFont schrift;
    std::vector<Flurstückszeile> zeilen;
};

Flurstückspuffer& Puffer()
{
    static Flurstückspuffer p;
    return p;
}

// The picture transform of the current map state, as Bildpunkt computes it.
struct Bildtransform
{
    double je = 0;
    QPointF operator()(const QPointF& w) const
    {
        return QPointF(std::trunc(PictureMapBreite / 2 - std::nearbyint((MapMitteRechtswert - w.x()) * je)),
                       std::trunc(PictureMapHöhe / 2 + std::nearbyint((MapMitteHochwert - w.y()) * je)));
    }
};

}  // namespace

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
    if (MapMeterJePunkt == 0) {
        StiftZurücksetzen(bild);
        return;
    }
    const Bildtransform bildpunkt{7200 / 2.54 / MapMeterJePunkt};

    // Shapes wholly outside the picture (with the pen's width around it) are not drawn.
    const double rand = stift + 2;
    const double bildB = bild.Leinwand().isNull() ? PictureMapBreite : bild.Leinwand().width();
    const double bildH = bild.Leinwand().isNull() ? PictureMapHöhe : bild.Leinwand().height();
    auto sichtbar = [&](const Weltbox& w, double r) {
        if (w.Leer())
            return false;
        const QPointF a = bildpunkt(QPointF(w.minX, w.maxY)), b = bildpunkt(QPointF(w.maxX, w.minY));
        return b.x() >= -r && a.x() <= bildB + r && b.y() >= -r && a.y() <= bildH + r;
    };

    Flurstückspuffer& puffer = Puffer();
    const QFont schrift = QApplication::font();
    if (puffer.grid != &grid || puffer.schrift != schrift) {
        puffer.grid = &grid;
        puffer.schrift = schrift;
        puffer.zeilen.clear();
    }
    const int zeilen = grid.ZeilenAnzahl();
    puffer.zeilen.resize(std::size_t(std::max(0, zeilen)));
    const int spalteA = grid.SpaltenNummer(QStringLiteral("A"));
    const int spalteB = grid.SpaltenNummer(QStringLiteral("B"));
    const int spalteC = grid.SpaltenNummer(QStringLiteral("C"));
    const int spalteD = grid.SpaltenNummer(QStringLiteral("D"));
    // A row's cells are compared as the grid stores them, without a conversion per build.
    std::string häkchen[4];
    auto zelle = [&](int i, int spalte, std::string& hilfe) -> std::string_view {
        if (spalte <= 0)
            return {};
        const DataGridSpalte* sp = grid.Spalte(spalte);
        if (sp && sp->art == SpaltenArt::Häkchen) {
            hilfe = grid.Zelle(i, spalte).toStdString();
            return hilfe;
        }
        return grid.ZelleUtf8(i, spalte);
    };
    auto zeileLesen = [&](int i) -> const Flurstückszeile& {
        Flurstückszeile& z = puffer.zeilen[std::size_t(i - 1)];
        const std::string_view a8 = zelle(i, spalteA, häkchen[0]), d8 = zelle(i, spalteD, häkchen[1]);
        const std::string_view b8 = zelle(i, spalteB, häkchen[2]), c8 = zelle(i, spalteC, häkchen[3]);
        if (a8 == z.aussenText && d8 == z.innenText && b8 == z.nummerText && c8 == z.punktText && !(z.aussen.empty() && !a8.empty()))
            return z;
        z = Flurstückszeile{std::string(a8), std::string(d8), std::string(b8), std::string(c8), {}, {}, {}, {}, {}, 0, 0};
        auto text = [](std::string_view t) { return QString::fromUtf8(t.data(), qsizetype(t.size())); };
        const QString a = text(a8), d = text(d8), b = text(b8), c = text(c8);
        z.aussen = WeltRinge(a, z.box);
        z.innen = WeltRinge(d, z.box);
        if (spalteB > 0 && spalteC > 0) {
            z.beschriftung = FlurstücksnummerBeschriftung(b);
            const QString punkt = MehrfachLeerzeichenEntfernen(TrimZeichen(c));
            z.lage = Weltpunkt(TextFeld(punkt, 1, QStringLiteral(" ")), TextFeld(punkt, 2, QStringLiteral(" ")));
            z.weite = GetTextWeite(z.beschriftung, 3);
            z.höhe = GetTextHöhe(z.beschriftung, 3);
        }
        return z;
    };

    // The state every band starts from, and the extent of a label in the label font.
    const Zeichenbild anfang = bild.Zeichenstand();
    double textHöhe = 0;
    {
        Zeichenbild t = anfang.Zeichenstand();
        t.FontName = QStringLiteral("MS Serif");
        if (klasse.schrift > 0)
            t.FontSize = klasse.schrift;
        t.FontBold = true;
        textHöhe = t.TextHeight(QString());
    }

    // First the rows are read and what they draw is noted, with the wait frame and the yields
    // to the event loop; then the picture is drawn in one go, in bands side by side. The
    // picture's graphic state is left as the drawing in row order leaves it.
    struct Schritt
    {
        std::size_t zeile = 0;
        bool ringe = false, text = false;
        double ringOben = 0, ringUnten = 0;  // picture rows the rings may reach, pen included
        double textX = 0, textY = 0;          // the label's text position
    };
    std::vector<Schritt> schritte;
    // Single lines and points in a wide pen are cut at a painter's clip before they are
    // filled, which moves their edges by a pixel here and there: a drawing with them runs in
    // one band, with the pixels of one painter.
    bool einBand = false;
    // Square ends and mitred corners reach up to twice the pen width past a vertex.
    const double stiftRand = 2.0 * stift + 2;
    auto zustandNachRingen = [&](const std::vector<WeltRing>& ringe, std::uint32_t farbe) {
        for (const WeltRing& r : ringe) {
            if (!füllung) {
                std::optional<QPointF> ende;
                if (!r.segmente && !r.ecken.empty())
                    ende = bildpunkt(r.ecken.back());
                else if (r.segmente && !r.strecken.empty())
                    ende = bildpunkt(r.strecken.back().second);
                if (ende) {
                    bild.CurrentX = ende->x();
                    bild.CurrentY = ende->y();
                }
            } else if (!r.ecken.empty()) {
                bild.FillColor = farbe;
                bild.FillStyle = MapMitSchraffur ? Zeichenbild::FüllungDiagonalKreuz : Zeichenbild::FüllungTransparent;
            }
        }
    };

    // Labels reach to the right of and above their point; one whole label's room around the
    // picture keeps those that overlap its edge.
    constexpr double randText = 400;
    for (int i = 1; i <= zeilen; ++i) {
        if (i % 500 == 0) {
            const auto p = GanzzahlGerade(i * 100.0 / zeilen);
            if (o.BitteWarten)
                o.BitteWarten(QString::number(p) + QStringLiteral("%  Visualisierung..."));
            DoEvents();
            // A drawing of other rows started from the events has taken the kept rings over
            // and drawn the newer state.
            if (puffer.grid != &grid || puffer.zeilen.size() != std::size_t(zeilen)) {
                StiftZurücksetzen(bild);
                return;
            }
        }
        const Flurstückszeile& z = zeileLesen(i);
        bild.DrawWidth = stift;
        Schritt s;
        s.zeile = std::size_t(i - 1);
        if (sichtbar(z.box, rand)) {
            s.ringe = true;
            s.ringOben = bildpunkt(QPointF(z.box.minX, z.box.maxY)).y() - stiftRand;
            s.ringUnten = bildpunkt(QPointF(z.box.maxX, z.box.minY)).y() + stiftRand;
            zustandNachRingen(z.aussen, füllfarbe);
            zustandNachRingen(z.innen, Weiß);
            if (!füllung && stift > 1)
                for (const auto* ringe : {&z.aussen, &z.innen})
                    for (const WeltRing& r : *ringe)
                        einBand = einBand || r.segmente || r.ecken.size() == 1;
        }
        if (MapMitFlstNummer && z.lage) {
            Weltbox w;
            w.Dazu(*z.lage);
            if (sichtbar(w, randText)) {
                const QPointF lage = bildpunkt(*z.lage);
                s.text = true;
                s.textX = lage.x() - z.weite / 5.0;
                s.textY = lage.y() - z.höhe;
                if (klasse.schrift > 0)
                    bild.FontSize = klasse.schrift;
                bild.FontBold = true;
                bild.CurrentX = 0;
                bild.CurrentY = s.textY + textHöhe;
                bild.FontName = QStringLiteral("MS Sans Serif");
                bild.FontTransparent = true;
            }
        }
        if (s.ringe || s.text)
            schritte.push_back(s);
    }

    auto ringeZeichnen = [&](Zeichenbild& ziel, const std::vector<WeltRing>& ringe, std::uint32_t farbe,
                             std::vector<QPointF>& ecken, std::vector<QPoint>& polygon) {
        for (const WeltRing& r : ringe) {
            ecken.clear();
            for (const QPointF& p : r.ecken)
                ecken.push_back(bildpunkt(p));
            if (!füllung) {
                if (!r.segmente) {
                    ziel.Linienzug(ecken);
                    continue;
                }
                for (const auto& [a, b] : r.strecken) {
                    const QPointF pa = bildpunkt(a), pb = bildpunkt(b);
                    ziel.Line(pa.x(), pa.y(), pb.x(), pb.y());
                }
                continue;
            }
            if (ecken.empty())
                continue;
            ziel.FillColor = farbe;
            ziel.FillStyle = MapMitSchraffur ? Zeichenbild::FüllungDiagonalKreuz : Zeichenbild::FüllungTransparent;
            polygon.clear();
            for (const QPointF& p : ecken)
                polygon.emplace_back(int(p.x()), int(p.y()));
            polygon.push_back(polygon.front());
            ziel.Polygon(polygon);
        }
    };
    // Each band draws, in row order, what reaches into its rows, on a state of its own.
    auto bandMalen = [&](QPainter& maler, const QRect& band) {
        Zeichenbild ziel = anfang.Zeichenstand();
        Zeichenbild::Malsitzung sitzung(ziel, maler);
        std::vector<QPointF> ecken;
        std::vector<QPoint> polygon;
        const double oben = band.top(), unten = band.top() + band.height();
        for (const Schritt& s : schritte) {
            const Flurstückszeile& z = puffer.zeilen[s.zeile];
            if (s.ringe && s.ringUnten >= oben && s.ringOben < unten) {
                ziel.DrawWidth = stift;
                ringeZeichnen(ziel, z.aussen, füllfarbe, ecken, polygon);
                ringeZeichnen(ziel, z.innen, Weiß, ecken, polygon);
            }
            if (s.text && s.textY + 2 * textHöhe >= oben && s.textY - textHöhe < unten) {
                ziel.FontName = QStringLiteral("MS Serif");
                ziel.CurrentX = s.textX;
                ziel.CurrentY = s.textY;
                ziel.FontTransparent = false;
                if (klasse.schrift > 0)
                    ziel.FontSize = klasse.schrift;
                ziel.FontBold = true;
                ziel.Beschriften(z.beschriftung);
                ziel.FontName = QStringLiteral("MS Sans Serif");
                ziel.FontTransparent = true;
            }
        }
    };
    const int bänder = einBand ? 1 : o.Bänder > 0 ? o.Bänder : Bandanzahl(bild.Leinwand().height());
    InBändernMalen(bild.Leinwand(), bänder, bandMalen);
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
