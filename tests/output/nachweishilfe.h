#pragma once
// The statement's fixture grid and the reading of finished statements through poppler:
// every word with its page and its line of the 13-point layout.
#include "imaging/peer.h"
#include "common/datagrid.h"
#include "support/testhilfe.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <map>
#include <vector>

inline const QStringList& NachweisSpalten()
{
    static const QStringList s = {
        U("Eigentümerposition"), U("Flurstück"), U("Gemarkungsschlüssel"), U("Flur"), U("Gemarkung"),
        U("Gemeindeschlüssel"), U("Gemeinde"), U("Landkreis"), U("Katasteramt"), U("Finanzamtsschlüssel"),
        U("Finanzamt"), U("Aktualitätsnummer"), U("Entstehung"), U("Fortführung"), U("LiegenschKarte"),
        U("Rechtswert"), U("Hochwert"), U("Straßenschlüssel"), U("Lagebezeichnung"), U("Fläche"), U("NA-Fläche"),
        U("NA_Klassifizierung"), U("NA-Schlüssel"), U("Nutzung_tatsächlich"),
        U("Schlüssel_Bezeichnung_Hinweis_Flurstück"), U("Bezeichnung_Hinweis_Flurstück"), U("sonstigesBOV"),
        U("Flurstück-Vorgänger"), U("Amtsgerichtsschlüssel"), U("Amtsgericht"), U("Grundbuchbezirkschlüssel"),
        U("Grundbuchbezirk"), U("Grundbuchblatt"), U("BVNR"), U("Buchungsart"), U("Namensnummer"),
        U("Anteilsverhältnis"), U("Name"), U("Namenszusatz"), U("Straße"), U("Ort"), U("Eigentümerzusatz")};
    return s;
}

// One parcel of the fixture: its cells, and per owner the sheet of his booking. Owners are
// named prefix and two-digit number in one word ("Fünf04"), so that poppler finds each.
struct FixFlurstück
{
    std::map<QString, QString> zellen;
    std::vector<QString> blätter;     // one entry per owner
    QString namensPräfix;             // the owners' name prefix
};

inline FixFlurstück Flurstück(const QString& gmkg, const QString& flur, const QString& flst, int eigentümer,
                              const QString& präfix)
{
    FixFlurstück f;
    f.namensPräfix = präfix;
    f.zellen = {{U("Flurstück"), flst},
                {U("Gemarkungsschlüssel"), gmkg},
                {U("Flur"), flur},
                {U("Gemarkung"), U("Gemarkung ") + gmkg},
                {U("Gemeindeschlüssel"), U("03241001")},
                {U("Gemeinde"), U("Musterstadt")},
                {U("Landkreis"), U("Region Beispiel")},
                {U("Katasteramt"), U("Katasteramt Beispielhausen")},
                {U("Finanzamtsschlüssel"), U("2301")},
                {U("Finanzamt"), U("Finanzamt Mitte")},
                {U("Aktualitätsnummer"), U("A17")},
                {U("Entstehung"), U("1998/004")},
                {U("Fortführung"), U("2019/112")},
                {U("LiegenschKarte"), U("Blatt 4")},
                {U("Rechtswert"), U("32551234.50")},
                {U("Hochwert"), U("5801234.25")},
                {U("Straßenschlüssel"), U("01234")},
                {U("Lagebezeichnung"), U("Lindenweg 7")},
                {U("Fläche"), U("640")},
                {U("NA-Fläche"), U("640")},
                {U("NA_Klassifizierung"), U("Wohnbaufläche")},
                {U("Nutzung_tatsächlich"), U("Wohnen")},
                {U("Amtsgerichtsschlüssel"), U("AG12")},
                {U("Amtsgericht"), U("Amtsgericht Musterstadt")},
                {U("Grundbuchbezirkschlüssel"), U("0815")},
                {U("Grundbuchbezirk"), U("Musterstadt-Nord")}};
    for (int i = 0; i < eigentümer; ++i)
        f.blätter.push_back(U("101"));
    return f;
}

inline void Hinzufügen(DataGrid& grid, const FixFlurstück& f)
{
    for (const QString& s : NachweisSpalten())
        grid.SpalteHinzufügen(s, s, 1000);
    for (std::size_t i = 0; i < f.blätter.size(); ++i) {
        const int z = grid.ZeileHinzufügen();
        for (const auto& [k, v] : f.zellen)
            grid.SetzeZelle(z, k, v);
        const QString nr = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        grid.SetzeZelle(z, U("Eigentümerposition"), QString::number(i + 1));
        grid.SetzeZelle(z, U("Grundbuchblatt"), f.blätter[i]);
        grid.SetzeZelle(z, U("BVNR"), U("3"));
        grid.SetzeZelle(z, U("Buchungsart"), U("1100"));
        grid.SetzeZelle(z, U("Namensnummer"), QStringLiteral("00%1").arg(nr) + U("0000"));
        grid.SetzeZelle(z, U("Name"), f.namensPräfix + nr);
        grid.SetzeZelle(z, U("Namenszusatz"), U("geb. Beispiel"));
        grid.SetzeZelle(z, U("Straße"), U("Hauptstraße ") + nr);
        grid.SetzeZelle(z, U("Ort"), U("12345 Musterort"));
    }
}

// The fixture: rows 1 (one owner), 2-6 (five owners in two bookings, uneven land-use
// lists, predecessors, note, land consolidation), 7-26 (twenty owners in two bookings),
// 27-28 and 29 (parcel 7 of Flur 1 in the adjacent Gemarkungen 4712 and 4713).
inline void Fixture(DataGrid& grid)
{
    FixFlurstück a = Flurstück(U("4711"), U("3"), U("12/5"), 1, U("Einzel"));
    a.zellen[U("Lagebezeichnung")] = QString(55, u'i') + U("ABCDE");   // with the key: 66 characters
    a.zellen[U("Eigentümerzusatz")] = U("Erbengemeinschaft;nach;Testament");
    Hinzufügen(grid, a);

    FixFlurstück b = Flurstück(U("4711"), U("3"), U("20"), 5, U("Fünf"));
    b.zellen[U("NA-Fläche")] = U("120;80.6;3000");
    b.zellen[U("NA_Klassifizierung")] = U("Acker;Grünland");
    b.zellen[U("Nutzung_tatsächlich")] = U("Landwirtschaft");
    b.zellen[U("Flurstück-Vorgänger")] = U("12; 13");
    b.zellen[U("Schlüssel_Bezeichnung_Hinweis_Flurstück")] = U("H1");
    b.zellen[U("Bezeichnung_Hinweis_Flurstück")] = U("Baulast");
    b.zellen[U("sonstigesBOV")] = U("Flurbereinigung Nordfeld");
    b.blätter = {U("201"), U("201"), U("201"), U("202"), U("202")};
    Hinzufügen(grid, b);

    FixFlurstück c = Flurstück(U("4711"), U("3"), U("30"), 20, U("Zwanzig"));
    c.blätter[0] = c.blätter[1] = U("301");
    for (std::size_t i = 2; i < 20; ++i)
        c.blätter[i] = U("302");
    c.zellen[U("Eigentümerzusatz")] = U("Gemeinschaft");
    Hinzufügen(grid, c);

    Hinzufügen(grid, Flurstück(U("4712"), U("1"), U("7"), 2, U("West")));
    Hinzufügen(grid, Flurstück(U("4713"), U("1"), U("7"), 1, U("Ost")));
}

// ---- the finished statement through poppler -----------------------------------------------

struct PdfWort
{
    int seite = 0;
    double x = 0, yMin = 0, yMax = 0;
    QString text;
};

inline std::vector<PdfWort> PdfWörter(const QString& pfad)
{
    std::vector<PdfWort> w;
    const QString html = QString::fromUtf8(Peer(U("pdftotext"), {U("-bbox"), pfad, U("-")}).aus);
    static const QRegularExpression teil(
        U("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    int seite = 0;
    for (auto it = teil.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == U("<page ")) {
            ++seite;
            continue;
        }
        QString t = m.captured(4);
        t.replace(U("&lt;"), U("<")).replace(U("&gt;"), U(">")).replace(U("&quot;"), U("\"")).replace(U("&amp;"), U("&"));
        w.push_back({seite, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), t});
    }
    return w;
}

// Baseline of line k of the statement's layout (20 mm frame, 13-point steps, d = 4).
inline double Grundlinie(int k) { return 11 * 720.0 / 254 + 13.0 * k + 4; }

// The words of a statement placed on the lines of its layout. The text's vertical box
// is the substitute font's; its distance to the baseline is taken from the label
// "Gemarkung" on line 8, which every page shows in the same size as the rest.
class Nachweis
{
public:
    explicit Nachweis(const QString& pfad) : wörter(PdfWörter(pfad))
    {
        for (const PdfWort& w : wörter)
            if (w.text == U("Gemarkung") && w.x < 70) {
                abstand = Grundlinie(8) - w.yMax;
                break;
            }
    }
    // Line of a word (its box measured from the calibration), -1000 when it is missing.
    int Zeile(const PdfWort& w) const
    {
        return int(std::lround((w.yMax + abstand - Grundlinie(0)) / 13.0));
    }
    double Lage(const PdfWort& w) const { return (w.yMax + abstand - Grundlinie(0)) / 13.0; }
    // Pages and lines of every word equal to `text`.
    std::vector<std::pair<int, int>> Orte(const QString& text) const
    {
        std::vector<std::pair<int, int>> o;
        for (const PdfWort& w : wörter)
            if (w.text == text)
                o.emplace_back(w.seite, Zeile(w));
        return o;
    }
    // The line of the first word `text` on page `seite` whose left edge lies near x (points;
    // a negative x takes any); -1000 when there is none.
    int ZeileVon(const QString& text, int seite, double x = -1) const
    {
        for (const PdfWort& w : wörter)
            if (w.seite == seite && w.text == text && (x < 0 || std::fabs(w.x - x) < 1.5))
                return Zeile(w);
        return -1000;
    }
    bool Enthält(const QString& text, int seite = 0) const
    {
        for (const PdfWort& w : wörter)
            if (w.text == text && (seite == 0 || w.seite == seite))
                return true;
        return false;
    }
    int Seiten() const { return wörter.empty() ? 0 : wörter.back().seite; }
    std::vector<PdfWort> wörter;
    double abstand = 0;
};

inline void QpdfSauber(const QString& pfad)
{
    const PeerErgebnis e = Peer(U("qpdf"), {U("--check"), pfad});
    EXPECT_EQ(e.code, 0) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_FALSE(e.fehler.contains("WARNING")) << e.fehler.toStdString();
}

inline int PdfinfoSeiten(const QString& pfad)
{
    const QString aus = QString::fromUtf8(Peer(U("pdfinfo"), {pfad}).aus);
    static const QRegularExpression seiten(U("Pages:\\s+(\\d+)"));
    const auto m = seiten.match(aus);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
