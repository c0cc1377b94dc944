#include "common/zitat.h"

#include <algorithm>

namespace {

// A byte of a name that is no part of a UTF-8 character is held in the text as a lone half of
// a surrogate pair of its own (U+DC80 ... U+DCFF), which decoding UTF-8 never gives.
constexpr char16_t kByteMarke = 0xDC00;

bool Folgebyte(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the UTF-8 character at `b` (`rest` bytes left), 0 when none begins there: no
// overlong form, no half of a surrogate pair, nothing beyond U+10FFFF.
int Utf8Länge(const unsigned char* b, qsizetype rest)
{
    const unsigned char c = b[0];
    if (c < 0x80)
        return 1;
    int länge = 0;
    unsigned char von = 0x80, bis = 0xBF;   // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        länge = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        länge = 3;
        von = c == 0xE0 ? 0xA0 : 0x80;
        bis = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        länge = 4;
        von = c == 0xF0 ? 0x90 : 0x80;
        bis = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (rest < länge || b[1] < von || b[1] > bis)
        return 0;
    for (int i = 2; i < länge; ++i)
        if (!Folgebyte(b[i]))
            return 0;
    return länge;
}

QString MitByteMarken(const QByteArray& name)
{
    QString t;
    t.reserve(name.size());
    const auto* b = reinterpret_cast<const unsigned char*>(name.constData());
    for (qsizetype i = 0; i < name.size();) {
        const int länge = Utf8Länge(b + i, name.size() - i);
        if (länge == 0) {
            t += QChar(char16_t(kByteMarke + b[i]));
            ++i;
        } else {
            t += QString::fromUtf8(name.constData() + i, länge);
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

// The escaped text of at most `länge` characters; *ganz tells whether all of it fit. With
// `bytes` the text holds byte markers (MitByteMarken), each written as "\xFC".
QString Kürzen(QStringView text, qsizetype länge, bool* ganz, bool bytes = false)
{
    QString aus;
    aus.reserve(std::min(text.size(), länge) + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // A pair of surrogates is one character; a lone half stands for itself.
        const bool paar = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = paar ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const qsizetype breite = paar ? 2 : 1;
        if (Unsichtbar(code)) {
            const QString r = bytes && IstByteMarke(code)
                                  ? QStringLiteral("\\x") + QString::number(code - kByteMarke, 16).toUpper()
                                  : Referenz(code);
            if (aus.size() + r.size() > länge)
                break;
            aus += r;
        } else {
            if (aus.size() + breite > länge)
                break;
            aus += text.mid(i, breite);
        }
        i += breite;
    }
    *ganz = i == text.size();
    return aus;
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

namespace {

QString Zitieren(QStringView text, qsizetype länge, bool bytes)
{
    bool ganz = false;
    const QString t = Kürzen(text, länge, &ganz, bytes);
    if (ganz)
        return QLatin1Char('"') + t + QLatin1Char('"');
    return QLatin1Char('"') + t + QStringLiteral("\"... (") + QString::number(Zeichen(text)) +
           QStringLiteral(" Zeichen, gekürzt)");
}

}  // namespace

QString Zitat(QStringView text, qsizetype länge) { return Zitieren(text, länge, false); }

QString NamensText(const QByteArray& name, qsizetype länge)
{
    bool ganz = false;
    return Kürzen(MitByteMarken(name), länge, &ganz, true);
}

QString NamensZitat(const QByteArray& name, qsizetype länge) { return Zitieren(MitByteMarken(name), länge, true); }
