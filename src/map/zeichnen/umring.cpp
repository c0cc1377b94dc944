#include "map/zeichnen/umring.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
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
std::optional<QPointF> BildpunktOhneZone(std::string_view rechts, std::string_view hoch)
{
    const QString e = QString::fromUtf8(rechts.data(), qsizetype(rechts.size()));
    const QString n = QString::fromUtf8(hoch.data(), qsizetype(hoch.size()));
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

void RingtextLinien(Zeichenbild& bild, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const TextRing& r : RingeLesen(std::string_view(utf8.constData(), std::size_t(utf8.size())), BildpunktOhneZone))
        bild.Linienzug(r.ecken);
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
    RingtextLinien(bild, aussen);
    if (!innen.isEmpty())
        RingtextLinien(bild, innen);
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

int InModus(double pixel, int modus)
{
    return GanzzahlGeradeInt(modus == 3 ? pixel : pixel * PictureBox::TwipsJePixel);
}

struct Flurstückszeile
{
    std::string aussenText, innenText, nummerText, punktText;  // the cells as stored (UTF-8)
    std::vector<TextRing> aussen, innen;
    Weltbox box;
    bool beschriftet = false;     // the label below has been read
    QString beschriftung;
    std::optional<QPointF> lage;  // the label point in map coordinates
    int weite = 0, höhe = 0;      // GetTextWeite/GetTextHöhe of the label
};

std::optional<QPointF> Weltpunkt(const QString& e, const QString& n)
{
    const auto r = KoordinateAusText(e), h = KoordinateAusText(n);
    if (!r || !h)
        return std::nullopt;
    return QPointF(*r >= 1e6 ? std::fmod(*r, 1e6) : *r, *h);
}

// A row's cells "A" (outer rings), "D" (interior rings), "B" (number), "C" (label point).
struct Zeilentexte
{
    std::string_view aussen, innen, nummer, punkt;
};

// The row was read from these texts (a row with an outer text but no ring is read again).
bool Gelesen(const Flurstückszeile& z, const Zeilentexte& t)
{
    return t.aussen == z.aussenText && t.innen == z.innenText && t.nummer == z.nummerText && t.punkt == z.punktText &&
           !(z.aussen.empty() && !t.aussen.empty());
}

// A cheap look whether the row needs reading: its texts differ in length from those read,
// or it holds an outer text without a ring. It finds every row not read yet and most
// changed ones; Gelesen, which compares the texts, decides.
bool LesenNötig(const Flurstückszeile& z, const Zeilentexte& t)
{
    return t.aussen.size() != z.aussenText.size() || t.innen.size() != z.innenText.size() ||
           t.nummer.size() != z.nummerText.size() || t.punkt.size() != z.punktText.size() ||
           (z.aussen.empty() && !t.aussen.empty());
}

// Reads a row's rings from its texts; its label is read by the first build that draws it.
void ZeileLesen(Flurstückszeile& z, const Zeilentexte& t)
{
    z = Flurstückszeile{};
    z.aussenText = std::string(t.aussen);
    z.innenText = std::string(t.innen);
    z.nummerText = std::string(t.nummer);
    z.punktText = std::string(t.punkt);
    z.aussen = WeltRingeLesen(z.aussenText, z.box);
    z.innen = WeltRingeLesen(z.innenText, z.box);
}

// The label text and point of a row, its extent aside.
void BeschriftungLesen(Flurstückszeile& z)
{
    auto text = [](const std::string& u) { return QString::fromUtf8(u.data(), qsizetype(u.size())); };
    z.beschriftet = true;
    z.beschriftung = FlurstücksnummerBeschriftung(text(z.nummerText));
    const QString punkt = MehrfachLeerzeichenEntfernen(TrimZeichen(text(z.punktText)));
    z.lage = Weltpunkt(TextFeld(punkt, 1, QStringLiteral(" ")), TextFeld(punkt, 2, QStringLiteral(" ")));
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
    bild.ForeColor = std::uint32_t(GanzzahlAbgeschnitten(Val(farben.linie)));
    const std::uint32_t füllfarbe = std::uint32_t(GanzzahlAbgeschnitten(Val(farben.füllung)));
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
    auto zelle = [&](int i, int spalte) -> std::string_view {
        if (spalte <= 0)
            return {};
        const DataGridSpalte* sp = grid.Spalte(spalte);
        if (sp && sp->art == SpaltenArt::Häkchen)
            return grid.Häkchen(i, spalte) ? std::string_view("True") : std::string_view("False");
        return grid.ZelleUtf8(i, spalte);
    };
    auto texte = [&](int i) { return Zeilentexte{zelle(i, spalteA), zelle(i, spalteD), zelle(i, spalteB), zelle(i, spalteC)}; };
    // Labels need a number and a label point column; they are read for builds that draw them.
    const bool beschriftbar = spalteB > 0 && spalteC > 0;
    // The labels are measured here as GetTextWeite and GetTextHöhe do, in the window's font
    // with one measure per build and once per distinct text (the threads would wait for each
    // other at the fonts).
    QHash<QString, int> weiten;
    std::optional<QFontMetricsF> maß;
    auto vermessen = [&](Flurstückszeile& z) {
        if (!maß)
            maß.emplace(schrift);
        auto w = weiten.find(z.beschriftung);
        if (w == weiten.end())
            w = weiten.insert(z.beschriftung, InModus(maß->horizontalAdvance(z.beschriftung), 3));
        z.weite = *w;
        z.höhe = InModus(maß->height(), 3);
    };
    auto zeileLesen = [&](int i) -> Flurstückszeile& {
        Flurstückszeile& z = puffer.zeilen[std::size_t(i - 1)];
        if (const Zeilentexte t = texte(i); !Gelesen(z, t))
            ZeileLesen(z, t);
        return z;
    };
    // The rows not yet read (and, for a build with numbers, their labels), a block at a time,
    // side by side on the bands' threads, each writing its own rows only; the events run
    // between the blocks. zeileLesen then compares each row's texts where it is drawn.
    constexpr int blockZeilen = 16384;
    struct Auftrag
    {
        int zeile;
        Zeilentexte texte;
        bool ringe;
    };
    std::vector<Auftrag> aufträge;
    auto blockLesen = [&](int von, int bis) {
        const bool mitBeschriftung = MapMitFlstNummer && beschriftbar;
        aufträge.clear();
        for (int i = von; i <= bis; ++i) {
            const Zeilentexte t = texte(i);
            const Flurstückszeile& z = puffer.zeilen[std::size_t(i - 1)];
            const bool ringe = LesenNötig(z, t);
            if (ringe || (mitBeschriftung && !z.beschriftet))
                aufträge.push_back({i, t, ringe});
        }
        InTeilenArbeiten(aufträge.size(), 256, [&](std::size_t a, std::size_t b) {
            for (std::size_t k = a; k < b; ++k) {
                Flurstückszeile& z = puffer.zeilen[std::size_t(aufträge[k].zeile - 1)];
                if (aufträge[k].ringe)
                    ZeileLesen(z, aufträge[k].texte);
                if (mitBeschriftung)
                    BeschriftungLesen(z);
            }
        });
        if (mitBeschriftung)
            for (const Auftrag& a : aufträge)
                vermessen(puffer.zeilen[std::size_t(a.zeile - 1)]);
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
    auto zustandNachRingen = [&](const std::vector<TextRing>& ringe, std::uint32_t farbe) {
        for (const TextRing& r : ringe) {
            if (!füllung) {
                if (!r.ecken.empty()) {
                    const QPointF ende = bildpunkt(r.ecken.back());
                    bild.CurrentX = ende.x();
                    bild.CurrentY = ende.y();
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
        if ((i - 1) % blockZeilen == 0)
            blockLesen(i, std::min(zeilen, i + blockZeilen - 1));
        Flurstückszeile& z = zeileLesen(i);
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
                    for (const TextRing& r : *ringe)
                        einBand = einBand || r.ecken.size() == 1;
        }
        if (MapMitFlstNummer && beschriftbar && !z.beschriftet) {
            BeschriftungLesen(z);
            vermessen(z);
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

    auto ringeZeichnen = [&](Zeichenbild& ziel, const std::vector<TextRing>& ringe, std::uint32_t farbe,
                             std::vector<QPointF>& ecken, std::vector<QPoint>& polygon) {
        for (const TextRing& r : ringe) {
            ecken.clear();
            for (const QPointF& p : r.ecken)
                ecken.push_back(bildpunkt(p));
            if (!füllung) {
                ziel.Linienzug(ecken);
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

int GetTextWeite(const QString& text, int modus) { return InModus(QFontMetricsF(QApplication::font()).horizontalAdvance(text), modus); }

int GetTextHöhe(const QString&, int modus) { return InModus(QFontMetricsF(QApplication::font()).height(), modus); }
