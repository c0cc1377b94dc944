#include "albimport/wldge_schnell.h"

#include "common/codepage.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zitat.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

namespace {

QString Trim(const QString& t) { return TrimZeichen(t, QStringLiteral(" ")); }

// A column's value read as a number and written back without blanks or leading zeros.
QString Zahltext(std::string_view zeile, int von, int bis)
{
    return ZahlText(Val(Spalten(zeile, von, bis)));
}

bool IstKopfsatz(std::string_view z)
{
    return Zeichen(z, 1) == '1' && SpaltenGleich(z, 26, " E   01 ");
}

// ":" removed, trimmed, a leading "." removed.
QString ZeileBereinigen(QString t)
{
    t.remove(QLatin1Char(':'));
    t = Trim(t);
    if (t.startsWith(QLatin1Char('.')))
        t.remove(0, 1);
    return t;
}

QString NameTauschen(const QString& name)
{
    const int k = name.indexOf(QLatin1Char(','));
    if (k < 0)
        return name;
    return Trim(name.mid(k + 1)) + QLatin1Char(' ') + Trim(name.left(k));
}

// The name line's text: runs of commas (empty name parts) become blanks; with the option
// "surname, first name" becomes "first name surname".
QString NamenText(QString t, bool tauschen)
{
    t = Trim(t.replace(QStringLiteral(",,,"), QStringLiteral("   ")));
    t = Trim(t.replace(QStringLiteral(",,"), QStringLiteral("  ")));
    t = ZeileBereinigen(t);
    return tauschen ? NameTauschen(t) : t;
}

QString DoppelteLeerzeichen(const QString& t)
{
    return ErsetzenBisKeinTreffer(t, QStringLiteral("  "), QStringLiteral(" "));
}

struct Schlüsseltabellen
{
    QString katasteramt;
    std::vector<GemarkungsEintrag> gemarkungen;
    QHash<QString, int> gemarkungNachSchlüssel;  // last entry of a Gemarkungsschlüssel
    QHash<QString, QString> straßen;             // Gemeindeschlüssel (8) + street key: last name

    const GemarkungsEintrag* Gemarkung(const QString& schlüssel) const
    {
        auto it = gemarkungNachSchlüssel.constFind(schlüssel);
        return it == gemarkungNachSchlüssel.constEnd() ? nullptr : &gemarkungen[size_t(*it)];
    }
};

Schlüsseltabellen SchlüsseltabellenLesen(const WLDGEZeilen& zeilen, WLDGEPassFortschritt* fortschritt)
{
    Schlüsseltabellen t;
    std::vector<std::string_view> kreise, gemeinden, gerichte;
    for (int i = 0; i < zeilen.Anzahl(); ++i) {
        if (fortschritt)
            (*fortschritt)(i + 1);
        const std::string_view z = zeilen.Zeile(i);
        const char klasse = Zeichen(z, 1);
        if (klasse == '7') {
            const std::string_view art = SpaltenRoh(z, 27, 29);
            if (art == "A00")
                t.katasteramt = Trim(Spalten(z, 57, 82));
            else if (art == "B09") {
                GemarkungsEintrag e;
                e.gemeindeschlüssel = Trim(Spalten(z, 9, 16));
                e.gemarkungsschlüssel = Spalten(z, 2, 7);
                e.gemarkung = Trim(Spalten(z, 30));
                e.amtsgerichtsschlüssel = Spalten(z, 22, 25);
                t.gemarkungen.push_back(e);
            } else if (art == "C09")
                kreise.push_back(z);
            else if (art == "D09")
                gemeinden.push_back(z);
            else if (art == "E09")
                t.straßen.insert(Trim(Spalten(z, 2, 9)) + QLatin1Char('|') + Spalten(z, 14, 18),
                                 Trim(Spalten(z, 30, 59)));
        } else if (klasse == '8')
            gerichte.push_back(z);
    }
    // The names are matched after all Gemarkung records are known, so that neither the
    // order of the C09 and D09 records nor the length of a name moves a value into the
    // wrong field. The first record with a name gives the county (its key begins the
    // municipality key) and the municipality, the last record the court. Each record is
    // found by its key, not tested against every Gemarkung.
    struct Erster
    {
        int satz;
        QString name;
    };
    QHash<QString, Erster> kreisNachSchlüssel;
    QList<qsizetype> kreisLängen;   // the lengths of the county keys, each once
    for (int i = 0; i < int(kreise.size()); ++i) {
        const std::string_view z = kreise[size_t(i)];
        const QString k = Spalten(z, 2, 6), name = Trim(Spalten(z, 30));
        if (name.isEmpty() || kreisNachSchlüssel.contains(k))
            continue;
        kreisNachSchlüssel.insert(k, {i, name});
        if (!kreisLängen.contains(k.size()))
            kreisLängen << k.size();
    }
    QHash<QString, QString> gemeindeNachSchlüssel, gerichtNachSchlüssel;
    for (std::string_view z : gemeinden)
        if (const QString k = Spalten(z, 2, 9), name = Trim(Spalten(z, 30));
            !name.isEmpty() && !gemeindeNachSchlüssel.contains(k))
            gemeindeNachSchlüssel.insert(k, name);
    for (std::string_view z : gerichte)
        gerichtNachSchlüssel.insert(Spalten(z, 2, 5), Spalten(z, 30));
    for (auto& e : t.gemarkungen) {
        const Erster* kreis = nullptr;
        for (const qsizetype länge : kreisLängen) {
            if (e.gemeindeschlüssel.size() < länge)
                continue;
            const auto it = kreisNachSchlüssel.constFind(e.gemeindeschlüssel.left(länge));
            if (it != kreisNachSchlüssel.cend() && (!kreis || it->satz < kreis->satz))
                kreis = &*it;
        }
        if (kreis)
            e.landkreis = kreis->name;
        e.gemeinde = gemeindeNachSchlüssel.value(e.gemeindeschlüssel.left(8));
        if (const auto it = gerichtNachSchlüssel.constFind(e.amtsgerichtsschlüssel); it != gerichtNachSchlüssel.cend())
            e.amtsgericht = *it;
    }
    for (int i = 0; i < int(t.gemarkungen.size()); ++i)
        t.gemarkungNachSchlüssel.insert(t.gemarkungen[size_t(i)].gemarkungsschlüssel, i);
    return t;
}

// The short values that repeat all over a county (Flur, check digits, the keys of a
// booking) decoded once and shared by the rows that carry them: one text per distinct
// value instead of one per row. The keys are views into the line buffer, which outlives
// the reading.
class Wertevorrat
{
public:
    const QString& Wert(std::string_view roh)
    {
        auto [it, neu] = werte.try_emplace(roh);
        if (neu)
            it->second = VonAnsi(roh.data(), qsizetype(roh.size()));
        return it->second;
    }
    const QString& Wert(std::string_view zeile, int von, int bis) { return Wert(SpaltenRoh(zeile, von, bis)); }
    // A small count as text ("1", "2" ...).
    const QString& Zahl(int n)
    {
        while (int(zahlen.size()) <= n)
            zahlen.push_back(QString::number(zahlen.size()));
        return zahlen[size_t(n)];
    }

private:
    std::unordered_map<std::string_view, QString> werte;
    std::vector<QString> zahlen;
};

// A coordinate column in tenths ("34567891" is 3456789.1) written as ZahlText writes the
// value. Columns of digits only, the usual case, are written straight from the digits;
// anything else takes the general number path.
QString ZehntelText(std::string_view roh)
{
    const bool ziffern = !roh.empty() && roh.size() <= 15 &&
                         std::all_of(roh.begin(), roh.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!ziffern)
        return ZahlText(Val(VonAnsi(roh.data(), qsizetype(roh.size()))) / 10);
    std::uint64_t n = 0;
    for (char c : roh)
        n = n * 10 + std::uint64_t(c - '0');
    QString t = QString::number(n / 10);
    if (n % 10) {
        t += QLatin1Char('.');
        t += QLatin1Char(char('0' + n % 10));
    }
    return t;
}

struct Leser
{
    const WLDGEZeilen& zeilen;
    const Schlüsseltabellen& tab;
    bool format35;
    bool tauschen;
    WLDGESchnellErgebnis& erg;
    QString vorigerStraßenschlüssel;
    int buchungsZähler = 0;
    // The parcel key of each row as it stands in the line buffer (format 32), so that the
    // holdings pass finds a booking's row by its raw bytes without decoding a key per line.
    std::vector<std::string_view> rohSchlüssel;
    Wertevorrat vorrat;
    std::function<void(const QString&)> melden;   // status panel 3

    void GerichtSetzen(FlurstückZeile& r) const
    {
        if (const GemarkungsEintrag* e = tab.Gemarkung(r.Gemarkungsschlüssel)) {
            r.Amtsgericht = e->amtsgericht;
            r.Amtsgerichtsschlüssel = e->amtsgerichtsschlüssel;
        }
    }

    void Flurstückssatz(std::string_view z, FlurstückZeile& r)
    {
        switch (Zeichen(z, 27)) {
        case 'B':
            r.Gemarkungsschlüssel = vorrat.Wert(z, 2, 7);
            r.Flur = vorrat.Wert(z, 9, 11);
            r.Prüfzeichen = vorrat.Wert(z, 23, 25);
            r.Fläche = Spalten(z, 84, 92);
            r.Aktualitätsnummer = vorrat.Wert(z, 95, 96);
            if (format35)
                buchungsZähler = 0;
            if (const GemarkungsEintrag* e = tab.Gemarkung(r.Gemarkungsschlüssel)) {
                r.Gemeinde = e->gemeinde;
                r.Gemeindeschlüssel = e->gemeindeschlüssel.left(8);
                r.Gemarkung = e->gemarkung;
                r.Landkreis = e->landkreis;
            }
            break;
        case 'D': {
            const QString rw = ZehntelText(SpaltenRoh(z, 72, 79)), hw = ZehntelText(SpaltenRoh(z, 81, 88));
            // Format 32 writes every value and leaves a zero empty; format 35 only a
            // positive value.
            const auto positiv = [](const QString& t) { return t != QLatin1String("0") && !t.startsWith(QLatin1Char('-')); };
            if (!format35) {
                r.Rechtswert = rw == QLatin1String("0") ? QString() : rw;
                r.Hochwert = hw == QLatin1String("0") ? QString() : hw;
            } else {
                if (positiv(rw))
                    r.Rechtswert = rw;
                if (positiv(hw))
                    r.Hochwert = hw;
            }
            break;
        }
        case 'G': {
            const QString schlüssel = Spalten(z, 43, 47);
            const QString nummer = Zahltext(z, 49, 52);
            const QString zusatz = Trim(Spalten(z, 54));
            r.Hausnummer = nummer == QLatin1String("0") ? zusatz : nummer + zusatz;
            auto it = tab.straßen.constFind(Trim(r.Gemeindeschlüssel) + QLatin1Char('|') + schlüssel);
            if (it != tab.straßen.constEnd())
                r.Straßenname = *it;
            if (r.Straßenschlüssel.isEmpty()) {
                r.Lagebezeichnung = Trim(r.Straßenname + QLatin1Char(' ') + r.Hausnummer);
                r.Straßenschlüssel = schlüssel;
            } else if (schlüssel == vorigerStraßenschlüssel) {
                r.Lagebezeichnung += QLatin1Char(',') + Trim(r.Hausnummer);
            } else {
                r.Lagebezeichnung += QLatin1Char(';') + Trim(r.Straßenname + QLatin1Char(' ') + r.Hausnummer);
                r.Straßenschlüssel += QLatin1Char(';') + schlüssel;
            }
            vorigerStraßenschlüssel = schlüssel;
            break;
        }
        case 'H':
            if (r.Lagebezeichnung.isEmpty())
                r.Lagebezeichnung = Trim(Spalten(z, 34));
            else
                r.Lagebezeichnung += QLatin1Char(' ') + Spalten(z, 34);
            break;
        case 'K':
            if (r.Nutzungsart.isEmpty())
                r.Nutzungsart = Spalten(z, 34, 47);
            else
                r.Nutzungsart += QLatin1Char(';') + Spalten(z, 34, 47);
            break;
        case 'N':
            if (r.Fläche == QLatin1String("000000000")) {
                const size_t k = z.find(',');
                const std::string_view nach = k == std::string_view::npos ? z.substr(0, 3) : z.substr(k + 1, 3);
                r.Fläche = QStringLiteral("00000.") + Spalten(nach, 1, 3);
                if (r.Fläche == QLatin1String("00000.5  "))
                    r.Fläche = QStringLiteral("00000.499");
            }
            break;
        case 'U':
            r.sonstigesBOV = QStringLiteral("Flurstück im BOV ") + Trim(Spalten(z, 31));
            ++erg.bovAnzahl;
            break;
        default:
            break;
        }
    }

    // A booking with its owner (format 35): "0" starts a booking, a second one in the
    // parcel a new row.
    void ZSatz(std::string_view z)
    {
        FlurstückZeile* r = &erg.zeilen.back();
        if (Zeichen(z, 57) == '2') {
            r->Eigentümerzusatz = Spalten(z, 64);
            return;
        }
        if (Zeichen(z, 57) != '1')
            return;
        switch (Zeichen(z, 77)) {
        case '0':
            if (++buchungsZähler >= 2) {
                const FlurstückZeile& v = erg.zeilen.back();
                FlurstückZeile n;
                n.Katasteramt = v.Katasteramt; n.Amtsgerichtsschlüssel = v.Amtsgerichtsschlüssel;
                n.Amtsgericht = v.Amtsgericht; n.Grundbuchbezirk = v.Grundbuchbezirk; n.BVNR = v.BVNR;
                n.Buchungsart = v.Buchungsart; n.Straßenschlüssel = v.Straßenschlüssel;
                n.Hausnummer = v.Hausnummer; n.Landkreis = v.Landkreis; n.Gemeinde = v.Gemeinde;
                n.Gemeindeschlüssel = v.Gemeindeschlüssel; n.Gemarkung = v.Gemarkung;
                n.Gemarkungsschlüssel = v.Gemarkungsschlüssel; n.Grundbuchblatt = v.Grundbuchblatt;
                n.Flur = v.Flur; n.WLDGESchlüssel = v.WLDGESchlüssel; n.Prüfzeichen = v.Prüfzeichen;
                n.Aktualitätsnummer = v.Aktualitätsnummer; n.Lagebezeichnung = v.Lagebezeichnung;
                n.Rechtswert = v.Rechtswert; n.Hochwert = v.Hochwert; n.Nutzungsart = v.Nutzungsart;
                n.Fläche = v.Fläche; n.sonstigesBOV = v.sonstigesBOV;
                erg.zeilen.push_back(std::move(n));
            }
            break;
        case '1':
            r->Name = NamenText(Spalten(z, 78), false);
            r->Grundbuchblatt = Zahltext(z, 40, 44);
            r->Eigentümerposition = ZahlText(buchungsZähler);
            r->Grundbuchbezirk = vorrat.Wert(z, 4, 7);
            r->BVNR = vorrat.Wert(z, 47, 50);
            r->Buchungsart = vorrat.Wert(z, 56, 56);
            r->Katasteramt = tab.katasteramt;
            GerichtSetzen(*r);
            if (tauschen)
                r->Name = NameTauschen(r->Name);
            break;
        case '2': r->Namenszusatz = ZeileBereinigen(Trim(Spalten(z, 78))); break;
        case '3': r->Straße = ZeileBereinigen(Trim(Spalten(z, 78))); break;
        case '4': r->Ort = ZeileBereinigen(Trim(Spalten(z, 78))); break;
        default: break;
        }
    }

    void Flurstücke32()
    {
        const int n = zeilen.Anzahl();
        WLDGEPassFortschritt fortschritt(melden, 57, n);
        for (int i = 0; i < n; ++i) {
            fortschritt(i + 1);
            const std::string_view kopf = zeilen.Zeile(i);
            if (!(Zeichen(kopf, 1) == '3' && Zeichen(kopf, 12) == '-' && Zeichen(kopf, 18) == '/' &&
                  Zeichen(kopf, 22) == '.'))
                continue;
            // The rows grow with the file: a parcel block without a counted " B " record
            // is read like any other.
            erg.zeilen.emplace_back();
            FlurstückZeile& r = erg.zeilen.back();
            const std::string_view key = SpaltenRoh(kopf, 2, 21);
            r.WLDGESchlüssel = Spalten(kopf, 2, 21);
            rohSchlüssel.push_back(key);
            int j = i;
            for (; j < n && SpaltenRoh(zeilen.Zeile(j), 2, 21) == key; ++j)
                Flurstückssatz(zeilen.Zeile(j), r);
            // The texts that grew record by record give back their spare room.
            for (QString* f : {&r.Lagebezeichnung, &r.Straßenschlüssel, &r.Nutzungsart})
                f->squeeze();
            fortschritt(j);
            i = j - 1;
        }
    }

    struct Eigentümer
    {
        QString Grundbuchblatt, Name, Namenszusatz, Straße, Ort, Eigentümerzusatz;
    };

    // The six owner lists of a holding, in the order of `feld`.
    struct Eigentümerlisten
    {
        static constexpr int Anzahl = 6;
        static constexpr QString FlurstückZeile::*feld[Anzahl] = {
            &FlurstückZeile::Grundbuchblatt, &FlurstückZeile::Eigentümerzusatz, &FlurstückZeile::Name,
            &FlurstückZeile::Namenszusatz, &FlurstückZeile::Straße, &FlurstückZeile::Ort};
        QString text[Anzahl];

        // Double blanks reduced (not in the additions) and the leading ";" removed.
        static void Abschließen(QString* t[Anzahl])
        {
            for (int k = 0; k < Anzahl; ++k) {
                if (feld[k] != &FlurstückZeile::Eigentümerzusatz && t[k]->contains(QLatin1String("  ")))
                    *t[k] = DoppelteLeerzeichen(*t[k]);
                if (t[k]->startsWith(QLatin1Char(';')))
                    t[k]->remove(0, 1);
            }
        }
        void Abschließen()
        {
            QString* t[Anzahl];
            for (int k = 0; k < Anzahl; ++k)
                t[k] = &text[k];
            Abschließen(t);
        }
        static void Abschließen(FlurstückZeile& r)
        {
            QString* t[Anzahl];
            for (int k = 0; k < Anzahl; ++k)
                t[k] = &(r.*feld[k]);
            Abschließen(t);
        }
    };

    static Eigentümerlisten ListenFügen(const std::vector<Eigentümer>& eigentümer)
    {
        static constexpr QString Eigentümer::*quelle[Eigentümerlisten::Anzahl] = {
            &Eigentümer::Grundbuchblatt, &Eigentümer::Eigentümerzusatz, &Eigentümer::Name,
            &Eigentümer::Namenszusatz, &Eigentümer::Straße, &Eigentümer::Ort};
        const QLatin1String tr("; ");
        Eigentümerlisten l;
        for (int k = 0; k < Eigentümerlisten::Anzahl; ++k) {
            qsizetype länge = 0;
            for (const auto& e : eigentümer)
                länge += tr.size() + (e.*quelle[k]).size();
            l.text[k].reserve(länge);
            for (const auto& e : eigentümer)
                l.text[k].append(tr).append(e.*quelle[k]);
        }
        return l;
    }

    void Bestände32()
    {
        // Parcel key: the first row that carries it. A sorted list of (key, row) takes less
        // than a third of a hash map's memory; of equal keys the lowest row comes first.
        std::vector<std::pair<std::string_view, int>> ersteZeile;
        ersteZeile.reserve(rohSchlüssel.size());
        for (int r = 0; r < int(rohSchlüssel.size()); ++r)
            ersteZeile.emplace_back(rohSchlüssel[size_t(r)], r);
        std::vector<std::string_view>().swap(rohSchlüssel);
        std::sort(ersteZeile.begin(), ersteZeile.end());
        const auto zeileSuchen = [&](std::string_view schlüssel) -> int {
            const auto it = std::lower_bound(ersteZeile.begin(), ersteZeile.end(), std::pair{schlüssel, -1});
            return it != ersteZeile.end() && it->first == schlüssel ? it->second : -1;
        };

        int abschnitt = 0;
        while (abschnitt < zeilen.Anzahl()) {
            const char c = Zeichen(zeilen.Zeile(abschnitt), 1);
            const int klasse = c >= '0' && c <= '9' ? c - '0' : 0;
            if (klasse >= 3)
                break;
            ++abschnitt;
        }

        // Growing: a holding may have any number of owners.
        std::vector<Eigentümer> eigentümer;
        std::string_view eigentümerBestand;  // holding key of the owners read last

        // The owner lists ("; " before each owner) are joined once per holding, and a row
        // booked in one holding only (nearly every row) shares that holding's texts instead
        // of a copy of its own. Only a row booked in several holdings gets its own texts,
        // joined one holding after the other as before.
        std::vector<Eigentümerlisten> listen;
        int aktuelleListe = -1;                                     // of the current owners, -1 not yet joined
        std::vector<int> listeDerZeile(erg.zeilen.size(), -1);      // the one holding's lists of a row
        std::vector<char> eigeneListen(erg.zeilen.size(), 0);       // rows with texts of their own
        WLDGEPassFortschritt fortschritt(melden, 85, abschnitt);
        for (int i = 0; i < abschnitt; ++i) {
            fortschritt(i + 1);
            std::string_view z = zeilen.Zeile(i);
            if (Zeichen(z, 1) != '2')
                continue;
            if (Zeichen(z, 32) == '.' && Zeichen(z, 35) == '.' && Zeichen(z, 41) == '.' && Zeichen(z, 48) == '0') {
                eigentümer.clear();
                aktuelleListe = -1;
                eigentümerBestand = SpaltenRoh(z, 2, 14);
                int j = i;
                for (; j < abschnitt && SpaltenGleich(zeilen.Zeile(j), 26, " 1"); ++j) {
                    z = zeilen.Zeile(j);
                    const char sub = Zeichen(z, 48);
                    if (sub == '0') {
                        eigentümer.emplace_back();
                        continue;
                    }
                    if (eigentümer.empty())
                        continue;
                    Eigentümer& e = eigentümer.back();
                    if (sub == '1') {
                        e.Grundbuchblatt = Spalten(z, 9, 13);
                        e.Name = NamenText(Spalten(z, 49), tauschen);
                    } else if (sub == '2')
                        e.Namenszusatz = ZeileBereinigen(Spalten(z, 49));
                    else if (sub == '3')
                        e.Straße = ZeileBereinigen(Spalten(z, 49));
                    else if (sub == '4')
                        e.Ort = ZeileBereinigen(Spalten(z, 49));
                }
                // The addition's lines joined by one blank, each trimmed; the addition has no
                // blank at its ends, so each line goes on behind it in place.
                for (; j < abschnitt && SpaltenGleich(zeilen.Zeile(j), 26, " 2"); ++j)
                    if (!eigentümer.empty()) {
                        QString& zusatz = eigentümer.back().Eigentümerzusatz;
                        const QString t = Trim(Spalten(zeilen.Zeile(j), 34));
                        if (t.isEmpty())
                            continue;
                        if (!zusatz.isEmpty())
                            zusatz += QLatin1Char(' ');
                        zusatz += t;
                    }
                fortschritt(j);
                // A head whose columns 26-27 are neither " 1" nor " 2" is no owner line:
                // the block holds nothing, and the pass goes on with the next line.
                i = std::max(i, j - 1);
                continue;
            }
            if (Zeichen(z, 8) == '-' && Zeichen(z, 37) == '-' && Zeichen(z, 41) == '-' && Zeichen(z, 47) == '/' &&
                Zeichen(z, 51) == '.') {
                const int gefunden = zeileSuchen(SpaltenRoh(z, 31, 50));
                if (gefunden < 0)
                    continue;
                const size_t zeile = size_t(gefunden);
                FlurstückZeile& r = erg.zeilen[zeile];
                r.Katasteramt = tab.katasteramt;
                GerichtSetzen(r);
                r.Grundbuchbezirk = vorrat.Wert(z, 4, 7);
                r.BVNR = vorrat.Wert(z, 16, 19);
                r.Buchungsart = vorrat.Wert(z, 26, 26);
                // Only the owners of this booking's own holding: a holding without owner
                // lines gets none, never those of the holding before it.
                if (SpaltenRoh(z, 2, 14) != eigentümerBestand)
                    continue;
                if (aktuelleListe < 0) {
                    // The last owner's addition stands for all of them (the owners do not
                    // change before the next holding, so the lists are joined once).
                    if (!eigentümer.empty() && !eigentümer.back().Eigentümerzusatz.isEmpty())
                        for (auto& e : eigentümer)
                            e.Eigentümerzusatz = eigentümer.back().Eigentümerzusatz;
                    listen.push_back(ListenFügen(eigentümer));
                    aktuelleListe = int(listen.size()) - 1;
                }
                if (!eigeneListen[zeile] && listeDerZeile[zeile] < 0) {
                    listeDerZeile[zeile] = aktuelleListe;
                    continue;
                }
                if (!eigeneListen[zeile]) {
                    for (int k = 0; k < Eigentümerlisten::Anzahl; ++k)
                        r.*Eigentümerlisten::feld[k] = listen[size_t(listeDerZeile[zeile])].text[k];
                    listeDerZeile[zeile] = -1;
                    eigeneListen[zeile] = 1;
                }
                for (int k = 0; k < Eigentümerlisten::Anzahl; ++k)
                    (r.*Eigentümerlisten::feld[k]).append(listen[size_t(aktuelleListe)].text[k]);
            }
        }
        // The final form of the lists: a holding's once for all its rows.
        std::vector<char> listeFertig(listen.size(), 0);
        for (size_t i = 0; i < erg.zeilen.size(); ++i) {
            FlurstückZeile& r = erg.zeilen[i];
            if (const int l = listeDerZeile[i]; l >= 0) {
                Eigentümerlisten& e = listen[size_t(l)];
                if (!listeFertig[size_t(l)]) {
                    e.Abschließen();
                    listeFertig[size_t(l)] = 1;
                }
                for (int k = 0; k < Eigentümerlisten::Anzahl; ++k)
                    r.*Eigentümerlisten::feld[k] = e.text[k];
            } else
                Eigentümerlisten::Abschließen(r);
            r.Eigentümerposition = vorrat.Zahl(int(r.Name.count(QLatin1Char(';'))) + 1);
            if (r.Name.isEmpty())
                ++erg.ohneEigentümerAnzahl;
        }
    }

    void Flurstücke35()
    {
        const int n = zeilen.Anzahl();
        WLDGEPassFortschritt fortschritt(melden, 71, n);
        for (int i = 0; i < n; ++i) {
            fortschritt(i + 1);
            const std::string_view kopf = zeilen.Zeile(i);
            if (Zeichen(kopf, 1) != '4')
                continue;
            erg.zeilen.emplace_back();
            const std::string_view key = SpaltenRoh(kopf, 2, 21);
            erg.zeilen.back().WLDGESchlüssel = Spalten(kopf, 2, 21);
            int j = i;
            for (; j < n && SpaltenRoh(zeilen.Zeile(j), 2, 21) == key; ++j) {
                const std::string_view z = zeilen.Zeile(j);
                if (Zeichen(z, 27) == 'Z')
                    ZSatz(z);
                else
                    Flurstückssatz(z, erg.zeilen.back());
            }
            fortschritt(j);
            i = j - 1;
        }
        auto& rows = erg.zeilen;
        if (melden)
            melden(QStringLiteral("85% eingelesen  "));
        WLDGEPassFortschritt zeilenFortschritt(melden, 85, qint64(rows.size()));
        const int zeilenAnzahl = int(rows.size());
        std::vector<int> position(size_t(zeilenAnzahl), 0);
        std::vector<QString> zusätze(static_cast<size_t>(zeilenAnzahl));
        for (int r = 0; r < zeilenAnzahl; ++r) {
            zeilenFortschritt(r + 1);
            FlurstückZeile& z = rows[size_t(r)];
            for (QString* f : {&z.Name, &z.Namenszusatz, &z.Straße, &z.Ort})
                *f = DoppelteLeerzeichen(*f);
            if (z.Name.isEmpty())
                ++erg.ohneEigentümerAnzahl;
            position[size_t(r)] = GanzzahlAbgeschnittenInt(Val(z.Eigentümerposition));
            zusätze[size_t(r)] = z.Eigentümerzusatz;
        }
        // A booking at position p gives its addition to the p rows up to its own and counts
        // their positions back from p; of two bookings that reach a row, the later one wins.
        // Given from the last row back, each row takes its values once: of a booking's rows,
        // the later bookings reached those from the lowest row any of them reached on
        // (`erreicht`), so it gives its values only to the rows below that.
        qint64 erreicht = zeilenAnzahl;
        for (int r = zeilenAnzahl - 1; r >= 0; --r) {
            const int pos = position[size_t(r)];
            if (pos < 1)
                continue;
            const qint64 von = std::max<qint64>(0, qint64(r) - pos + 1);
            for (qint64 k = von; k <= std::min<qint64>(r, erreicht - 1); ++k) {
                rows[size_t(k)].Eigentümerzusatz = zusätze[size_t(r)];
                rows[size_t(k)].Eigentümerposition = ZahlText(std::int64_t(pos - (r - k)));
            }
            erreicht = std::min(erreicht, von);
        }
    }
};

const QString Anführung = QStringLiteral("\"");

}  // namespace

int ProzentGerade(qint64 i, qint64 n)
{
    return n <= 0 ? 0 : GanzzahlGeradeInt(double(i) * 100.0 / double(n));
}

void WLDGEPassFortschritt::Melden(qint64 erledigt)
{
    const qint64 stelle = erledigt / 20 * 20;
    nächste_ = stelle + 20;
    const QString t = QString::number(stufe_) + QStringLiteral("%/") + QString::number(ProzentGerade(stelle, gesamt_)) +
                      QStringLiteral("% eingelesen  ");
    if (t == letzter_)
        return;
    letzter_ = t;
    melden_(t);
}

QString WLDGEMeldungA(const QString& kennung, const QString& datei)
{
    return QStringLiteral("Das WLDGE-Abgabeformat Kennung ") + Anführung + SatzText(kennung) + Anführung +
           QStringLiteral(" der Datei ") + PfadText(datei) + QStringLiteral(" wird nicht unterstützt!\n") +
           QStringLiteral("Die Datei kann nicht eingelesen werden! Bitte stellen Sie die Daten im "
                          "WLDGE-Abgabeformat \"32\" oder \"35\" bereit!\nAbbruch!   ");
}

QString WLDGEMeldungB(const QString& kennung)
{
    return QStringLiteral("Das WLDGE-Abgabeformat Kennung ") + Anführung + SatzText(kennung) + Anführung +
           QStringLiteral(" wird nicht unterstützt!\nDie Datei kann nicht eingelesen werden!\n"
                          "Bitte stellen Sie Die Daten im WLDGE-Abgabeformat \"32\" oder \"35\" "
                          "bereit!\nAbbruch!   ");
}

QString WLDGEMeldungC() { return QStringLiteral("In der ALB-Datei wurden keine Flurstücke vorgefunden!   "); }

QString WLDGEMeldungD(int anzahl)
{
    return QStringLiteral("In der ALB-Datei wurde(n) ") + QString::number(anzahl) +
           QStringLiteral(" Flurstück(e) ohne Eigentümer vorgefunden!   ");
}

QString WLDGEKennungLesen(const WLDGEZeilen& zeilen, bool* gültig, QString* letzte)
{
    QString format;
    *gültig = true;
    const int n = std::min(zeilen.Anzahl(), 11);
    for (int i = 0; i < n; ++i) {
        const std::string_view z = zeilen.Zeile(i);
        if (letzte)
            *letzte = Spalten(z, 34, 35);
        if (!IstKopfsatz(z))
            continue;
        const QString code = Spalten(z, 34, 35);
        if (code != QLatin1String("32") && code != QLatin1String("35")) {
            *gültig = false;
            return code;
        }
        format = code;
    }
    return format;
}

bool WLDGESchnellLesen(const WLDGEZeilen& zeilen, const WLDGESchnellOptionen& optionen,
                       WLDGESchnellErgebnis& erg, QString* meldung, bool* kritisch)
{
    // Counting pass: the format of the request records (one format per file) and whether
    // there is anything to read.
    QString kennung;
    int flurstücke = 0, buchungen = 0;
    for (int i = 0; i < zeilen.Anzahl(); ++i) {
        const std::string_view z = zeilen.Zeile(i);
        const char klasse = Zeichen(z, 1);
        if (IstKopfsatz(z)) {
            const QString code = Spalten(z, 34, 35);
            const bool bekannt = code == QLatin1String("32") || code == QLatin1String("35");
            // Request records of both formats in one file would mix the two record layouts.
            if (!bekannt || (!kennung.isEmpty() && code != kennung)) {
                *meldung = WLDGEMeldungB(code);
                *kritisch = true;
                return false;
            }
            kennung = code;
        } else if (klasse == '3' && SpaltenGleich(z, 26, " B "))
            ++flurstücke;
        else if (klasse == '4' && SpaltenGleich(z, 26, " Z ") && Zeichen(z, 77) == '0')
            ++buchungen;
    }
    if (kennung.isEmpty() || (kennung == QLatin1String("32") && flurstücke == 0) ||
        (kennung == QLatin1String("35") && buchungen == 0)) {
        *meldung = WLDGEMeldungC();
        *kritisch = false;
        return false;
    }
    erg = WLDGESchnellErgebnis();
    erg.format = kennung;
    erg.zeilen.reserve(size_t(kennung == QLatin1String("35") ? buchungen : flurstücke));
    const bool f35 = kennung == QLatin1String("35");
    auto melden = [&](const char* text) {
        if (optionen.fortschritt)
            optionen.fortschritt(QString::fromUtf8(text));
    };
    melden(f35 ? "57% eingelesen  " : "43% eingelesen  ");
    // Format 35 shows the key-table pass line by line, format 32 only its start.
    WLDGEPassFortschritt schlüsselFortschritt(optionen.fortschritt, 57, zeilen.Anzahl());
    const Schlüsseltabellen tab = SchlüsseltabellenLesen(zeilen, f35 ? &schlüsselFortschritt : nullptr);
    Leser l{zeilen, tab, f35, optionen.nameVornameUmdrehen, erg, {}, 0, {}, {}, optionen.fortschritt};
    melden(f35 ? "71% eingelesen  " : "57% eingelesen  ");
    if (f35)
        l.Flurstücke35();
    else {
        l.Flurstücke32();
        melden("85% eingelesen  ");
        l.Bestände32();
    }
    return true;
}
