// The ordering stage: every row of table Alkis in the order of parcel key, sheet, booking
// number, booking kind and name number gets its running number and owner position, and
// its display columns: land use, classification, district, authority, court and state,
// parcel number, NAS-form key, area, names, street, town, shares, coordinates, system.
//
// The rows are read once in storage order into memory (only the columns the steps read)
// and sorted there; the steps that depend on the row alone are worked through as UTF-8
// bytes for ranges of rows side by side, keeping the answers of steps that depend on their
// input alone by input; then the stage's own thread goes through the rows in order for
// the progress display, the protocol lines, the errors and the name lookups; one UPDATE
// pass writes everything back.
#include "nasimport/zusammenstellung.h"
#include "nasimport/zusammenstellung_intern.h"

#include "common/ausgabekanal.h"
#include "common/katalog.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "geometry/ringe.h"
#include "nasimport/compilation/dienststellen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/ordnen_tabelle.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <future>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zusammenstellung {

namespace {

const char* const kPflichtspalten[] = {
    "Flurstückskennzeichen", "Grundbuchblatt", "BVNR", "Buchungsart", "Namensnummer", "IDlfd_Nr",
    "Eigentümerposition", "Geburtsdatum", "Nutzung_tatsächlich", "Nutzungsart", "Flächendifferenz", "Bodenart",
    "Angaben_Klassifizierung", "Gemeindeschlüssel", "Landkreis", "Dienststelle", "buchungsblattbezirk", "Amtsgericht",
    "Land", "Flurstück", "FKZ-Original", "Fläche", "Name", "Nachname_sonstiges", "Vorname_sonstiges", "Namenszusatz",
    "Strassenname", "Hausnummer", "Straße", "AntragsNr", "PLZ", "Ort", "Anteil_Grundstück",
    "Anteil_Buchungsstelle_Zähler", "Anteil_Buchungsstelle_Nenner", "Anteil_Sondereigentum", "sonstigesBOV",
    "Rechtswert", "Hochwert", "UmringFlurstück", "EPSG", "MKZ",
};

// Positions in kPflichtspalten.
namespace sp {
enum : int {
    Flurstückskennzeichen, Grundbuchblatt, BVNR, Buchungsart, Namensnummer, IDlfd_Nr, Eigentümerposition, Geburtsdatum,
    Nutzung_tatsächlich, Nutzungsart, Flächendifferenz, Bodenart, Angaben_Klassifizierung, Gemeindeschlüssel, Landkreis,
    Dienststelle, buchungsblattbezirk, Amtsgericht, Land, Flurstück, FKZ_Original, Fläche, Name, Nachname_sonstiges,
    Vorname_sonstiges, Namenszusatz, Strassenname, Hausnummer, Straße, AntragsNr, PLZ, Ort, Anteil_Grundstück,
    Anteil_Zähler, Anteil_Nenner, Anteil_Sondereigentum, sonstigesBOV, Rechtswert, Hochwert, UmringFlurstück, EPSG, MKZ,
    Anzahl
};
}  // namespace sp
static_assert(sp::Anzahl == std::size(kPflichtspalten));
static_assert(sp::Anzahl <= 64, "one bit per written column");

// The sort columns, and the columns the steps read (the tested column before the ring,
// which is only kept where the row has no coordinates: it is long).
constexpr int kSortierung[] = {sp::Flurstückskennzeichen, sp::Grundbuchblatt, sp::BVNR, sp::Buchungsart, sp::Namensnummer};
constexpr int kGelesen[] = {sp::Flurstückskennzeichen, sp::Geburtsdatum, sp::Nutzung_tatsächlich, sp::Nutzungsart,
                            sp::Bodenart, sp::Gemeindeschlüssel, sp::buchungsblattbezirk, sp::Fläche, sp::Name,
                            sp::Vorname_sonstiges, sp::Namenszusatz, sp::Strassenname, sp::Hausnummer, sp::PLZ, sp::Ort,
                            sp::Anteil_Grundstück, sp::Anteil_Zähler, sp::Anteil_Nenner, sp::Rechtswert,
                            sp::UmringFlurstück, sp::EPSG};
constexpr auto kPlatz = [] {
    std::array<int, sp::Anzahl> p{};
    p.fill(-1);
    for (size_t i = 0; i < std::size(kGelesen); ++i)
        p[static_cast<size_t>(kGelesen[i])] = static_cast<int>(i);
    return p;
}();

// DAO_SeekWert answers of one stage, kept by table and key (the tables do not change).
class Namensuche
{
public:
    explicit Namensuche(Datenbank& db) : db_(db) {}
    QString Suchen(const QString& tabelle, const QString& index, const QString& feld, const QString& schlüssel)
    {
        if (!indexGeprüft_.contains(tabelle)) {
            indexGeprüft_.insert(tabelle);
            if (!DAO_IndexExists(db_, tabelle, index))
                DAO_CreateIndex(db_, tabelle, index, false, false, QString());
        }
        // Neighbouring rows mostly ask for the same key: the last answer per table first.
        Letzte* l = nullptr;
        for (Letzte& e : letzte_)
            if (e.tabelle == tabelle) {
                l = &e;
                break;
            }
        if (!l) {
            letzte_.push_back({tabelle, QString(), QString(), false});
            l = &letzte_.back();
        }
        if (l->gültig && l->schlüssel == schlüssel)
            return l->antwort;
        const QString k = tabelle + QLatin1Char('\x01') + schlüssel;
        auto it = antworten_.constFind(k);
        if (it == antworten_.constEnd())
            it = antworten_.insert(k, DAO_SeekWert(db_, schlüssel, tabelle, index, feld));
        *l = {tabelle, schlüssel, *it, true};
        return *it;
    }

private:
    Datenbank& db_;
    QSet<QString> indexGeprüft_;
    QHash<QString, QString> antworten_;
    struct Letzte
    {
        QString tabelle, schlüssel, antwort;
        bool gültig;
    };
    std::vector<Letzte> letzte_;
};

// The land-use texts of one row (both columns), from the row's two texts.
std::pair<QString, QString> Landnutzung(const QString& nt, const QString& na, int nurTatsächlich)
{
    const QStringList einträge = nt.split(QLatin1Char(';'));
    QStringList ntTeile, naTeile;
    for (qsizetype j = 0; j < einträge.size(); ++j) {
        const QString e = TextFeld(na, static_cast<int>(j) + 1, QStringLiteral(";"));
        const QString c = TextFeld(e, 1, QStringLiteral(" "));
        const QString v = TextFeld(e, 2, QStringLiteral(" "));
        const QString t = TrimZeichen(einträge[j], QStringLiteral(" "));
        ntTeile << (nurTatsächlich == 1 ? t : c + QLatin1Char('/') + t);
        naTeile << c + QStringLiteral(" (") + t + QStringLiteral(")=") + v;
    }
    return {ntTeile.join(QStringLiteral("; ")), naTeile.join(QStringLiteral("; ")).remove(QStringLiteral("AX_"))};
}

// The answers of a step that depends on its input alone, by input; the last input is
// tried first (the rows of one parcel mostly bring the same). At most `grenze` answers
// are kept: past that the store starts anew.
template <class Antwort>
class Gedächtnis
{
public:
    explicit Gedächtnis(size_t grenze = 1 << 16) : grenze_(grenze) {}
    template <class F>
    const Antwort& Wert(std::string_view ein, F&& rechnen)
    {
        if (letzte_ && ein == letzteEin_)
            return *letzte_;
        schlüssel_.assign(ein);
        auto it = karte_.find(schlüssel_);
        if (it == karte_.end()) {
            if (karte_.size() >= grenze_) {
                karte_.clear();
                letzte_ = nullptr;
            }
            Antwort a = rechnen();   // an error keeps nothing
            it = karte_.emplace(schlüssel_, std::move(a)).first;
        }
        letzteEin_.swap(schlüssel_);
        letzte_ = &it->second;
        return *letzte_;
    }

private:
    size_t grenze_;
    std::unordered_map<std::string, Antwort> karte_;
    std::string schlüssel_, letzteEin_;
    const Antwort* letzte_ = nullptr;
};

// A key of two texts for a Gedächtnis (the length of the first keeps them apart).
std::string_view Paar(std::string& puffer, std::string_view a, std::string_view b)
{
    puffer.clear();
    const std::uint32_t n = static_cast<std::uint32_t>(a.size());
    puffer.append(reinterpret_cast<const char*>(&n), sizeof n);
    puffer.append(a);
    puffer.append(b);
    return puffer;
}

// QString::mid and QString::left on texts of single-byte characters.
std::string_view Mitte(std::string_view s, size_t anfang, size_t länge)
{
    return anfang >= s.size() ? std::string_view() : s.substr(anfang, länge);
}
std::string_view Links(std::string_view s, size_t länge) { return s.substr(0, std::min(länge, s.size())); }

// A count with leading zeros to at least `stellen` digits ("0000" of a whole number >= 0).
void NullenAnhängen(long long n, int stellen, std::string& ziel)
{
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    const int länge = static_cast<int>(r.ptr - b);
    if (länge < stellen)
        ziel.append(static_cast<size_t>(stellen - länge), '0');
    ziel.append(b, r.ptr);
}
void NullenAnhängen(long long n, int stellen, QString& ziel)
{
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    const int länge = static_cast<int>(r.ptr - b);
    for (int k = länge; k < stellen; ++k)
        ziel += QLatin1Char('0');
    ziel += QLatin1StringView(b, r.ptr - b);
}

// The steps of a row in their order, and the step marks the run's error handler shows.
namespace st {
enum : int {
    Flurstückskennzeichen, LfdNummer, Eigentümerposition, Geburtsdatum, Nutzung, Klassifizierung, Landkreis, Dienststelle,
    Amtsgericht, Bundesland, Flurstück, Original, Fläche, Name, Straße, AntragsNr, Ort, AnteilGrundstück,
    AnteilSondereigentum, BOV, RechtsHochwert, System, Aufnehmen, Anzahl
};
}  // namespace st
const char* const kMarken[] = {
    "Flurstückskennzeichen", "lfd. Nummer zuweisen", "Eigentümerposition", "Geburtsdatum",
    "Nutzungsart und Nutzung_tatsächlich", "Angaben_Klassifizierung", "Landkreis", "Diensstelle,Katasteramt",
    "Amtsgericht", "Bundesland", "Flurstück", "Flurstück Original", "Fläche", "Name", "Straße", "AntragsNr", "Ort",
    "Anteil_Grundstück", "Anteil_Sondereigentum", "sonstigesBOV", "Rechts-Hochwert", "amtliches_System",
    "amtliches_System",
};
static_assert(std::size(kMarken) == st::Anzahl);

// The name columns come from lookups in the database, made on the stage's own thread.
constexpr int kNamensspalten[] = {sp::Landkreis, sp::Dienststelle, sp::Amtsgericht, sp::Land};
constexpr auto kNamensplatz = [] {
    std::array<int, 64> p{};
    p.fill(-1);
    for (size_t k = 0; k < std::size(kNamensspalten); ++k)
        p[static_cast<size_t>(kNamensspalten[k])] = static_cast<int>(k);
    return p;
}();
constexpr std::uint32_t kKeinName = 0xFFFFFFFFu;

// The values the stage wrote for one row. `daten` holds, for each column of `maske` in
// column order, the end of its value (4 bytes, counted from the first value), then the
// values one after the other; the name columns are kept apart, by number of their text.
struct ZeilenÄnderung
{
    std::int64_t rowid = 0;
    const char* daten = nullptr;
    std::uint64_t maske = 0;
    std::array<std::uint32_t, std::size(kNamensspalten)> namen{kKeinName, kKeinName, kKeinName, kKeinName};

    std::string_view Wert(int spalte) const
    {
        const std::uint64_t bit = std::uint64_t{1} << spalte;
        const int vor = std::popcount(maske & (bit - 1));
        const int alle = std::popcount(maske);
        std::uint32_t von = 0, bis = 0;
        if (vor > 0)
            std::memcpy(&von, daten + 4 * (vor - 1), 4);
        std::memcpy(&bis, daten + 4 * vor, 4);
        return std::string_view(daten + 4 * alle + von, bis - von);
    }
};

// Per column: in how many rows it was written, and whether with one value throughout; a
// column with one value in every row is set to it without asking row by row.
struct Spaltenbild
{
    std::array<size_t, 64> anzahl{};
    std::array<std::string_view, 64> erster{};
    std::uint64_t verschieden = 0;

    void Zählen(int s, std::string_view w)
    {
        const std::uint64_t bit = std::uint64_t{1} << s;
        if (anzahl[static_cast<size_t>(s)]++ == 0)
            erster[static_cast<size_t>(s)] = w;
        else if (!(verschieden & bit) && w != erster[static_cast<size_t>(s)])
            verschieden |= bit;
    }
    void Dazu(const Spaltenbild& o)
    {
        for (size_t s = 0; s < 64; ++s) {
            if (o.anzahl[s] == 0)
                continue;
            if (anzahl[s] == 0)
                erster[s] = o.erster[s];
            else if (o.erster[s] != erster[s])
                verschieden |= std::uint64_t{1} << s;
            anzahl[s] += o.anzahl[s];
        }
        verschieden |= o.verschieden;
    }
};

// What the steps of every row read besides the row, fixed for the stage.
struct Vorgaben
{
    std::string ohneVerteilung, ohnePrüfung, antrag, epsgAuswahlText;
    QString epsgAuswahl;
    bool mitAuswahl = false, keineBerechnung = false;
    int nurTatsächlich = 0, flächenAnpassung = 0;
};

// An error of a step, reported by the stage's own thread in row and step order.
struct Schrittfehler
{
    size_t position;   // in the order of the rows
    int schritt;
    std::exception_ptr fehler;
};

// The steps of a range of rows (in their order) that depend on the row alone. Ranges are
// worked on side by side; what touches the database, the window or the run's error
// handler is left to the stage's own thread, which goes through the rows afterwards.
struct Teilarbeit
{
    const OrdnungsTabelle* tabelle = nullptr;
    const Vorgaben* v = nullptr;
    std::vector<ZeilenÄnderung>* änderungen = nullptr;   // by position in storage order
    size_t von = 0, bis = 0;

    std::vector<QString> protokoll;        // per row of the range; null where its step failed
    std::vector<Schrittfehler> fehler;
    Ablage ablage;
    Spaltenbild bild;
    std::exception_ptr abbruch;

    void Rechnen();

private:
    struct Texte
    {
        std::string a, b;
    };
    Utf8Schreiber utf8;
    Gedächtnis<std::optional<std::string>> geburtsdatum, fläche, anteil, sondereigentum;
    Gedächtnis<Texte> landnutzung, system;
    Gedächtnis<Texte> ringMitte{1};
    Gedächtnis<bool> nennerNullen;
    std::string paar, satz;
    std::array<std::string, sp::Anzahl> aus;
    std::uint64_t maske = 0;

    void S(int s, std::string_view w)
    {
        aus[static_cast<size_t>(s)].assign(w);
        maske |= std::uint64_t{1} << s;
    }
    std::string& Ziel(int s)
    {
        maske |= std::uint64_t{1} << s;
        aus[static_cast<size_t>(s)].clear();
        return aus[static_cast<size_t>(s)];
    }
    void Aufnehmen(ZeilenÄnderung& z);
};

void Teilarbeit::Aufnehmen(ZeilenÄnderung& z)
{
    const int alle = std::popcount(maske);
    satz.assign(static_cast<size_t>(4 * alle), '\0');
    std::uint32_t ende = 0;
    int k = 0;
    for (std::uint64_t m = maske; m; m &= m - 1, ++k) {
        const std::string& w = aus[static_cast<size_t>(std::countr_zero(m))];
        ende += static_cast<std::uint32_t>(w.size());
        std::memcpy(satz.data() + 4 * k, &ende, 4);
        satz += w;
    }
    z.daten = ablage.Ablegen(satz).data();
    z.maske = maske;
    for (std::uint64_t m = maske; m; m &= m - 1) {
        const int s = std::countr_zero(m);
        bild.Zählen(s, z.Wert(s));
    }
}

void Teilarbeit::Rechnen()
{
    try {
        const auto& ordnung = tabelle->Ordnung();
        std::array<Feld, std::size(kGelesen)> feld;
        auto W = [&](int s) -> const Feld& { return feld[static_cast<size_t>(kPlatz[static_cast<size_t>(s)])]; };
        protokoll.assign(bis - von, QString());

        // The key of the row before the range, and the owner position it reached.
        std::string vorherFkz;
        long long position = 0;
        if (von > 0) {
            tabelle->Werte(ordnung[von - 1], feld.data());
            vorherFkz.assign(W(sp::Flurstückskennzeichen).text);
            position = 1;
            for (size_t q = von - 1; q > 0; --q) {
                tabelle->Werte(ordnung[q - 1], feld.data());
                if (W(sp::Flurstückskennzeichen).text != vorherFkz)
                    break;
                ++position;
            }
        }

        QString fkzText;
        std::string fkzVon;
        bool fkzGültig = false;
        for (size_t pos = von; pos < bis; ++pos) {
            const long long i = static_cast<long long>(pos) + 1;
            tabelle->Werte(ordnung[pos], feld.data());
            maske = 0;
            const std::string_view fkz = W(sp::Flurstückskennzeichen).text;
            auto schritt = [&](int nr, auto&& arbeit) {
                try {
                    arbeit();
                } catch (...) {
                    fehler.push_back({pos, nr, std::current_exception()});
                }
            };

            schritt(st::Flurstückskennzeichen, [&] {
                if (!fkzGültig || fkz != fkzVon) {
                    fkzText = Q(fkz);
                    fkzVon.assign(fkz);
                    fkzGültig = true;
                }
                const QString uhr = Uhrzeit();
                QString z;
                z.reserve(uhr.size() + 26 + fkzText.size());
                z += uhr;
                z += QLatin1StringView(", Zeile ALKIS: ");
                NullenAnhängen(i, 5, z);
                z += QLatin1StringView(",FKZ: ");
                z += fkzText;
                protokoll[pos - von] = std::move(z);
            });
            // The running number is the row number.
            schritt(st::LfdNummer, [&] { NullenAnhängen(i, 4, Ziel(sp::IDlfd_Nr)); });
            schritt(st::Eigentümerposition, [&] {
                position = (fkz == vorherFkz) ? position + 1 : 1;
                NullenAnhängen(position, 4, Ziel(sp::Eigentümerposition));
                vorherFkz.assign(fkz);
            });
            schritt(st::Geburtsdatum, [&] {
                const std::string_view g = W(sp::Geburtsdatum).text;
                const auto& d = geburtsdatum.Wert(g, [&]() -> std::optional<std::string> {
                    const QString q = Q(g);
                    if (!q.contains(QLatin1Char('-')))
                        return std::nullopt;
                    return utf8.Text(TextFeld(q, 3, QStringLiteral("-")) + QLatin1Char('.') +
                                     TextFeld(q, 2, QStringLiteral("-")) + QLatin1Char('.') +
                                     TextFeld(q, 1, QStringLiteral("-")));
                });
                if (d)
                    S(sp::Geburtsdatum, *d);
            });
            schritt(st::Nutzung, [&] {
                const std::string_view nt = W(sp::Nutzung_tatsächlich).text;
                if (!nt.empty()) {
                    const std::string_view na = W(sp::Nutzungsart).text;
                    const Texte& r = landnutzung.Wert(Paar(paar, nt, na), [&] {
                        const auto [a, b] = Landnutzung(Q(nt), Q(na), v->nurTatsächlich);
                        return Texte{utf8.Text(a), utf8.Text(b)};
                    });
                    S(sp::Nutzung_tatsächlich, r.a);
                    S(sp::Nutzungsart, r.b);
                }
                if (v->flächenAnpassung != 1)
                    S(sp::Flächendifferenz, v->ohneVerteilung);
            });
            schritt(st::Klassifizierung, [&] {
                if (!W(sp::Bodenart).null)
                    S(sp::Angaben_Klassifizierung, W(sp::Bodenart).text);
            });
            // Numerator and denominator of the key; a key of other than single-byte
            // characters takes the way through QString.
            const bool fkzAscii = NurAscii(fkz);
            schritt(st::Flurstück, [&] {
                if (fkzAscii) {
                    const std::string_view zähler = Mitte(fkz, 9, 5), nenner = Mitte(fkz, 14, 4);
                    const bool nullen = nennerNullen.Wert(nenner, [&] {
                        const QString n = Q(nenner);
                        double d = 0;
                        return !(Val(n) > 0) && ZahlLesen(n.trimmed(), &d);
                    });
                    std::string& o = Ziel(sp::Flurstück);
                    o.assign(zähler);
                    o += '/';
                    o.append(nullen ? std::string_view("0000") : nenner);
                    return;
                }
                const QString t = Q(fkz);
                const QString zähler = t.mid(9, 5), nenner = t.mid(14, 4);
                double d = 0;
                if (Val(nenner) > 0)
                    S(sp::Flurstück, utf8.Text(zähler + QLatin1Char('/') + nenner));
                else if (ZahlLesen(nenner.trimmed(), &d))
                    S(sp::Flurstück, utf8.Text(zähler + QStringLiteral("/0000")));
                else
                    S(sp::Flurstück, utf8.Text(zähler + QLatin1Char('/') + nenner));
            });
            schritt(st::Original, [&] {
                if (fkzAscii) {
                    std::string& o = Ziel(sp::FKZ_Original);
                    if (Mitte(fkz, 14, 4) == "0000") {
                        o.assign(Links(fkz, 14));
                        o += "______";
                    } else {
                        o.assign(Links(fkz, 18));
                        o += "__";
                    }
                    return;
                }
                const QString t = Q(fkz);
                if (t.mid(14, 4) == QLatin1String("0000"))
                    S(sp::FKZ_Original, utf8.Text(t.left(14) + QStringLiteral("______")));
                else
                    S(sp::FKZ_Original, utf8.Text(t.left(18) + QStringLiteral("__")));
            });
            schritt(st::Fläche, [&] {
                const std::string_view fl = W(sp::Fläche).text;
                const auto& t = fläche.Wert(fl, [&]() -> std::optional<std::string> {
                    const QString q = Q(fl);
                    double w = 0;
                    if (!q.isEmpty() && ZahlLesen(q.trimmed(), &w))
                        return utf8.Text(ZahlFormat(w, QStringLiteral("0000000.00")));
                    return std::nullopt;
                });
                if (t)
                    S(sp::Fläche, *t);
            });
            schritt(st::Name, [&] {
                const std::string_view name = W(sp::Name).text;
                S(sp::Nachname_sonstiges, name);
                const std::string_view vorname = W(sp::Vorname_sonstiges).text;
                if (!vorname.empty()) {
                    std::string& o = Ziel(sp::Name);
                    o.assign(name);
                    o += ", ";
                    o.append(vorname);
                }
                const std::string_view zusatz = W(sp::Namenszusatz).text;
                std::string& z = Ziel(sp::Namenszusatz);
                if (!zusatz.empty()) {
                    z.assign("geb. ");
                    z.append(zusatz);
                }
            });
            schritt(st::Straße, [&] {
                std::string& o = Ziel(sp::Straße);
                o.assign(W(sp::Strassenname).text);
                o += ' ';
                o.append(W(sp::Hausnummer).text);
            });
            schritt(st::AntragsNr, [&] { S(sp::AntragsNr, v->antrag); });
            schritt(st::Ort, [&] {
                std::string& o = Ziel(sp::Ort);
                o.assign(W(sp::PLZ).text);
                o += ' ';
                o.append(W(sp::Ort).text);
            });
            schritt(st::AnteilGrundstück, [&] {
                const std::string_view a = W(sp::Anteil_Grundstück).text;
                const auto& t = anteil.Wert(a, [&]() -> std::optional<std::string> {
                    const QString q = Q(a);
                    if (!q.contains(QLatin1Char(' ')))
                        return std::nullopt;
                    return utf8.Text(ZahlText(Val(TextFeld(q, 1, QStringLiteral(" ")))) + QLatin1Char('/') +
                                     ZahlText(Val(TextFeld(q, 2, QStringLiteral(" ")))));
                });
                if (t)
                    S(sp::Anteil_Grundstück, *t);
            });
            schritt(st::AnteilSondereigentum, [&] {
                S(sp::Anteil_Sondereigentum, std::string_view());
                const std::string_view zt = W(sp::Anteil_Zähler).text, nt = W(sp::Anteil_Nenner).text;
                const auto& t = sondereigentum.Wert(Paar(paar, zt, nt), [&]() -> std::optional<std::string> {
                    const QString zä = TrimZeichen(Q(zt), QStringLiteral(" "));
                    const QString ne = TrimZeichen(Q(nt), QStringLiteral(" "));
                    if (zä.isEmpty())
                        return std::nullopt;
                    if (!ne.isEmpty())
                        return utf8.Text(ZahlText(Val(zä)) + QLatin1Char('/') + ZahlText(Val(ne)));
                    return utf8.Text(ZahlText(Val(zä)));
                });
                if (t)
                    S(sp::Anteil_Sondereigentum, *t);
            });
            schritt(st::BOV, [&] {
                if (v->keineBerechnung)
                    S(sp::sonstigesBOV, v->ohnePrüfung);
            });
            schritt(st::RechtsHochwert, [&] {
                if (!NurLeerzeichen(W(sp::Rechtswert).text))
                    return;
                const std::string_view ring = W(sp::UmringFlurstück).text;
                const Texte& p = ringMitte.Wert(ring, [&] {
                    const KoordPunkt p = KoordStringMittelpunkt(Q(ring));
                    return Texte{utf8.Text(ZahlText(p.Rechtswert)), utf8.Text(ZahlText(p.Hochwert))};
                });
                S(sp::Rechtswert, p.a);
                S(sp::Hochwert, p.b);
            });
            schritt(st::System, [&] {
                const std::string_view quelle = v->mitAuswahl ? std::string_view(v->epsgAuswahlText) : W(sp::EPSG).text;
                const Texte& r = system.Wert(quelle, [&] {
                    const QString q = v->mitAuswahl ? v->epsgAuswahl : Q(quelle);
                    return Texte{utf8.Text(TextFeld(q, 2, QStringLiteral("_"))), utf8.Text(TextFeld(q, 1, QStringLiteral("_")))};
                });
                S(sp::MKZ, r.a);
                S(sp::EPSG, r.b);
            });
            // The written values wait for the update pass.
            schritt(st::Aufnehmen, [&] { Aufnehmen((*änderungen)[ordnung[pos]]); });
        }
    } catch (...) {
        abbruch = std::current_exception();
    }
}

// The written values of all rows and the one UPDATE that stores them: an SQL function
// hands each written value (UTF-8) to SQLite's own pass over the table, which costs a
// fraction of one bound statement per row.
struct Änderungen
{
    std::vector<ZeilenÄnderung> zeilen;   // by rowid
    std::vector<std::string> namen;        // the texts of the name columns, each once
    std::uint64_t spalten = 0;             // columns written in any row
    Spaltenbild bild;
    size_t aktuell = 0;

    // The pass goes through the table in rowid order: the current row or the next one.
    const ZeilenÄnderung* Finden(std::int64_t rowid)
    {
        if (aktuell < zeilen.size()) {
            if (zeilen[aktuell].rowid == rowid)
                return &zeilen[aktuell];
            if (aktuell + 1 < zeilen.size() && zeilen[aktuell + 1].rowid == rowid)
                return &zeilen[++aktuell];
        }
        auto it = std::lower_bound(zeilen.begin(), zeilen.end(), rowid,
                                   [](const ZeilenÄnderung& z, std::int64_t r) { return z.rowid < r; });
        if (it == zeilen.end() || it->rowid != rowid)
            return nullptr;
        aktuell = static_cast<size_t>(it - zeilen.begin());
        return &*it;
    }

    // katavo_ordnen(rowid, column, current value); without the current value the column
    // is written in every row.
    static void Funktion(sqlite3_context* k, int n, sqlite3_value** arg)
    {
        auto* selbst = static_cast<Änderungen*>(sqlite3_user_data(k));
        const int spalte = sqlite3_value_int(arg[1]);
        if (spalte >= 0 && spalte < 64)
            if (const ZeilenÄnderung* z = selbst->Finden(sqlite3_value_int64(arg[0]))) {
                const int platz = kNamensplatz[static_cast<size_t>(spalte)];
                if (platz >= 0) {
                    const std::uint32_t nr = z->namen[static_cast<size_t>(platz)];
                    if (nr != kKeinName) {
                        const std::string& t = selbst->namen[nr];
                        sqlite3_result_text(k, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
                        return;
                    }
                } else if (z->maske & (std::uint64_t{1} << spalte)) {
                    const std::string_view t = z->Wert(spalte);
                    sqlite3_result_text(k, t.empty() ? "" : t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
                    return;
                }
            }
        if (n == 3)
            sqlite3_result_value(k, arg[2]);
        else
            sqlite3_result_error(k, "katavo_ordnen: row without value", -1);
    }

    void Anwenden(Datenbank& db, const QString& tabelle, const QStringList& auswahl)
    {
        if (zeilen.empty() || spalten == 0)
            return;
        QStringList sets;
        std::vector<std::string_view> gebunden;
        for (int s = 0; s < auswahl.size(); ++s) {
            const std::uint64_t bit = std::uint64_t{1} << s;
            if (!(spalten & bit))
                continue;
            const bool überall = bild.anzahl[static_cast<size_t>(s)] == zeilen.size();
            if (überall && !(bild.verschieden & bit)) {
                gebunden.push_back(bild.erster[static_cast<size_t>(s)]);
                sets << QStringLiteral("%1 = ?%2").arg(auswahl[s]).arg(gebunden.size());
            } else if (überall) {
                sets << QStringLiteral("%1 = katavo_ordnen(rowid, %2)").arg(auswahl[s]).arg(s);
            } else {
                sets << QStringLiteral("%1 = katavo_ordnen(rowid, %2, %1)").arg(auswahl[s]).arg(s);
            }
        }
        if (!std::is_sorted(zeilen.begin(), zeilen.end(),
                            [](const ZeilenÄnderung& a, const ZeilenÄnderung& b) { return a.rowid < b.rowid; }))
            std::sort(zeilen.begin(), zeilen.end(),
                      [](const ZeilenÄnderung& a, const ZeilenÄnderung& b) { return a.rowid < b.rowid; });
        aktuell = 0;
        sqlite3* h = db.Handle();
        for (int n : {2, 3})
            sqlite3_create_function_v2(h, "katavo_ordnen", n, SQLITE_UTF8, this, &Funktion, nullptr, nullptr, nullptr);
        struct Abmelden
        {
            sqlite3* h;
            ~Abmelden()
            {
                for (int n : {2, 3})
                    sqlite3_create_function_v2(h, "katavo_ordnen", n, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
            }
        } abmelden{h};
        Anweisung a = db.Vorbereiten(QStringLiteral("UPDATE %1 SET %2").arg(tabelle, sets.join(QLatin1String(", "))));
        for (size_t b = 0; b < gebunden.size(); ++b)
            a.BindenUtf8(static_cast<int>(b) + 1, gebunden[b].empty() ? "" : gebunden[b].data(),
                         static_cast<int>(gebunden[b].size()));
        a.Ausführen();
    }
};

}  // namespace

bool DatenOrdnen(Datenbank& db)
{
    auto& f = ZusammenstellungFenster();
    Marken& m = LaufMarken();
    // Stage start.
    Label(QStringLiteral("Daten ordnen..."));
    Balken2(5);
    Log(QStringLiteral(", Daten ordnen..."));
    Versuch([] { Protokoll(QStringLiteral(", Daten ordnen...")); });
    Ereignisse();
    Versuch([&] {
        const QString zone = EPSGZone;
        EPSGZoneNr = GanzzahlAbgeschnittenInt(Val(f.chkSQLMeridianKZ == 1 ? zone.right(2) : zone.right(1)));
    });
    const QString gerichte = DateiLesen(ZusammenstellungConfigPfad(QStringLiteral("ALKIS_Amtsgerichte.dat")));

    // Columns the stage writes that the mapping script did not create: added empty, so
    // that the stage does not fail on every row.
    for (const char* s : kPflichtspalten) {
        const QString name = QString::fromUtf8(s);
        if (!DAO_FieldExists(db, ALKISTabellenName, name))
            DAO_CreateField(db, ALKISTabellenName, name, dbText, 0);
    }

    QStringList spalten;
    for (const char* s : kPflichtspalten)
        spalten << QString::fromUtf8(s);
    QStringList auswahl;
    for (const QString& s : spalten)
        auswahl << Bezeichner(s);
    const QString tab = Bezeichner(ALKISTabellenName);

    // Whether there are rows at all; how many the reading tells (counting them would be a
    // pass of its own over the wide table).
    long long anzahl = 0;
    Versuch([&] { anzahl = db.Einzelwert(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(tab)).Ganzzahl(); });
    if (anzahl == 0) {
        // One line says that there is nothing to order; no database error stands before it.
        Ereignisse();
        Meldungen().Zeigen(QStringLiteral("Keine Daten vorhanden!   "), QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler,
                           Antwort::Ok);
        MsgBoxAntwort = QStringLiteral("1");
        Log(QStringLiteral(", ERR: keine Daten vorhanden, ALKIS-Zusammenstellung..."));
        Versuch([] { Protokoll(QStringLiteral(", ERR: keine Daten vorhanden, ALKIS-Zusammenstellung...")); });
        ALKISZusammenstellungLäuft = false;
        return false;
    }

    f.LstProtokoll.clear();
    m.stufe = QStringLiteral("5");
    m.kontext.clear();

    Namensuche namen(db);
    Transaktion t(db);
    OrdnungsTabelle tabelle;
    {
        QStringList schlüssel, werte;
        for (int s : kSortierung)
            schlüssel << spalten[s];
        for (int s : kGelesen)
            werte << spalten[s];
        tabelle.Lesen(db, ALKISTabellenName, schlüssel, werte, kPlatz[sp::UmringFlurstück], kPlatz[sp::Rechtswert]);
    }
    const size_t zeilen = tabelle.Zeilen();
    const auto& ordnung = tabelle.Ordnung();
    Balken1(0, static_cast<int>(zeilen));

    Utf8Schreiber utf8;
    Vorgaben v;
    v.ohneVerteilung = utf8.Text(QStringLiteral("ohne Verteilung"));
    v.ohnePrüfung = utf8.Text(QStringLiteral("... ohne Prüfung"));
    v.antrag = utf8.Text(Antragsnummer);
    v.mitAuswahl = !EPSGAuswahl.isEmpty();
    v.epsgAuswahl = EPSGAuswahl;
    v.epsgAuswahlText = utf8.Text(EPSGAuswahl);
    v.keineBerechnung = f.chkMitNaBerechnung != 1 && f.chkQuickNaBerechnung != 1 && f.chkQuickBSBerechnung != 1 &&
                        f.chkQuickBROBBerechnung != 1;
    v.nurTatsächlich = f.chkNutzung_tatsächlich;
    v.flächenAnpassung = f.chkMitFlächenAnpassung;

    Änderungen änderungen;
    änderungen.zeilen.resize(zeilen);
    for (size_t r = 0; r < zeilen; ++r)
        änderungen.zeilen[r].rowid = tabelle.RowId(r);

    // The steps that depend on the row alone, for ranges of rows side by side.
    const size_t teile = Teile(zeilen);
    std::vector<Teilarbeit> arbeit(teile);
    for (size_t k = 0; k < teile; ++k) {
        Teilarbeit& a = arbeit[k];
        a.tabelle = &tabelle;
        a.v = &v;
        a.änderungen = &änderungen.zeilen;
        a.von = zeilen * k / teile;
        a.bis = zeilen * (k + 1) / teile;
    }
    Nebenläufig(teile, [&](size_t k) { arbeit[k].Rechnen(); });
    for (const Teilarbeit& a : arbeit)
        if (a.abbruch)
            std::rethrow_exception(a.abbruch);

    // Then row by row in order: progress, protocol line, the errors of the steps, and the
    // name lookups in their place among the steps.
    Gedächtnis<std::optional<std::uint32_t>> landkreis, land;
    Gedächtnis<std::uint32_t> dienststelle;
    struct Gericht
    {
        std::uint32_t name = kKeinName;
        bool jedesMal = false;   // a key with ";" is bad input that is reported on every row
        QString schlüssel;
    };
    Gedächtnis<Gericht> gericht;
    std::string dienststellenPaar;
    // The court of the court table; where it names none, the office of the delivery that
    // the key names.
    const Lieferdienststellen lieferung(db);
    auto gerichtsname = [&](const QString& schlüssel) {
        QString name = ZuordnungDat(schlüssel, QStringLiteral("1"), QString(), QStringLiteral("2"), QStringLiteral("="), gerichte);
        if (name.isEmpty())
            if (const Lieferdienststellen::Stelle* s = lieferung.FürSchlüssel(schlüssel, Lieferdienststellen::kGrundbuchamt))
                name = s->Bezeichnung();
        return name;
    };
    std::unordered_map<std::string, std::uint32_t> namensnummer;
    auto Namensnummer = [&](std::string text) -> std::uint32_t {
        auto it = namensnummer.find(text);
        if (it != namensnummer.end())
            return it->second;
        const auto nr = static_cast<std::uint32_t>(änderungen.namen.size());
        änderungen.namen.push_back(text);
        namensnummer.emplace(std::move(text), nr);
        return nr;
    };
    std::array<size_t, std::size(kNamensspalten)> namenAnzahl{};
    std::array<std::uint32_t, std::size(kNamensspalten)> namenErster{};
    std::array<bool, std::size(kNamensspalten)> namenVerschieden{};

    std::array<Feld, std::size(kGelesen)> feld;
    auto W = [&](int s) -> const Feld& { return feld[static_cast<size_t>(kPlatz[static_cast<size_t>(s)])]; };
    long long i = 0;
    size_t teil = 0, fehlerNr = 0;
    auto melden = [&](int schritt, const std::exception_ptr& e) {
        m.schritt = QString::fromUtf8(kMarken[schritt]);
        m.fkz = Q(W(sp::Flurstückskennzeichen).text);
        m.zähler = i;
        LaufFehler(e);
    };
    for (size_t pos = 0; pos < zeilen; ++pos) {
        ++i;
        Balken1(static_cast<int>(i));
        if (i % 1000 == 0) {
            Label(QStringLiteral("Daten ordnen, Zeile: ") + QString::number(i));
            Ereignisse();
        }
        while (pos >= arbeit[teil].bis) {
            ++teil;
            fehlerNr = 0;
        }
        Teilarbeit& a = arbeit[teil];
        tabelle.Werte(ordnung[pos], feld.data());
        ZeilenÄnderung& z = änderungen.zeilen[ordnung[pos]];
        auto fehlerBis = [&](int schritt) {
            while (fehlerNr < a.fehler.size() && a.fehler[fehlerNr].position == pos && a.fehler[fehlerNr].schritt < schritt) {
                melden(a.fehler[fehlerNr].schritt, a.fehler[fehlerNr].fehler);
                ++fehlerNr;
            }
        };
        QString& zeile = a.protokoll[pos - a.von];
        if (!zeile.isNull())
            f.LstProtokoll.append(std::move(zeile));
        fehlerBis(st::Landkreis);

        auto setzen = [&](int platz, std::uint32_t nr) {
            const auto k = static_cast<size_t>(platz);
            z.namen[k] = nr;
            if (namenAnzahl[k]++ == 0)
                namenErster[k] = nr;
            else if (nr != namenErster[k])
                namenVerschieden[k] = true;
        };
        auto schritt = [&](int nr, auto&& arbeit) {
            try {
                arbeit();
            } catch (...) {
                melden(nr, std::current_exception());
            }
        };
        const bool gsNull = W(sp::Gemeindeschlüssel).null;
        const std::string_view gs = W(sp::Gemeindeschlüssel).text;
        // The name of the key's first `stellen` characters in `tabelle`, when there is one.
        auto bezeichnung = [&](const QString& tabelle, int stellen) -> std::optional<std::uint32_t> {
            const QString a = namen.Suchen(tabelle, QStringLiteral("schluessel"), QStringLiteral("bezeichnung"), Q(gs).left(stellen));
            if (a == QLatin1String("-1"))
                return std::nullopt;
            return Namensnummer(utf8.Text(a.left(255)));
        };
        schritt(st::Landkreis, [&] {
            if (gsNull)
                return;
            const auto& a = landkreis.Wert(gs, [&] { return bezeichnung(QStringLiteral("AX_KreisRegion"), 7); });
            if (a)
                setzen(0, *a);
        });
        schritt(st::Dienststelle, [&] {
            if (gsNull)
                return;
            // The parcel key begins with the key of its cadastral district, which names its
            // office where the fixed positions of the municipality key find none.
            const std::string_view gemarkung = W(sp::Flurstückskennzeichen).text.substr(0, 6);
            const std::uint32_t a = dienststelle.Wert(Paar(dienststellenPaar, gs, gemarkung), [&] {
                const QString g = Q(gs);
                QString a = namen.Suchen(QStringLiteral("AX_Dienststelle"), QStringLiteral("schluesselGesamt"),
                                         QStringLiteral("bezeichnung"), g.mid(0, 2) + QStringLiteral("00") + g.mid(3, 2));
                if (a == QLatin1String("-1")) {
                    const Lieferdienststellen::Stelle* s = lieferung.FürGemarkung(Q(gemarkung));
                    a = s ? s->Bezeichnung() : QString();
                }
                return Namensnummer(utf8.Text(a.left(255)));
            });
            setzen(1, a);
        });
        schritt(st::Amtsgericht, [&] {
            if (W(sp::buchungsblattbezirk).null)
                return;
            const std::string_view bbz = W(sp::buchungsblattbezirk).text;
            const Gericht& g = gericht.Wert(bbz, [&] {
                const QString schlüssel = namen.Suchen(QStringLiteral("AX_Buchungsblattbezirk"), QStringLiteral("schluessel"),
                                                     QStringLiteral("gehoertzu"), Q(bbz));
                Gericht g;
                if (schlüssel == QLatin1String("-1")) {
                    g.name = Namensnummer(std::string());
                } else if (schlüssel.contains(QLatin1Char(';'))) {
                    g.jedesMal = true;
                    g.schlüssel = schlüssel;
                } else {
                    g.name = Namensnummer(utf8.Text(gerichtsname(schlüssel)));
                }
                return g;
            });
            if (g.jedesMal)
                setzen(2, Namensnummer(utf8.Text(gerichtsname(g.schlüssel))));
            else
                setzen(2, g.name);
        });
        schritt(st::Bundesland, [&] {
            if (gsNull)
                return;
            const auto& a = land.Wert(gs, [&] { return bezeichnung(QStringLiteral("AX_Bundesland"), 2); });
            if (a)
                setzen(3, *a);
        });
        fehlerBis(st::Anzahl);
    }
    m.zähler = i;
    if (zeilen > 0) {
        tabelle.Werte(ordnung[zeilen - 1], feld.data());
        m.fkz = Q(W(sp::Flurstückskennzeichen).text);
    }

    // What was written where, for the update pass.
    for (const Teilarbeit& a : arbeit) {
        änderungen.bild.Dazu(a.bild);
        for (size_t s = 0; s < 64; ++s)
            if (a.bild.anzahl[s] > 0)
                änderungen.spalten |= std::uint64_t{1} << s;
    }
    for (size_t k = 0; k < std::size(kNamensspalten); ++k) {
        const auto s = static_cast<size_t>(kNamensspalten[k]);
        if (namenAnzahl[k] == 0)
            continue;
        änderungen.spalten |= std::uint64_t{1} << s;
        änderungen.bild.anzahl[s] = namenAnzahl[k];
        änderungen.bild.erster[s] = änderungen.namen[namenErster[k]];
        if (namenVerschieden[k])
            änderungen.bild.verschieden |= std::uint64_t{1} << s;
    }

    // The protocol lines are encoded for the file while the table is updated.
    const QStringList liste = f.LstProtokoll;
    auto kodiert = std::async(std::launch::async, [liste] { return ProtokollAlsAnsi(liste); });

    // The update pass: one statement over the table in its own order, each wide record
    // rewritten once; a column keeps its value where the stage wrote none for the row.
    m.schritt = QStringLiteral("Update ") + QString::number(i);
    Versuch([&] { änderungen.Anwenden(db, tab, auswahl); });
    t.Bestätigen();

    // Stage end.
    m.schritt.clear();
    Versuch([&] {
        QByteArray bytes = kodiert.get();
        ProtokollLeeren();
        if (f.LstProtokoll != liste)   // lines came or went meanwhile
            bytes = ProtokollAlsAnsi(f.LstProtokoll);
        BytesAnDateiAnhängen(ProtokollDatei, bytes, f.chkWriteAlkisProtokolldatei);
        f.LstProtokoll.clear();
    });
    Ereignisse();
    return true;
}

}  // namespace zusammenstellung
