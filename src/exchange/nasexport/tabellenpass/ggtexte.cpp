/*
 * Turns a label record into the comment, TE and TX lines of the export in two stages.
 * GGTextVorbereiten reads the fields, follows the links from parcel to pointer line and leaves
 * finished texts and coordinates in a GGTextDaten; a failure is stored there instead of thrown.
 * GGTextSchreiben takes these in record order, because the running text number and the alignment
 * code carry over from one label to the next, and it throws a stored failure when that record's
 * turn comes. GGTextSchritt joins both stages for the records of one record set and reports the
 * written texts as GGTextZeile rows.
 */
#include "ggtexte.h"

#include "ggobjekte.h"
#include "exchange/nasexport/ggzerlegen.h"

#include "common/zitat.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zahlbytes.h"
#include "database/dao.h"
#include "exchange/grafbat_zeilen.h"

#include <QHash>
#include <cmath>

double GGDrehwinkelGon(const Wert& drehwinkel, const QString& einheit)
{
    // A null rotation counts as 0 and comes out as 100. A unit that is neither degrees nor gon
    // leaves the value as radians.
    double wert = drehwinkel.IstNull() ? 0.0 : drehwinkel.Zahl();
    const QString e = einheit.trimmed().toLower();
    if (e.endsWith(QLatin1String(":grad")) || e == QLatin1String("grad") || e == QLatin1String("deg"))
        wert = wert * 2 * M_PI / 360;
    else if (e.endsWith(QLatin1String(":gon")) || e == QLatin1String("gon"))
        wert = wert * 2 * M_PI / 400;
    const double a = wert * 400 / (2 * 3.14159265);
    const double w = a + 100;
    // 90 degrees give a of about 100 and a result of about 0; -90 degrees give w of about 0, which
    // is returned itself where 100 - a would be 200. The test rounds to two places because the
    // shortened pi above leaves a tiny remainder, so w does not hit 0 exactly.
    return RundenGerade(w, 2) != 0 ? 100 - a : w;
}

int GGAusrichtung::Horizontal(std::string_view t)
{
    return t == "linksbündig" ? 0 : t == "zentrisch" ? 1 : t == "rechtsbündig" ? 2 : -1;
}

int GGAusrichtung::Vertikal(std::string_view t)
{
    return t == "Basis" ? 0 : t == "Mitte" ? 1 : t == "oben" ? 2 : -1;
}

int GGAusrichtung::Setzen(int h, int v)
{
    // Both halves must be known, otherwise neither takes effect: zentrisch with Mitte gives 3 * 1
    // + 1 = 4, and a following zentrisch with an unknown vertical value still answers 4.
    if (h >= 0 && v >= 0)
        code_ = 3 * v + h;
    return Code();
}

int GGAusrichtung::Setzen(const QString& horizontal, const QString& vertikal)
{
    return Setzen(Horizontal(horizontal.toStdString()), Vertikal(vertikal.toStdString()));
}

QString GGTextsatz(qint64 nummer, const QString& code, int zone, const QString& y1, const QString& x1,
                   const QString& y2, const QString& x2, double gon, int ausrichtung)
{
    // The zone stands directly before the easting without a separator: zone 32 and 456789.12
    // become 32456789.12.
    const QString z = QString::number(zone);
    QStringList f{QString(), code, z + y1, x1, z + y2, x2, ZahlText(gon), QStringLiteral("0"), QStringLiteral("0"),
                  QString::number(ausrichtung), QStringLiteral("0"), QString(), QStringLiteral("0")};
    for (int i = 0; i < 6; ++i)
        f << QString();
    return GrafbatSatz(QStringLiteral("TE"), nummer, f);
}

void GGTextsatzAnhängen(GGZeilen& aus, qint64 nummer, std::string_view code, int zone, std::string_view y1,
                        std::string_view x1, std::string_view y2, std::string_view x2, std::string_view gon, int ausrichtung)
{
    // Field for field the same record as GGTextsatz builds, down to the six empty fields at the
    // end, so a change to one layout has to be made in both.
    std::string& z = aus.bytes;
    z += "TE";
    GGZahlAnhängen(z, nummer);
    z += ": ,";
    z += code;
    z += ',';
    GGZahlAnhängen(z, zone);
    z += y1;
    z += ',';
    z += x1;
    z += ',';
    GGZahlAnhängen(z, zone);
    z += y2;
    z += ',';
    z += x2;
    z += ',';
    z += gon;
    z += ",0,0,";
    GGZahlAnhängen(z, ausrichtung);
    z += ",0,,0,,,,,,";
    aus.Ende();
}

void GGTextzeileAnhängen(GGZeilen& aus, std::string_view text)
{
    aus.bytes += "  TX1: ";
    GGWertAnhängen(aus.bytes, text);
    aus.Ende();
}

QString GGTextartCode(const QString& art)
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("BEZ"), QStringLiteral("0001.0232")},
        {QStringLiteral("BWF_ZUS"), QStringLiteral("0000.0011")},
        {QStringLiteral("FKT"), QStringLiteral("0000.0001")},
        {QStringLiteral("Fliessgewaesser"), QStringLiteral("0082.8112")},
        {QStringLiteral("Friedhof"), QStringLiteral("0082.0940")},
        {QStringLiteral("Gewanne"), QStringLiteral("0081.0646")},
        {QStringLiteral("GFK"), QStringLiteral("0417.0003")},
        {QStringLiteral("HNR"), QStringLiteral("0011.1031")},
        {QStringLiteral("NAM"), QStringLiteral("0011.2367")},
        {QStringLiteral("AOG_AUG"), QStringLiteral("0011.1033")},
        {QStringLiteral("PKN"), QStringLiteral("0414.0001")},
        {QStringLiteral("PNR"), QStringLiteral("0084.1032")},
        {QStringLiteral("Strasse"), QStringLiteral("0081.5101")},
        {QStringLiteral("Weg"), QStringLiteral("0081.5101")},
        {QStringLiteral("TNA"), QStringLiteral("0082.0941")},
        {QStringLiteral("VEG"), QStringLiteral("0000.0031")},
        {QStringLiteral("ZAE_NEN"), QStringLiteral("0000.0041")},
        {QStringLiteral("FreierText"), QStringLiteral("0082.0940")},
        {QStringLiteral("StehendesGewaesser"), QStringLiteral("0082.0940")},
    };
    return codes.value(art, QStringLiteral("0000.0046"));
}

namespace {

// The blank-separated values of a text (MehrfachLeerzeichenEntfernen, trimmed, split at blanks).
void Werte(std::string_view text, std::vector<std::string>& werte)
{
    // The views are only working values and the buffer is reused by the next call on this thread,
    // so the parts are copied out as strings. When GGBlankTeile answers false, the Qt path below
    // splits instead.
    thread_local std::vector<std::string_view> teile;
    werte.clear();
    if (GGBlankTeile(text, teile)) {
        for (std::string_view t : teile)
            werte.emplace_back(t);
        return;
    }
    for (const QString& t : MehrfachLeerzeichenEntfernen(GGText(text)).trimmed().split(QLatin1Char(' ')))
        werte.push_back(t.toStdString());
}

}  // namespace

void GGTextDaten::Leeren()
{
    leer = true;
    horizontal = vertikal = -1;
    schreiben = nummer = mitFlst = false;
    gon = 100;
    code.clear();
    zeile.clear();
    id.clear();
    idBezug.clear();
    flst.clear();
    elemente.clear();
    fehler.Leeren();
}

void GGTextVorbereiten(const GGFelder& f, GGVerweise& verweise, GGTextDaten& d)
{
    using F = GGFeldname;
    d.Leeren();
    auto feld = [&](F name) { return f.Text(name, GGFehlend::Fehler, GGNull::Fehler); };
    std::string_view position;
    try {
        position = feld(F::position);
    } catch (...) {
        d.leer = false;
        d.fehler.Setzen();
        return;
    }
    // The alignment has not been read yet, so a label without a position leaves the code kept for
    // later labels untouched.
    if (position.empty())
        return;
    d.leer = false;
    std::string linie = "-1";
    try {
        const std::string_view einheit = f[F::drehwinkelEinheit].vorhanden ? std::string_view(f[F::drehwinkelEinheit].text)
                                                                            : std::string_view();
        d.gon = GGDrehwinkelGon(f[F::drehwinkel].vorhanden ? f.drehwinkel : Wert(), GGText(einheit));
        d.horizontal = GGAusrichtung::Horizontal(feld(F::horizontal));
        d.vertikal = GGAusrichtung::Vertikal(feld(F::vertikal));
        const std::string_view flstnr = feld(F::flstnr);
        const std::string_view schrift = feld(F::schriftinhalt);
        // A parcel number wins over a text of its own. With neither, nothing is written, but the
        // alignment read above still counts as the predecessor of the next label.
        d.nummer = !GGLeer(flstnr);
        d.schreiben = d.nummer || !GGLeer(schrift);
        if (!d.schreiben)
            return;
        if (d.nummer) {
            // The way goes from the label to its parcel, from there to the pointer line and on to
            // that line's points. "-1" stands for no line and spares the last lookup.
            const std::string flst = verweise.Erster(GGVerweise::Suche::FlurstückDesTexts, feld(F::id));
            d.id = verweise.Erster(GGVerweise::Suche::LinieDesFlurstücks, flst);
            if (d.id.empty())
                d.id = "-1";
            if (d.id != "-1")
                linie = verweise.Erster(GGVerweise::Suche::LinienPosition, d.id);
            d.idBezug = "AP_LPO";
            d.mitFlst = f[F::fkz].vorhanden && !f[F::fkz].null;
            d.flst = f[F::fkz].text;
            // The slash of a parcel number is written as an underscore: 123/4 becomes 123_4.
            d.zeile.assign(flstnr);
            for (char& c : d.zeile)
                if (c == '/')
                    c = '_';
        } else {
            GGWertAnhängen(d.code, GGTextartCode(f[F::art].vorhanden ? GGText(f[F::art].text) : QString()));
            d.zeile.assign(schrift);
        }
    } catch (...) {
        d.fehler.Setzen();
        return;
    }
    thread_local std::vector<std::string> strich, punkt;
    Werte(linie, strich);
    // A usable pointer line has at least four values. From 10 20 30 40 each text of the label gets
    // 30 40 as its first point and 10 20 as its second; without a line both points are the label's
    // own.
    const bool mitStrich = linie != "-1" && strich.size() >= 4;
    // One element per part between semicolons. A semicolon at the very end yields an empty last
    // element, which without a pointer line has too few values and keeps an error.
    for (std::size_t anfang = 0;;) {
        std::size_t ende = position.find(';', anfang);
        if (ende == std::string_view::npos)
            ende = position.size();
        const std::string_view element = position.substr(anfang, ende - anfang);
        GGTextElement& e = d.elemente.emplace_back();
        e.mitStrich = mitStrich;
        try {
            Werte(element, punkt);
            if (!mitStrich && punkt.size() < 2)
                throw DBFehler(9, QStringLiteral("Punkt ohne Rechts- und Hochwert: ") + Zitat(GGText(element)));
            // The text stands at the line's second point, pointing back to its first.
            GGKoordinateAnhängen(mitStrich ? strich[2] : punkt[0], e.y1);
            GGKoordinateAnhängen(mitStrich ? strich[3] : punkt[1], e.x1);
            GGKoordinateAnhängen(mitStrich ? strich[0] : punkt[0], e.y2);
            GGKoordinateAnhängen(mitStrich ? strich[1] : punkt[1], e.x2);
        } catch (...) {
            // The error belongs to this element alone, so the writing stage still writes the
            // elements before it.
            e.fehler.Setzen();
        }
        if (ende == position.size())
            break;
        anfang = ende + 1;
    }
}

void GGTextSchreiben(const GGTextDaten& d, std::string_view tabellenCode, int zone, GGAusrichtung& ausrichtung,
                     qint64* textNr, GGTextNummern& nummern, GGZeilen& aus, QString* schritt)
{
    if (schritt)
        *schritt = QStringLiteral("Text");
    if (d.fehler)
        d.fehler.Werfen();
    if (d.leer)
        return;
    if (!d.schreiben) {
        ausrichtung.Setzen(d.horizontal, d.vertikal);
        return;
    }
    char gon[ZahlTextBytesGröße];
    const std::string_view gonText(gon, std::size_t(ZahlTextBytes(d.gon, gon)));
    for (const GGTextElement& e : d.elemente) {
        const int code = ausrichtung.Setzen(d.horizontal, d.vertikal);
        if (e.fehler)
            e.fehler.Werfen();
        aus.bytes += e.mitStrich ? "* Text AP_PTO mit Bezugsstrich" : "* Text AP_PTO";
        aus.Ende();
        GGTextsatzAnhängen(aus, *textNr, d.nummer ? tabellenCode : std::string_view(d.code), zone, e.y1, e.x1, e.y2, e.x2,
                           gonText, code);
        GGTextzeileAnhängen(aus, d.zeile);
        if (d.mitFlst)
            nummern.Merken(d.flst, *textNr);
        // Counted up last, so an element that fails above uses up no number.
        ++*textNr;
    }
}

// Holds what has to outlive a single record: the alignment code and the parcel text numbers build
// up over the calls of Datensatz.
struct GGTextSchritt::Daten
{
    Daten(Datenbank& nas, int z) : verweise(nas), zone(z) {}
    GGVerweise verweise;
    int zone;
    std::string code;
    GGAusrichtung ausrichtung;
    GGTextNummern nummern;
};

GGTextSchritt::GGTextSchritt(Datenbank& nas, int zone, QString tabellenCode)
    : d_(std::make_unique<Daten>(nas, zone))
{
    GGWertAnhängen(d_->code, tabellenCode);
}

// Defined here because the unique_ptr needs the complete Daten to destroy it.
GGTextSchritt::~GGTextSchritt() = default;

void GGTextSchritt::Datensatz(const ::Datensatz& rs, const std::function<void(const QString&)>& zeile, qint64* textNr,
                              const std::function<void(const GGTextZeile&)>& merken)
{
    GGFelder f;
    GGFelderAus(rs, f);
    GGTextDaten d;
    GGTextVorbereiten(f, d_->verweise, d);
    GGZeilen aus;
    // The numbers from here up to the new *textNr are those just written; a label that wrote
    // nothing leaves both equal and reports no row.
    const qint64 erster = *textNr;
    GGZeilenWeitergeben(
        aus, [&] { GGTextSchreiben(d, d_->code, d_->zone, d_->ausrichtung, textNr, d_->nummern, aus, nullptr); }, zeile);
    for (qint64 te = erster; te < *textNr && merken; ++te) {
        GGTextZeile z;
        z.id = d.nummer ? GGText(d.id) : QString();
        z.idBezug = d.nummer ? GGText(d.idBezug) : QString();
        z.te = te;
        z.flst = d.mitFlst ? GGText(d.flst) : QString();
        z.code = d.nummer ? GGText(d_->code) : GGText(d.code);
        z.zeile = GGText(d.zeile);
        merken(z);
    }
}
