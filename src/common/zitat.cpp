#include "common/zitat.h"

#include "common/codepage.h"

#include <QFile>

#include <algorithm>

namespace {

// A byte of a name that is no part of a UTF-8 character is held in the text as a lone half of
// a surrogate pair of its own (U+DC80 ... U+DCFF), which decoding UTF-8 never gives.
constexpr char16_t kByteMarke = 0xDC00;

// The length of the UTF-8 character at `b` (`rest` bytes left), 0 when none begins there:
// the lead byte tells the length, the strict check the rest (no overlong form, no half of a
// surrogate pair, nothing beyond U+10FFFF).
int Utf8Länge(const char* b, qsizetype rest)
{
    const unsigned char c = static_cast<unsigned char>(b[0]);
    const int länge = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (länge == 0 || rest < länge)
        return 0;
    Utf8Prüfung p;
    return p.Block(b, länge) && p.Ende() ? länge : 0;
}

QString MitByteMarken(const QByteArray& name)
{
    QString t;
    t.reserve(name.size());
    const char* b = name.constData();
    for (qsizetype i = 0; i < name.size();) {
        const int länge = Utf8Länge(b + i, name.size() - i);
        if (länge == 0) {
            t += QChar(char16_t(kByteMarke + static_cast<unsigned char>(b[i])));
            ++i;
        } else {
            // Decoded here: fromUtf8 would take the three bytes of U+FEFF for a byte-order
            // mark and drop them, and the name shown would lack a character it has.
            char32_t z = länge == 1 ? char32_t(static_cast<unsigned char>(b[i]))
                                    : char32_t(static_cast<unsigned char>(b[i]) & (0xFF >> (länge + 1)));
            for (int k = 1; k < länge; ++k)
                z = (z << 6) | (static_cast<unsigned char>(b[i + k]) & 0x3F);
            const auto zeichen = QChar::fromUcs4(z);
            t += QStringView(zeichen);
            i += länge;
        }
    }
    return t;
}

bool IstByteMarke(char32_t c) { return c >= kByteMarke + 0x80u && c <= kByteMarke + 0xFFu; }

bool Unsichtbar(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

QString Referenz(char32_t c)
{
    return QStringLiteral("&#x") + QString::number(c, 16).toUpper() + QLatin1Char(';');
}

// The character at `i` of `text` and its width there: a pair of surrogates is one character,
// a lone half stands for itself.
std::pair<char32_t, qsizetype> ZeichenBei(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

// The same of the character that ends before `ende`.
std::pair<char32_t, qsizetype> ZeichenVor(QStringView text, qsizetype ende)
{
    const QChar c = text[ende - 1];
    if (c.isLowSurrogate() && ende >= 2 && text[ende - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[ende - 2], c), 2};
    return {c.unicode(), 1};
}

// How a character that a screen would not show as itself, or an introducer of the escape, is
// shown; null for any other character, which stands for itself. The escape's own introducers
// are escaped too: a text "&#x1B;" is shown as "&amp;#x1B;", a backslash of a name as two, so
// that the shown text stands for one text, or one name, alone. With `bytes` the text holds
// byte markers (MitByteMarken), each written as "\xFC".
QString Umschrieben(char32_t code, bool bytes)
{
    if (code == u'&')
        return QStringLiteral("&amp;");
    if (bytes && code == u'\\')
        return QStringLiteral("\\\\");
    if (!Unsichtbar(code))
        return QString();
    return bytes && IstByteMarke(code) ? QStringLiteral("\\x") + QString::number(code - kByteMarke, 16).toUpper()
                                       : Referenz(code);
}

// The escaped text of at most `länge` characters, cut before a piece rather than inside it;
// *ganz tells whether all of it fit.
QString Kürzen(QStringView text, qsizetype länge, bool* ganz, bool bytes = false)
{
    QString aus;
    aus.reserve(std::min(text.size(), länge) + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        const auto [code, breite] = ZeichenBei(text, i);
        const QString r = Umschrieben(code, bytes);
        const QStringView stück = r.isNull() ? text.mid(i, breite) : QStringView(r);
        if (aus.size() + stück.size() > länge)
            break;
        aus += stück;
        i += breite;
    }
    *ganz = i == text.size();
    return aus;
}

// Where the end of the text that shows in at most `länge` characters begins, not before `von`.
qsizetype EndeAb(QStringView text, qsizetype von, qsizetype länge, bool bytes)
{
    qsizetype n = 0, i = text.size();
    while (i > von) {
        const auto [code, breite] = ZeichenVor(text, i);
        const QString r = Umschrieben(code, bytes);
        n += r.isNull() ? breite : r.size();
        if (n > länge)
            break;
        i -= breite;
    }
    return i;
}

qsizetype Zeichen(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

}  // namespace

QString ProtokollText(QStringView text, qsizetype länge, bool* ganz)
{
    bool alles = false;
    const QString t = Kürzen(text, länge, &alles);
    if (ganz)
        *ganz = alles;
    return t;
}

QString Zitat(QStringView text, qsizetype länge)
{
    bool ganz = false;
    const QString t = Kürzen(text, länge, &ganz);
    if (ganz)
        return QLatin1Char('"') + t + QLatin1Char('"');
    return QLatin1Char('"') + t + QStringLiteral("\"... (") + QString::number(Zeichen(text)) +
           QStringLiteral(" Zeichen, gekürzt)");
}

// The escaped text, its cut said in words, like Zitat's: a "…" of the text itself stays what
// it is.
QString SatzText(QStringView text, qsizetype länge)
{
    bool ganz = false;
    const QString t = Kürzen(text, länge, &ganz);
    return ganz ? t : t + QStringLiteral("… (") + QString::number(Zeichen(text)) + QStringLiteral(" Zeichen, gekürzt)");
}

namespace {

// A name (with byte markers) as NamensText or, `zitiert`, NamensZitat shows it. One that does
// not fit is cut in its middle: what tells it from its neighbours is its end, the file, which
// stays whole where it fits three fourths of the bound (a path ends in at least half the bound,
// the folders it lies in), the rest of the bound showing its start.
QString Namensteile(QStringView name, qsizetype länge, bool zitiert)
{
    const QLatin1Char zeichen('"');
    bool ganz = false;
    const QString alles = Kürzen(name, länge, &ganz, true);
    if (ganz)
        return zitiert ? zeichen + alles + zeichen : alles;
    const qsizetype teil = std::max<qsizetype>(name.lastIndexOf(u'/'), 0);
    qsizetype ab = EndeAb(name, teil, länge - (länge + 3) / 4, true);
    if (ab == teil)
        ab = std::min(ab, EndeAb(name, 0, länge / 2, true));
    const QString ende = Kürzen(name.mid(ab), länge, &ganz, true);
    // What the end leaves of the bound, from the start on, ends before the end: the two would
    // together show the whole name, which does not fit.
    const QString anfang = Kürzen(name, länge - ende.size(), &ganz, true);
    const QString schnitt = QString::number(Zeichen(name)) + QStringLiteral(" Zeichen, in der Mitte gekürzt)");
    if (zitiert)
        return zeichen + anfang + QStringLiteral("\"... (") + schnitt + QStringLiteral(" ...\"") + ende + zeichen;
    return anfang + QStringLiteral("… (") + schnitt + QStringLiteral(" …") + ende;
}

}  // namespace

QString NamensText(const QByteArray& name, qsizetype länge) { return Namensteile(MitByteMarken(name), länge, false); }

QString PfadText(const QString& pfad, qsizetype länge) { return NamensText(QFile::encodeName(pfad), länge); }

QString PfadZitat(const QString& pfad, qsizetype länge) { return NamensZitat(QFile::encodeName(pfad), länge); }

QString NamensZitat(const QByteArray& name, qsizetype länge) { return Namensteile(MitByteMarken(name), länge, true); }

namespace {

bool SteuerndesZeichen(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString AusgabeText(const QString& text)
{
    qsizetype i = 0;
    const auto bleibt = [&](qsizetype k) {
        const char16_t c = text[k].unicode();
        return !SteuerndesZeichen(c) || c == u'\n' || (c == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n');
    };
    while (i < text.size() && bleibt(i))
        ++i;
    if (i == text.size())
        return text;
    QString aus = text.first(i);
    for (; i < text.size(); ++i) {
        if (bleibt(i))
            aus += text[i];
        else
            aus += Referenz(text[i].unicode());
    }
    return aus;
}
