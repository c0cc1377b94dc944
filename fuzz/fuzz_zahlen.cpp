// The number and code-page helpers on any bytes: the leading-number rule, strict reading
// (the program's and XML's), the number texts and patterns, the roundings, Windows-1252 and
// strict UTF-8, and a file name's bytes as a message shows them, which is read back to the
// name: one shown text stands for one name. Where the helpers promise the same answer on two roads (the byte and the
// text form of a number, a whole and a split UTF-8 check, a Windows-1252 round trip), a
// difference ends the run.
#include "common/codepage.h"
#include "common/rohname.h"
#include "common/zahl.h"
#include "common/zahlbytes.h"
#include "common/zitat.h"
#include "fuzzhilfe.h"

#include <QBuffer>
#include <QStringDecoder>
#include <cmath>
#include <cstring>

namespace {

void Gleich(bool ok, const char* was)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_zahlen: %s differ\n", was);
        std::abort();
    }
}

void Zahl(double w)
{
    const QString t = ZahlText(w);
    char bytes[64];
    const int n = ZahlTextBytes(w, bytes);
    Gleich(n >= 0 && n <= int(sizeof bytes) && t == QString::fromLatin1(bytes, n), "ZahlText and ZahlTextBytes");
    const double zurück = ZahlTextLesen(bytes, bytes + n);
    Gleich(std::isnan(zurück) || zurück == Val(t), "ZahlTextLesen and Val");
    RundenGerade(w, 2);
    RundenKaufmännisch(w, 3);
    GanzzahlGerade(w);
    GanzzahlAbgeschnittenInt(w);
    ZahlFormat(w, QStringLiteral("0.000"));
    ZahlFormat(w, QStringLiteral("#"));
    ZahlTextGelesen(w);
}

// Bytes of a name that the escape shows whole: each byte takes at most six characters.
constexpr qsizetype kKurz = kNamensLänge / 6;

// A reference "&#x1B;" or "&amp;" at `i` of `t`: its code point, and *länge its length; -1
// when none stands there.
long Referenz(const QString& t, qsizetype i, qsizetype* länge)
{
    if (t.mid(i, 5) == QLatin1String("&amp;")) {
        *länge = 5;
        return '&';
    }
    if (t.mid(i, 3) != QLatin1String("&#x"))
        return -1;
    const qsizetype ende = t.indexOf(QLatin1Char(';'), i);
    bool ok = false;
    const long c = ende < 0 ? -1 : t.mid(i + 3, ende - i - 3).toLong(&ok, 16);
    if (!ok)
        return -1;
    *länge = ende + 1 - i;
    return c;
}

// The text that ProtokollText showed as `t`.
QString TextZurück(const QString& t)
{
    QString aus;
    for (qsizetype i = 0; i < t.size();) {
        qsizetype n = 1;
        const long c = Referenz(t, i, &n);
        if (c < 0)
            aus += t[i];
        else if (c > 0xFFFF)
            aus += QChar::fromUcs4(char32_t(c));
        else
            aus += QChar(char16_t(c));
        i += n;
    }
    return aus;
}

// The name that NamensText showed as `t`.
QByteArray NameZurück(const QString& t)
{
    QByteArray aus;
    for (qsizetype i = 0; i < t.size();) {
        qsizetype n = 1;
        const long c = Referenz(t, i, &n);
        if (c >= 0) {
            aus += QStringView(QChar::fromUcs4(char32_t(c))).toUtf8();
        } else if (t.mid(i, 2) == QLatin1String("\\\\")) {
            aus += '\\';
            n = 2;
        } else if (t.mid(i, 2) == QLatin1String("\\x")) {
            aus += char(t.mid(i + 2, 2).toInt(nullptr, 16));
            n = 4;
        } else {
            n = t[i].isHighSurrogate() ? 2 : 1;
            aus += t.mid(i, n).toUtf8();
        }
        i += n;
    }
    return aus;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    const QByteArray b = fuzz::Bytes(daten, länge);

    // Windows-1252 both ways: every byte survives.
    const QString ansi = VonAnsi(b);
    Gleich(NachAnsi(ansi) == b, "Windows-1252 round trip");
    std::string puffer;
    AnsiAlsUtf8(std::string_view(b.constData(), size_t(b.size())), puffer);

    // Strict UTF-8, whole and in two blocks cut anywhere.
    const bool utf8 = IstUtf8(b);
    const qsizetype schnitt = b.isEmpty() ? 0 : qsizetype(std::uint8_t(b[0])) % (b.size() + 1);
    Utf8Prüfung p;
    p.Block(b.constData(), schnitt);
    p.Block(b.constData() + schnitt, b.size() - schnitt);
    Gleich(p.Ende() == utf8, "IstUtf8 and Utf8Prüfung");
    TextDekodierer d(Zeichensatz::Utf8);
    QString text = d.Block(b.constData(), schnitt);
    text += d.Block(b.constData() + schnitt, b.size() - schnitt);
    text += d.Ende();
    if (utf8)
        Gleich(text == QString::fromUtf8(b), "TextDekodierer and fromUtf8");
    QBuffer ein, aus;
    ein.setData(b);
    ein.open(QIODevice::ReadOnly);
    aus.open(QIODevice::WriteOnly);
    StromUmkodieren(ein, aus, utf8 ? Zeichensatz::Utf8 : Zeichensatz::Ansi, Zeichensatz::Utf8, true, 7);

    // The bytes as a file name: judged text exactly when they are strict UTF-8, shown bounded
    // and with no character a screen would not show as itself; a name that is text shown as
    // the text is.
    // (Qt's text of a name that begins with a byte-order mark lacks it: such a name is no text.)
    Gleich(!NameIstText(b) || utf8, "NameIstText and IstUtf8");
    const QString name = NamensText(b);
    // the bound, and the words of a cut after it
    Gleich(name.size() <= kNamensLänge + 40, "NamensText and its bound");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        Gleich(c >= 0x20 && (c < 0x7F || c > 0x9F), "NamensText and its control characters");
        if (QChar::isHighSurrogate(c)) {
            Gleich(i + 1 < name.size() && name[i + 1].isLowSurrogate(), "NamensText and its surrogates");
            ++i;
        } else {
            Gleich(!QChar::isLowSurrogate(c), "NamensText and its surrogates");
        }
    }
    if (utf8) {
        QStringDecoder alsText(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString t = alsText.decode(b);
        // a text has no byte form: its backslashes stand for themselves
        if (!t.contains(QLatin1Char('\\')) && b.size() <= kKurz)
            Gleich(name == ProtokollText(t, kNamensLänge), "NamensText and ProtokollText");
        if (t.size() <= kKurz)
            Gleich(TextZurück(ProtokollText(t, kNamensLänge)) == t, "ProtokollText and the text it shows");
    }
    Gleich(NamensZitat(b).startsWith(QLatin1Char('"')), "NamensZitat and its quotes");
    // One shown name stands for one name: a name that fits is read back from what is shown,
    // and the name that spells what is shown literally (its references and byte forms as
    // text) is shown differently.
    if (b.size() <= kKurz) {
        Gleich(NameZurück(name) == b, "NamensText and the name it shows");
        const QByteArray buchstäblich = name.toUtf8();
        if (buchstäblich != b)
            Gleich(NamensText(buchstäblich) != name, "NamensText of a name and of its references spelled");
        const QByteArray andersherum = QByteArray(b).replace("&#x", QByteArray("\x1b")).replace("\\x", QByteArray("\xfc"));
        if (andersherum != b)
            Gleich(NamensText(andersherum) != name, "NamensText of a name and of its spelled references as characters");
    }

    // Numbers: the text read as the program reads numbers, and as a pattern.
    const QString s = utf8 ? QString::fromUtf8(b) : ansi;
    const double v = Val(s);
    Zahl(v);
    double w = 0;
    if (ZahlLesen(s, &w))
        Zahl(w);
    // XML's number form: where the program's strict reader takes the text too, both give the
    // same value (beyond a double's range the two may differ, infinity against 0).
    double x = 0;
    if (XmlZahlLesen(s, &x)) {
        Zahl(x);
        if (std::isfinite(x) && ZahlLesen(s, &w) && std::isfinite(w))
            Gleich(x == w, "XmlZahlLesen and ZahlLesen");
    }
    ZahlFormat(1523.455, s.left(64));
    ZahlFormat(-0.0004, s.left(64));
    if (b.size() >= qsizetype(sizeof(double))) {
        double roh;
        std::memcpy(&roh, b.constData(), sizeof roh);
        Zahl(roh);
        ZahlFormat(roh, s.mid(8, 64));
    }
    fuzz::Aufräumen();
    return 0;
}
