/*
 * Sorts GRAFBAT lines into classes and cuts them into kind, number, fields and remainder. The work
 * is done on Windows-1252 bytes through string views; most QString overloads convert, call the
 * byte form and convert the result back. Callers that go through many lines can pass their own
 * `ziel` string, which is cleared and refilled on each call. Missing parts come back as empty text
 * and not as an error.
 */
#include "exchange/grafbat_zerlegen.h"

#include "common/codepage.h"

namespace {

// substr shortens to what is there, so a line shorter than `anfang` simply compares unequal.
bool BeginntMit(std::string_view s, std::string_view anfang) { return s.substr(0, anfang.size()) == anfang; }

// Kind letters, then at least one digit, then ":".
bool ArtNummerDoppelpunkt(std::string_view s, std::string_view art)
{
    if (!BeginntMit(s, art))
        return false;
    size_t i = art.size();
    const size_t ziffern = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    return i > ziffern && i < s.size() && s[i] == ':';
}

// The view only borrows the bytes. The callers below pass a temporary, which lives to the end of
// the full expression, so the result has to be copied within it.
std::string_view Zeile(const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); }

QString Text(const std::string& s) { return VonAnsi(s.data(), qsizetype(s.size())); }

// TABs vanish even inside a value, while blanks are cut only at the ends: " a<TAB>b <TAB> "
// becomes "ab". `teil` must not point into `ziel`, which is cleared first.
void Bereinigt(std::string_view teil, std::string& ziel)
{
    ziel.clear();
    size_t a = 0, e = teil.size();
    // TABs go first, so blanks that only TABs separated from the end are cut as well.
    for (size_t i = a; i < e; ++i)
        if (teil[i] != '\t')
            ziel.push_back(teil[i]);
    size_t l = 0, r = ziel.size();
    while (l < r && ziel[l] == ' ')
        ++l;
    while (r > l && ziel[r - 1] == ' ')
        --r;
    if (l > 0 || r < ziel.size())
        ziel = ziel.substr(l, r - l);
}

}  // namespace

GrafbatKlasse GrafbatZeilenklasse(std::string_view z)
{
    // Comes first because it also catches the empty line, so that z[0] exists below.
    if (z.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return GrafbatKlasse::Leer;
    if (z[0] == '*')
        return GrafbatKlasse::Kommentar;
    if (BeginntMit(z, "Typ: "))
        return GrafbatKlasse::Typ;
    for (std::string_view p : {"PAR:", "BLATT:", "SYSTEM:", "DDEF:", "DART:", "EB:"})
        if (BeginntMit(z, p))
            return GrafbatKlasse::Parameter;
    if (BeginntMit(z, "DA: "))
        return GrafbatKlasse::Attribut;
    for (std::string_view a : {"SCH", "PK", "LI", "TE", "OO", "RA", "PB"})
        if (ArtNummerDoppelpunkt(z, a))
            return GrafbatKlasse::Satz;
    if (BeginntMit(z, "  "))
        for (std::string_view a : {"TX", "OR", "POS"})
            if (ArtNummerDoppelpunkt(z.substr(2), a))
                return GrafbatKlasse::Folge;
    return GrafbatKlasse::Unbekannt;
}

GrafbatKlasse GrafbatZeilenklasse(const QString& zeile) { return GrafbatZeilenklasse(Zeile(NachAnsi(zeile))); }

// Does not check the line: a continuation line yields its two blanks, so the class should be known
// first.
std::string_view GrafbatArt(std::string_view z)
{
    if (BeginntMit(z, "SCH"))
        return z.substr(0, 3);
    return z.substr(0, 2);
}

QString GrafbatArt(const QString& zeile) { return zeile.startsWith(QLatin1String("SCH")) ? zeile.left(3) : zeile.left(2); }

// `n` counts from 1. In "a, b,,d" field 2 is "b", while field 3 (empty) and field 5 (missing) both
// give the empty text. Double quotes are ordinary characters here and do not shield a separator.
void GrafbatFeld(std::string_view text, int n, char trenner, std::string& ziel)
{
    ziel.clear();
    if (n < 1)
        return;
    size_t anfang = 0;
    for (int i = 1; i < n; ++i) {
        const size_t p = text.find(trenner, anfang);
        if (p == std::string_view::npos)
            return;
        anfang = p + 1;
    }
    if (anfang > text.size())
        return;
    const size_t ende = text.find(trenner, anfang);
    Bereinigt(text.substr(anfang, ende == std::string_view::npos ? std::string_view::npos : ende - anfang), ziel);
}

std::string GrafbatFeld(std::string_view text, int n, char trenner)
{
    std::string s;
    GrafbatFeld(text, n, trenner, s);
    return s;
}

void GrafbatRest(std::string_view zeile, std::string& ziel)
{
    // Only the first colon separates; later ones belong to the content.
    const size_t p = zeile.find(':');
    if (p == std::string_view::npos) {
        ziel.clear();
        return;
    }
    Bereinigt(zeile.substr(p + 1), ziel);
}

std::string GrafbatElementnummer(std::string_view kopf, std::string_view art)
{
    // An empty `art` would be found at every position without moving `i` on, and the loop below
    // would not end.
    if (art.empty())
        return std::string(kopf);
    // One pass from the left: each occurrence is passed over, the text between occurrences
    // kept, and the search goes on behind it (as erasing and searching on from the same place
    // would, but without moving the rest of the head for every occurrence).
    std::string s;
    s.reserve(kopf.size());
    std::size_t i = 0;
    for (std::size_t p; (p = kopf.find(art, i)) != std::string_view::npos; i = p + art.size())
        s.append(kopf, i, p - i);
    s.append(kopf, i);
    return s;
}

QString GrafbatKopf(const QString& zeile) { return Text(GrafbatKopf(Zeile(NachAnsi(zeile)))); }
QString GrafbatRumpf(const QString& zeile) { return Text(GrafbatRumpf(Zeile(NachAnsi(zeile)))); }
QString GrafbatRest(const QString& zeile)
{
    std::string s;
    GrafbatRest(Zeile(NachAnsi(zeile)), s);
    return Text(s);
}
QString GrafbatFeld(const QString& rumpf, int n) { return Text(GrafbatFeld(Zeile(NachAnsi(rumpf)), n, ',')); }
