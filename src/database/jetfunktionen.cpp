// Jet's functions of the SQL dialect, registered on every connection with Jet's meaning.
//
// The functions a mapping script calls once per row (IIf, Nz, concat, the text functions)
// work on SQLite's values directly: a value that Jet hands on unchanged is handed on as it
// is, and text is taken as its UTF-8 bytes where these are exactly what decoding and
// encoding again would give. Only the cases that need Unicode rules (case mapping beyond
// ASCII, characters outside the BMP that count twice) go the way over Wert and QString, so
// every result is the same as on that way.
#include "database/dao.h"
#include "database/dao_intern.h"

#include "common/zahl.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {
using Args = std::vector<Wert>;

QString UngültigesArgument() { return QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument"); }
QString NullUnzulässig() { return QStringLiteral("Unzulässige Verwendung von Null"); }

// Jet's Mid/Left/Right work on characters, Null in gives Null out.
Wert Mid(const Args& a)
{
    if (a[0].IstNull())
        return Wert();
    QString s = a[0].Text();
    std::int64_t start = a[1].Ganzzahl();
    if (start < 1)
        throw DBFehler(5, UngültigesArgument());
    if (a.size() > 2) {
        std::int64_t n = a[2].Ganzzahl();
        if (n < 0)
            throw DBFehler(5, UngültigesArgument());
        return Wert(s.mid(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(n)));
    }
    return Wert(s.mid(static_cast<qsizetype>(start - 1)));
}

Wert Left(const Args& a)
{
    if (a[0].IstNull())
        return Wert();
    return Wert(a[0].Text().left(static_cast<qsizetype>(std::max<std::int64_t>(0, a[1].Ganzzahl()))));
}

Wert Right(const Args& a)
{
    if (a[0].IstNull())
        return Wert();
    return Wert(a[0].Text().right(static_cast<qsizetype>(std::max<std::int64_t>(0, a[1].Ganzzahl()))));
}

Wert UCase(const Args& a) { return a[0].IstNull() ? Wert() : Wert(a[0].Text().toUpper()); }
Wert LCase(const Args& a) { return a[0].IstNull() ? Wert() : Wert(a[0].Text().toLower()); }

void NullVerbieten(const Wert& w)
{
    if (w.IstNull())
        throw DBFehler(94, NullUnzulässig());
}

// The number of a value for CDbl and CLng: a text must be a number as a whole.
double Zahlwert(const Wert& w)
{
    double z = 0;
    if (w.art() == Wert::Art::Text) {
        if (!ZahlLesen(w.Text().trimmed(), &z))
            throw DBFehler(13, QStringLiteral("Typen unverträglich"));
        return z;
    }
    NullVerbieten(w);
    return w.Zahl();
}

// --- direct functions ---------------------------------------------------------------------

// A function over Wert arguments, called from a direct function for the rare cases.
template <Wert (*F)(const Args&)>
void ÜberWert(sqlite3_context* c, int n, sqlite3_value** w)
{
    Args a;
    a.reserve(n);
    for (int i = 0; i < n; ++i)
        a.push_back(WertAusSqlite(w[i]));
    try {
        SqliteErgebnis(c, F(a));
    } catch (const DBFehler& e) {
        SqliteFehler(c, e.beschreibung);
    }
}

// No exception may leave a function into SQLite's C code.
template <void (*F)(sqlite3_context*, int, sqlite3_value**)>
void Sicher(sqlite3_context* c, int n, sqlite3_value** w)
{
    try {
        F(c, n, w);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(c);
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

bool NurAscii(const unsigned char* p, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

bool NurAscii(std::string_view t) { return NurAscii(reinterpret_cast<const unsigned char*>(t.data()), t.size()); }

// True when decoding the bytes as UTF-8 and encoding them again gives the same bytes: they
// are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) and do
// not begin with a byte-order mark, which decoding drops.
bool UnverändertUtf8(const unsigned char* p, std::size_t n)
{
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return false;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (!(w & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t länge;
        std::uint32_t z;
        if (b >= 0xC2 && b <= 0xDF) {
            länge = 2;
            z = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            länge = 3;
            z = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            länge = 4;
            z = b & 0x07;
        } else {
            return false;
        }
        if (n - i < länge)
            return false;
        for (std::size_t k = 1; k < länge; ++k) {
            const unsigned char f = p[i + k];
            if ((f & 0xC0) != 0x80)
                return false;
            z = (z << 6) | (f & 0x3F);
        }
        if (länge == 3 && (z < 0x800 || (z >= 0xD800 && z <= 0xDFFF)))
            return false;
        if (länge == 4 && (z < 0x10000 || z > 0x10FFFF))
            return false;
        i += länge;
    }
    return true;
}

std::string_view Bytes(const unsigned char* p, int n)
{
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
}

std::string_view Ablegen(std::string& puffer, const QByteArray& b)
{
    puffer.assign(b.constData(), static_cast<std::size_t>(b.size()));
    return puffer;
}

// The text of a value as Jet reads it (Null is empty, numbers in the program's number
// form, a blob as Latin-1), in UTF-8: the value's own bytes where they already are that
// text, else the text is made in `puffer`.
std::string_view TextVon(sqlite3_value* v, std::string& puffer)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        char z[24];
        auto r = std::to_chars(z, z + sizeof z, static_cast<long long>(sqlite3_value_int64(v)));
        puffer.assign(z, r.ptr);
        return puffer;
    }
    case SQLITE_FLOAT: return Ablegen(puffer, ZahlText(sqlite3_value_double(v)).toUtf8());
    case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        if (!p || UnverändertUtf8(p, static_cast<std::size_t>(n)))
            return Bytes(p, n);
        return Ablegen(puffer, QString::fromUtf8(reinterpret_cast<const char*>(p), n).toUtf8());
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        if (!p || NurAscii(p, static_cast<std::size_t>(n)))
            return Bytes(p, n);
        return Ablegen(puffer, QString::fromLatin1(reinterpret_cast<const char*>(p), n).toUtf8());
    }
    default: return {};
    }
}

void TextErgebnis(sqlite3_context* c, std::string_view t)
{
    sqlite3_result_text(c, t.empty() ? "" : t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// Hands a value on as the result, as it would come back from a Wert.
void Durchreichen(sqlite3_context* c, sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: sqlite3_result_int64(c, sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: sqlite3_result_double(c, sqlite3_value_double(v)); break;
    case SQLITE_TEXT: {
        std::string puffer;
        TextErgebnis(c, TextVon(v, puffer));
        break;
    }
    case SQLITE_BLOB: {
        const int n = sqlite3_value_bytes(v);
        const void* p = sqlite3_value_blob(v);
        sqlite3_result_blob(c, n > 0 && p ? p : "", p ? n : 0, SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_result_null(c);
    }
}

double TextZahl(sqlite3_value* v)
{
    return Val(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
}

// Jet's truth of a value: Null is false, a number is true unless 0, a text counts by its
// leading number.
bool Wahr(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0;
    case SQLITE_TEXT: return TextZahl(v) != 0;
    default: return false;
    }
}

// A count or position argument: an integer as it is, anything else rounded half to even.
std::int64_t Ganzzahl(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(v);
    case SQLITE_FLOAT: return GanzzahlGerade(sqlite3_value_double(v));
    case SQLITE_TEXT: return GanzzahlGerade(TextZahl(v));
    default: return GanzzahlGerade(0);
    }
}

bool IstFolgebyte(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Jet counts characters in UTF-16 units; in UTF-8 a unit begins at every byte that is no
// continuation byte, and a four-byte sequence makes two.
std::int64_t Einheiten(std::string_view t)
{
    if (NurAscii(t))
        return static_cast<std::int64_t>(t.size());
    std::int64_t n = 0;
    for (char b : t)
        n += (!IstFolgebyte(b)) + (static_cast<unsigned char>(b) >= 0xF0);
    return n;
}

bool NurBmp(std::string_view t)
{
    for (char b : t)
        if (static_cast<unsigned char>(b) >= 0xF0)
            return false;
    return true;
}

// The byte position after `zeichen` characters of a text of BMP characters (the end when
// the text is shorter).
std::size_t NachZeichen(std::string_view t, std::int64_t zeichen)
{
    std::size_t i = 0;
    while (zeichen > 0 && i < t.size()) {
        ++i;
        while (i < t.size() && IstFolgebyte(t[i]))
            ++i;
        --zeichen;
    }
    return i;
}

void IIf(sqlite3_context* c, int, sqlite3_value** w) { Durchreichen(c, Wahr(w[0]) ? w[1] : w[2]); }

void Nz1(sqlite3_context* c, int, sqlite3_value** w)
{
    if (sqlite3_value_type(w[0]) == SQLITE_NULL)
        TextErgebnis(c, {});
    else
        Durchreichen(c, w[0]);
}

void Nz2(sqlite3_context* c, int, sqlite3_value** w)
{
    Durchreichen(c, sqlite3_value_type(w[0]) == SQLITE_NULL ? w[1] : w[0]);
}

// Jet's & join: Null parts count as the empty text.
void Concat(sqlite3_context* c, int n, sqlite3_value** w)
{
    std::string s, puffer;
    for (int i = 0; i < n; ++i)
        s += TextVon(w[i], puffer);
    TextErgebnis(c, s);
}

void Len(sqlite3_context* c, int, sqlite3_value** w)
{
    if (sqlite3_value_type(w[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    std::string puffer;
    sqlite3_result_int64(c, Einheiten(TextVon(w[0], puffer)));
}

void LeftDirekt(sqlite3_context* c, int n, sqlite3_value** w)
{
    if (sqlite3_value_type(w[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    std::string puffer;
    const std::string_view t = TextVon(w[0], puffer);
    if (!NurBmp(t))
        return ÜberWert<Left>(c, n, w);
    TextErgebnis(c, t.substr(0, NachZeichen(t, Ganzzahl(w[1]))));
}

void RightDirekt(sqlite3_context* c, int n, sqlite3_value** w)
{
    if (sqlite3_value_type(w[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    std::string puffer;
    const std::string_view t = TextVon(w[0], puffer);
    if (!NurBmp(t))
        return ÜberWert<Right>(c, n, w);
    const std::int64_t anzahl = Ganzzahl(w[1]);
    const std::int64_t länge = Einheiten(t);
    TextErgebnis(c, anzahl >= länge ? t : t.substr(NachZeichen(t, länge - std::max<std::int64_t>(0, anzahl))));
}

void MidDirekt(sqlite3_context* c, int n, sqlite3_value** w)
{
    if (sqlite3_value_type(w[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    std::string puffer;
    const std::string_view t = TextVon(w[0], puffer);
    const std::int64_t start = Ganzzahl(w[1]);
    if (start < 1)
        return SqliteFehler(c, UngültigesArgument());
    std::int64_t anzahl = -1;
    if (n > 2) {
        anzahl = Ganzzahl(w[2]);
        if (anzahl < 0)
            return SqliteFehler(c, UngültigesArgument());
    }
    if (!NurBmp(t))
        return ÜberWert<Mid>(c, n, w);
    const std::string_view rest = t.substr(NachZeichen(t, start - 1));
    TextErgebnis(c, anzahl < 0 ? rest : rest.substr(0, NachZeichen(rest, anzahl)));
}

template <char (*Umsetzen)(char), Wert (*Unicode)(const Args&)>
void Schreibung(sqlite3_context* c, int n, sqlite3_value** w)
{
    if (sqlite3_value_type(w[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    std::string puffer;
    const std::string_view t = TextVon(w[0], puffer);
    if (!NurAscii(t))
        return ÜberWert<Unicode>(c, n, w);
    std::string s(t);
    for (char& z : s)
        z = Umsetzen(z);
    TextErgebnis(c, s);
}

char Groß(char z) { return z >= 'a' && z <= 'z' ? static_cast<char>(z - 'a' + 'A') : z; }
char Klein(char z) { return z >= 'A' && z <= 'Z' ? static_cast<char>(z - 'A' + 'a') : z; }

void CStr(sqlite3_context* c, int, sqlite3_value** w)
{
    if (sqlite3_value_type(w[0]) == SQLITE_NULL)
        return SqliteFehler(c, NullUnzulässig());
    std::string puffer;
    TextErgebnis(c, TextVon(w[0], puffer));
}

void ValDirekt(sqlite3_context* c, int, sqlite3_value** w)
{
    sqlite3_value* v = w[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return SqliteFehler(c, NullUnzulässig());
    case SQLITE_INTEGER: return sqlite3_result_double(c, static_cast<double>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return sqlite3_result_double(c, sqlite3_value_double(v));
    case SQLITE_TEXT: return sqlite3_result_double(c, TextZahl(v));
    default:
        return sqlite3_result_double(
            c, Val(QString::fromLatin1(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v))));
    }
}
}  // namespace

void JetFunktionenRegistrieren(Datenbank& db)
{
    SqliteFunktionRegistrieren(db, "IIf", 3, &Sicher<IIf>);
    SqliteFunktionRegistrieren(db, "Nz", 1, &Sicher<Nz1>);
    SqliteFunktionRegistrieren(db, "Nz", 2, &Sicher<Nz2>);
    SqliteFunktionRegistrieren(db, "Mid", 2, &Sicher<MidDirekt>);
    SqliteFunktionRegistrieren(db, "Mid", 3, &Sicher<MidDirekt>);
    SqliteFunktionRegistrieren(db, "Left", 2, &Sicher<LeftDirekt>);
    SqliteFunktionRegistrieren(db, "Right", 2, &Sicher<RightDirekt>);
    SqliteFunktionRegistrieren(db, "Len", 1, &Sicher<Len>);
    SqliteFunktionRegistrieren(db, "Val", 1, &Sicher<ValDirekt>);
    SqliteFunktionRegistrieren(db, "UCase", 1, &Sicher<Schreibung<Groß, UCase>>);
    SqliteFunktionRegistrieren(db, "LCase", 1, &Sicher<Schreibung<Klein, LCase>>);
    SqliteFunktionRegistrieren(db, "CStr", 1, &Sicher<CStr>);
    SqliteFunktionRegistrieren(db, "concat", -1, &Sicher<Concat>);

    db.FunktionRegistrieren(QStringLiteral("Format"), 1, [](const Args& a) { return Wert(a[0].Text()); });
    db.FunktionRegistrieren(QStringLiteral("Format"), 2, [](const Args& a) {
        if (a[0].IstNull())
            return Wert(QString());
        double z = 0;
        bool zahl = a[0].art() == Wert::Art::Ganzzahl || a[0].art() == Wert::Art::Zahl;
        if (!zahl && ZahlLesen(a[0].Text().trimmed(), &z))
            zahl = true;
        else if (zahl)
            z = a[0].Zahl();
        if (!zahl)
            return Wert(a[0].Text());
        return Wert(ZahlFormat(z, a[1].Text()));
    });
    // InStr compares like Jet's text comparison: without regard to case. 0 when not found.
    auto inStr = [](std::int64_t start, const Wert& s1, const Wert& s2) {
        if (s1.IstNull() || s2.IstNull())
            return Wert();
        if (start < 1)
            throw DBFehler(5, UngültigesArgument());
        QString a = s1.Text(), b = s2.Text();
        if (start > a.size() + 1 && !b.isEmpty())
            return Wert(0);
        if (b.isEmpty())
            return Wert(start > a.size() ? (a.isEmpty() && start == 1 ? 1 : 0) : start);
        qsizetype i = a.indexOf(b, static_cast<qsizetype>(start - 1), Qt::CaseInsensitive);
        return Wert(static_cast<std::int64_t>(i + 1));
    };
    db.FunktionRegistrieren(QStringLiteral("InStr"), 2, [inStr](const Args& a) { return inStr(1, a[0], a[1]); });
    db.FunktionRegistrieren(QStringLiteral("InStr"), 3,
                            [inStr](const Args& a) { return inStr(a[0].Ganzzahl(), a[1], a[2]); });
    db.FunktionRegistrieren(QStringLiteral("CDbl"), 1, [](const Args& a) { return Wert(Zahlwert(a[0])); });
    db.FunktionRegistrieren(QStringLiteral("CLng"), 1, [](const Args& a) {
        const double z = Zahlwert(a[0]);
        return Wert(static_cast<std::int64_t>(GanzzahlGerade(z)));   // Jet rounds halves to even
    });
}
