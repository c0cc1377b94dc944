// The number and code-page helpers on any bytes: the leading-number rule, strict reading
// (the program's and XML's), the number texts and patterns, the roundings, Windows-1252 and
// strict UTF-8, and a file name's bytes as a message shows them. Where the helpers promise the same answer on two roads (the byte and the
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
    Gleich(name.size() <= kNamensLänge, "NamensText and its bound");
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
        Gleich(name == ProtokollText(t, kNamensLänge), "NamensText and ProtokollText");
    }
    Gleich(NamensZitat(b).startsWith(QLatin1Char('"')), "NamensZitat and its quotes");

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
