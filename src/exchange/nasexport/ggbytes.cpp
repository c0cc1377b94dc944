/*
 * Appends numbers, values and quoted texts to byte strings in Windows-1252. Pure ASCII input,
 * whose bytes are the same in UTF-8 and Windows-1252, is copied directly; other input goes through
 * QString and the GrafbatWert or GrafbatText rules. Both ways must replace the same characters, so
 * a change to one belongs in the other.
 */
#include "ggbytes.h"

#include "common/codepage.h"
#include "exchange/grafbat_zeilen.h"

#include <charconv>

bool GGAscii(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

void GGZahlAnhängen(std::string& z, qint64 n)
{
    // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot fail.
    // It writes no terminator, hence the end pointer.
    char puffer[24];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, n);
    z.append(puffer, r.ptr);
}

void GGAnsiAnhängen(std::string& z, const QString& text)
{
    QByteArray b;
    NachAnsiAnhängen(text, b);
    z.append(b.constData(), std::size_t(b.size()));
}

void GGWertAnhängen(std::string& z, const QString& text) { GGAnsiAnhängen(z, GrafbatWert(text)); }

std::string GGWertBytes(const QString& text)
{
    std::string b;
    GGWertAnhängen(b, text);
    return b;
}

void GGWertAnhängen(std::string& z, std::string_view utf8)
{
    if (!GGAscii(utf8)) {
        GGWertAnhängen(z, GGText(utf8));
        return;
    }
    for (char c : utf8)
        z += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
}

void GGTextAnhängen(std::string& z, std::string_view utf8)
{
    if (!GGAscii(utf8)) {
        GGAnsiAnhängen(z, GrafbatText(GGText(utf8)));
        return;
    }
    z += '"';
    // A quote inside would end the field early, so it becomes an apostrophe.
    for (char c : utf8)
        z += c == '\r' || c == '\n' || c == '\t' ? ' ' : c == '"' ? '\'' : c;
    z += '"';
}

void GGTextAnhängen(std::string& z, const QString& text)
{
    // Searched through before the first append, so `z` holds no half-written field when the other
    // way is taken.
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            GGAnsiAnhängen(z, GrafbatText(text));
            return;
        }
    z += '"';
    for (QChar q : text) {
        const char c = char(q.unicode());
        z += c == '\r' || c == '\n' || c == '\t' ? ' ' : c == '"' ? '\'' : c;
    }
    z += '"';
}

bool GGLeer(std::string_view utf8)
{
    if (!GGAscii(utf8))
        return GGText(utf8).trimmed().isEmpty();
    // These six are the ASCII characters that QString::trimmed removes, so both ways agree.
    for (char c : utf8)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return false;
    return true;
}

QStringList GGZeilenTexte(const GGZeilen& aus)
{
    QStringList zeilen;
    std::size_t anfang = 0;
    while (anfang < aus.bytes.size()) {
        const std::size_t ende = aus.bytes.find("\r\n", anfang);
        zeilen << VonAnsi(aus.bytes.data() + anfang, qsizetype(ende - anfang));
        anfang = ende + 2;
    }
    return zeilen;
}
