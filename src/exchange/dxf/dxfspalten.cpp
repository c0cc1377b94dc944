#include "exchange/dxf/dxfspalten.h"

#include "exchange/dxf/dxfexport_intern.h"

#include <charconv>
#include <sqlite3.h>

std::string_view DXFRoh(const Anweisung& a, int i)
{
    sqlite3_stmt* s = a.Handle();
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    if (!t)
        return {};
    return {t, size_t(sqlite3_column_bytes(s, i))};
}

bool DXFZahlSchnell(std::string_view text, double* wert)
{
    // Only the plain form "-ddd.ddd": there the strict reading of the number code gives
    // the correctly rounded value of the digits, as std::from_chars does. Anything else
    // (blanks, exponents, "&H") takes the number code itself.
    const char* p = text.data();
    const char* e = p + text.size();
    const char* q = p;
    if (q < e && *q == '-')
        ++q;
    const char* ziffern = q;
    while (q < e && *q >= '0' && *q <= '9')
        ++q;
    if (q == ziffern)
        return false;
    if (q < e && *q == '.') {
        const char* nach = ++q;
        while (q < e && *q >= '0' && *q <= '9')
            ++q;
        if (q == nach)
            return false;
    }
    if (q != e)
        return false;
    return std::from_chars(p, e, *wert).ec == std::errc();
}

double DXFZahlLangsam(std::string_view text, const char* feld, const QString& satz)
{
    return DXFZahl(QString::fromUtf8(text.data(), qsizetype(text.size())), QString::fromLatin1(feld), satz);
}

void DXFNameAusUtf8(DXFName& name, std::string_view utf8, bool layer)
{
    bool einfach = !utf8.empty();
    for (char c : utf8)
        if (c < 0x20 || c > 0x7e)
            einfach = false;
    if (einfach) {
        name.SetzenRoh(utf8);
        return;
    }
    name.Setzen(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), layer);
}

std::pair<int, int> DXFCodes::EbeneArt(std::string_view code)
{
    for (const auto& c : codes)
        if (c.first == code)
            return c.second;
    int ebene = 0, art = 0;
    DXFEbeneArt(QString::fromUtf8(code.data(), qsizetype(code.size())), ebene, art);
    // A file with very many distinct codes must not make the search slow: the list stays short.
    if (codes.size() >= 64)
        codes.erase(codes.begin());
    codes.emplace_back(std::string(code), std::make_pair(ebene, art));
    return {ebene, art};
}

const DXFName& DXFCodes::Layer(std::string_view name)
{
    for (const auto& l : layer)
        if (l.first == name)
            return l.second;
    if (layer.size() >= 64)
        layer.erase(layer.begin());
    DXFName n;
    DXFNameAusUtf8(n, name, true);
    layer.emplace_back(std::string(name), std::move(n));
    return layer.back().second;
}
