// The key tables of the complete WLDGE import kept in memory: when a file brings them after
// all its holdings and parcels (as the format orders them), every stored row would meet
// every key record, so each row gets them as it is stored instead of by statements that
// rewrite the whole table once per record. Each row meets the records in file order and
// each record tests its condition on the row as the earlier records left it, so the rows
// come out as the statements write them.
#include "albimport/wldge_komplett_intern.h"

#include <algorithm>

namespace {

using A = SchlüsselArt;

QString Gefaltet(const QString& t) { return NocaseGefaltet(t); }

bool NocaseGleich(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// `feld = schlüssel` on a NOCASE column: Null equals nothing.
bool Gleich(const FlurstücksZeile& f, int feld, const QString& schlüssel)
{
    return f.gesetzt.test(size_t(feld)) && NocaseGleich(f.Text(feld), schlüssel);
}

QString Straßenschlüssel(const QString& gemeinde, const QString& straße)
{
    return Gefaltet(gemeinde) + QChar(0x1f) + straße;
}

}  // namespace

QString NocaseGefaltet(const QString& t)
{
    QString f = t;
    for (QChar& c : f)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return f;
}

bool ÜberEinträge(Liste liste, const QString& schlüssel)
{
    switch (liste) {
    case Liste::Straßenschlüssel:
        // Items of five characters between "; ": a key of five without ";" lies in the list
        // exactly when it is one of its items, unless it begins with the blank of a
        // separator (" 1234" lies in "00000; 12345").
        return schlüssel.size() == 5 && !schlüssel.contains(QLatin1Char(';')) &&
               !schlüssel.startsWith(QLatin1Char(' '));
    case Liste::Nutzungsart:
    case Liste::Klassifizierung:
        // A code "xx-xxx" lies in a regular list only at the start of an item.
        return schlüssel.size() == 6 && schlüssel.indexOf(QLatin1Char('-')) == 2 &&
               schlüssel.indexOf(QLatin1Char('-'), 3) < 0 && !schlüssel.contains(QLatin1Char(' ')) &&
               !schlüssel.contains(QLatin1Char(';'));
    case Liste::Hinweis: return true;
    }
    return false;
}

void WLDGEWiederholungen::Prüfen(SchlüsselEintrag& e)
{
    switch (e.art) {
    case A::Gemarkung: Leeren(); return;
    case A::Straße:
    case A::Hinweis:
    case A::Nutzung:
    case A::Klassifizierung:
    case A::Stelle:
    case A::Verfahren: break;
    default: return;
    }
    const QChar t(0x1f);
    const QString k = QString::number(int(e.art)) + t + e.schlüssel + t + e.wert2 + t + e.name;
    if (gesehen.contains(k))
        e.wiederholt = true;
    else
        gesehen.insert(k);
}

void WLDGESchlüsseltabellen::Hinzufügen(SchlüsselEintrag e)
{
    // The key tables come after every row: only a 7B record can change what a repeated
    // record reaches.
    wiederholungen.Prüfen(e);
    if (e.wiederholt && e.art != A::Verfahren)
        return;
    const int nr = int(sätze.size());
    const int art = int(e.art);
    switch (e.art) {
    case A::Keine: return;
    case A::Eigentümerart: eigentümerart.insert(Gefaltet(e.schlüssel), e.name); return;
    case A::Zähler: namenszusatz = true; return;
    case A::Gemarkung:
    case A::Landkreis: nach[size_t(art)][e.schlüssel].push_back(nr); break;
    case A::Straße:
        if (ÜberEinträge(Liste::Straßenschlüssel, e.schlüssel))
            nach[size_t(art)][Straßenschlüssel(e.wert2, e.schlüssel)].push_back(nr);
        else
            unregelmäßig[size_t(art)].push_back(nr);
        break;
    case A::Nutzung:
    case A::Klassifizierung:
        if (ÜberEinträge(Liste::Nutzungsart, e.schlüssel))
            nach[size_t(art)][e.schlüssel].push_back(nr);
        else
            unregelmäßig[size_t(art)].push_back(nr);
        break;
    case A::Katasteramt:
    case A::Hinweis: break;
    default: nach[size_t(art)][Gefaltet(e.schlüssel)].push_back(nr); break;
    }
    alle[size_t(art)].push_back(nr);
    sätze.push_back(std::move(e));
}

bool WLDGESchlüsseltabellen::Trifft(const SchlüsselEintrag& e, const FlurstücksZeile& f) const
{
    switch (e.art) {
    case A::Katasteramt: return true;
    case A::Gemarkung:   // substr() compares byte for byte
        return f.gesetzt.test(size_t(FS::IDKeyFlst)) && f.Text(FS::IDKeyFlst).left(6) == e.schlüssel;
    case A::Landkreis:
        return f.gesetzt.test(size_t(FS::Gemeindeschlüssel)) && f.Text(FS::Gemeindeschlüssel).left(5) == e.schlüssel;
    case A::Straße:
        return WLDGEEnthält(f, FS::Straßenschlüssel, e.schlüssel) && Gleich(f, FS::Gemeindeschlüssel, e.wert2);
    case A::Hinweis: return WLDGEEnthält(f, FS::Schlüssel_Bezeichnung_Hinweis_Flurstück, e.schlüssel);
    case A::Nutzung: return WLDGEEnthält(f, FS::Nutzungsart, e.schlüssel);
    case A::Klassifizierung: return WLDGEEnthält(f, FS::Klassifizierung, e.schlüssel);
    default: {
        const int feld = WLDGESchlüsselfeld(e.art);
        return feld >= 0 && Gleich(f, feld, e.schlüssel);
    }
    }
}

int WLDGESchlüsseltabellen::Setzen(const SchlüsselEintrag& e, FlurstücksZeile& f)
{
    // concat(): Null is empty; the text grows in place, up to the limit.
    int gekürzt = -1;
    SchlüsselSchreiben(e, f, [&](int feld) {
        if (!f.gesetzt.test(size_t(feld)))
            f.Setzen(feld, QString());
        if (BegrenztAnhängen(f.wert[size_t(feld)], 0, e.name))
            gekürzt = feld;
    });
    return gekürzt;
}

namespace {

// The kinds whose appended text is made once per key, with the field their records look at
// and the field they append to.
struct GemerkteArt
{
    A art;
    int schlüsselFeld, feld;
};
constexpr GemerkteArt GemerkteArtenListe[] = {
    {A::Hinweis, FS::Schlüssel_Bezeichnung_Hinweis_Flurstück, FS::Bezeichnung_Hinweis_Flurstück},
    {A::Nutzung, FS::Nutzungsart, FS::Nutzung_tatsächlich},
    {A::Klassifizierung, FS::Klassifizierung, FS::Bezeichnung_Klassifizierung},
    {A::Stelle, FS::Schlüssel_ausführende_Stelle, FS::Name_ausführende_Stelle},
};

// The texts kept for sharing stay below this many characters; past it a row's text is made
// for the row alone, as before.
constexpr qsizetype GemerktGrenze = qsizetype(16) << 20;

// The two fields a kind's text depends on, Null told from empty.
QString GemerktSchlüssel(const FlurstücksZeile& f, const GemerkteArt& g)
{
    QString k;
    k.reserve(f.Text(g.schlüsselFeld).size() + f.Text(g.feld).size() + 3);
    k += f.gesetzt.test(size_t(g.schlüsselFeld)) ? QLatin1Char('1') : QLatin1Char('0');
    k += f.Text(g.schlüsselFeld);
    k += QChar(0x1f);
    k += f.gesetzt.test(size_t(g.feld)) ? QLatin1Char('1') : QLatin1Char('0');
    k += f.Text(g.feld);
    return k;
}

}  // namespace

std::bitset<FS::Anzahl> WLDGESchlüsseltabellen::Anwenden(FlurstücksZeile& f)
{
    std::bitset<FS::Anzahl> gekürzt;
    if (sätze.empty())
        return gekürzt;
    static_assert(std::size(GemerkteArtenListe) == std::size_t(GemerkteArten));
    // The kinds whose text for these keys was made before: their records are left out below.
    std::array<QString, GemerkteArten> gemerktSchlüssel;
    std::array<const Gemerkt*, GemerkteArten> schonGemerkt{};
    bool ausgelassen[Arten] = {};
    for (int i = 0; i < GemerkteArten; ++i) {
        const GemerkteArt& g = GemerkteArtenListe[i];
        if (alle[size_t(g.art)].empty())
            continue;
        gemerktSchlüssel[size_t(i)] = GemerktSchlüssel(f, g);
        const auto it = gemerkt[size_t(i)].constFind(gemerktSchlüssel[size_t(i)]);
        if (it != gemerkt[size_t(i)].cend()) {
            schonGemerkt[size_t(i)] = &*it;
            ausgelassen[int(g.art)] = true;
        }
    }
    // The records that could reach the row: a superset, each tested below in file order.
    std::vector<int> kandidaten;
    auto alleVon = [&](A art) {
        if (ausgelassen[int(art)])
            return;
        const std::vector<int>& l = alle[size_t(art)];
        kandidaten.insert(kandidaten.end(), l.begin(), l.end());
    };
    auto unter = [&](A art, const QString& schlüssel) {
        if (ausgelassen[int(art)])
            return;
        const auto& h = nach[size_t(art)];
        const auto it = h.constFind(schlüssel);
        if (it != h.cend())
            kandidaten.insert(kandidaten.end(), it->begin(), it->end());
    };
    auto feld = [&](A art, int f2) {
        if (f.gesetzt.test(size_t(f2)))
            unter(art, Gefaltet(f.Text(f2)));
    };

    alleVon(A::Katasteramt);
    // 7B by the district of the parcel key; the municipality and court keys the row can
    // carry at any time: its own and those of these records.
    const size_t vorGemarkung = kandidaten.size();
    unter(A::Gemarkung, f.Text(FS::IDKeyFlst).left(6));
    QStringList gemeinden, gerichte;
    if (f.gesetzt.test(size_t(FS::Gemeindeschlüssel)))
        gemeinden << f.Text(FS::Gemeindeschlüssel);
    if (f.gesetzt.test(size_t(FS::Amtsgerichtsschlüssel)))
        gerichte << f.Text(FS::Amtsgerichtsschlüssel);
    for (size_t i = vorGemarkung; i < kandidaten.size(); ++i) {
        gemeinden << sätze[size_t(kandidaten[i])].wert2;
        gerichte << sätze[size_t(kandidaten[i])].wert3;
    }
    gemeinden.removeDuplicates();
    gerichte.removeDuplicates();

    QStringList straßen, nutzungen, klassen;
    bool nutzungStern = false, klasseStern = false, hinweis = false;
    ListenEinträge(f, [&](Liste l, const QString& eintrag) {
        // A list under "*" is tested against every record of its kind.
        const bool stern = eintrag == QLatin1String("*");
        switch (l) {
        case Liste::Straßenschlüssel: straßen << eintrag; break;
        case Liste::Nutzungsart:
            if (stern)
                nutzungStern = true;
            else
                nutzungen << eintrag;
            break;
        case Liste::Klassifizierung:
            if (stern)
                klasseStern = true;
            else
                klassen << eintrag;
            break;
        case Liste::Hinweis: hinweis = true; break;
        }
    });
    for (const QString& g : gemeinden) {
        unter(A::Landkreis, g.left(5));
        unter(A::Gemeinde, Gefaltet(g));
        for (const QString& s : straßen)
            unter(A::Straße, Straßenschlüssel(g, s));
    }
    kandidaten.insert(kandidaten.end(), unregelmäßig[size_t(A::Straße)].begin(), unregelmäßig[size_t(A::Straße)].end());
    for (const QString& g : gerichte)
        unter(A::Amtsgericht, Gefaltet(g));
    feld(A::Buchungsart, FS::Buchungsart);
    feld(A::Forstamt, FS::Forstamtsschlüssel);
    feld(A::Finanzamt, FS::Finanzamtsschlüssel);
    feld(A::Stelle, FS::Schlüssel_ausführende_Stelle);
    feld(A::Verfahren, FS::Bemerkung_zum_Verfahren_Schlüssel);
    if (hinweis)
        alleVon(A::Hinweis);
    for (auto [art, codes, stern] : {std::tuple{A::Nutzung, &nutzungen, nutzungStern},
                                     std::tuple{A::Klassifizierung, &klassen, klasseStern}}) {
        if (stern)
            alleVon(art);
        else {
            for (const QString& c : *codes)
                unter(art, c);
            if (!ausgelassen[int(art)])
                kandidaten.insert(kandidaten.end(), unregelmäßig[size_t(art)].begin(),
                                  unregelmäßig[size_t(art)].end());
        }
    }

    std::sort(kandidaten.begin(), kandidaten.end());
    kandidaten.erase(std::unique(kandidaten.begin(), kandidaten.end()), kandidaten.end());
    for (int nr : kandidaten) {
        const SchlüsselEintrag& e = sätze[size_t(nr)];
        if (Trifft(e, f))
            if (const int feld = Setzen(e, f); feld >= 0)
                gekürzt.set(size_t(feld));
    }
    // No record reads or writes these fields but their own kind's: the shared text goes in
    // after the others, or the text just made is kept for the next rows with these keys.
    for (int i = 0; i < GemerkteArten; ++i) {
        const GemerkteArt& g = GemerkteArtenListe[i];
        if (const Gemerkt* m = schonGemerkt[size_t(i)]) {
            if (m->gesetzt)
                f.Setzen(g.feld, m->text);
            if (m->gekürzt)
                gekürzt.set(size_t(g.feld));
        } else if (!gemerktSchlüssel[size_t(i)].isEmpty() && gemerkteZeichen < GemerktGrenze) {
            Gemerkt neu;
            neu.gesetzt = f.gesetzt.test(size_t(g.feld));
            if (neu.gesetzt)
                neu.text = f.Text(g.feld);
            neu.gekürzt = gekürzt.test(size_t(g.feld));
            gemerkteZeichen += gemerktSchlüssel[size_t(i)].size() + neu.text.size();
            gemerkt[size_t(i)].insert(gemerktSchlüssel[size_t(i)], std::move(neu));
        }
    }
    return gekürzt;
}

void WLDGESchlüsseltabellen::Anwenden(BestandsZeile& b) const
{
    // 8B: the last record of the owner kind's key names it (no record changes the key).
    if (b.gesetzt.test(size_t(FB::Eigentümerartschlüssel))) {
        const auto it = eigentümerart.constFind(Gefaltet(b.Text(FB::Eigentümerartschlüssel)));
        if (it != eigentümerart.cend())
            b.Setzen(FB::Eigentümerart, *it);
    }
    // 9Z: trim(concat(Zusatz, ' ', Geburtsdatum), ' ') on every owner row.
    if (namenszusatz) {
        QString t = b.Text(FB::Zusatz) + QLatin1Char(' ') + b.Text(FB::Geburtsdatum);
        qsizetype a = 0, e = t.size();
        while (a < e && t[a] == QLatin1Char(' '))
            ++a;
        while (e > a && t[e - 1] == QLatin1Char(' '))
            --e;
        b.Setzen(FB::Namenszusatz, t.mid(a, e - a));
    }
}
