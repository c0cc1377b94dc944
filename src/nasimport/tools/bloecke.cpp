// Cutting a NAS file into header, objects and trailing part, and the keys of the objects.
#include "nasimport/tools/werkzeug_intern.h"
#include "common/zitat.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

namespace naswerkzeuge {

namespace {

// Finds out which wrapper element encloses the objects of a file and then, in a separate pass,
// cuts the file at that element and hands each piece to a callback. NASObjektElement supplies the
// wrapper name that BlöckeEinlesen needs, so it has to run first. Inside BlöckeEinlesen a reading
// loop splits the buffer into lines, and a small state machine collects their text into one string
// until a block is complete. The callbacks take an object's key and type from the block text.
// After the pass DurchlaufBeendet turns the outcome into one answer for the tool.
struct Datei
{
    std::FILE* f = nullptr;
    // Closes the stream on whichever return path the reader takes. f stays null when fopen failed,
    // and fclose must not be given null.
    ~Datei()
    {
        if (f)
            std::fclose(f);
    }
};

// An empty range counts as blank. ObjektAbschließen relies on this when the end tag is the last
// text of its line.
bool NurLeerraum(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\t')
            return false;
    return true;
}

// The result counts from p, not from ab, so it can be used directly as an index: searching "abcab"
// for "ab" from 1 gives 3. Testing ab against n first keeps n - ab from wrapping around.
std::size_t Finden(const char* p, std::size_t n, std::string_view muster, std::size_t ab = 0)
{
    if (ab >= n || muster.size() > n - ab)
        return std::string_view::npos;
    const void* t = memmem(p + ab, n - ab, muster.data(), muster.size());
    return t ? static_cast<std::size_t>(static_cast<const char*>(t) - p) : std::string_view::npos;
}

}  // namespace

// Decides at the first line that names either wrapper; within that line gml:featureMember wins
// wherever it stands. The bare name is searched for, without brackets, so a mention in a comment
// or an attribute counts as well.
QString XMLObjektElementErmitteln(const QString& pfad, const QString& bisher, QString* fehler)
{
    Datei d;
    d.f = std::fopen(QFile::encodeName(pfad).constData(), "rb");
    if (!d.f) {
        if (fehler)
            *fehler = QStringLiteral("Datei nicht lesbar: ") + PfadText(pfad) + QStringLiteral(" (") +
                      QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
        return bisher;
    }
    static constexpr std::string_view gml = "gml:featureMember", wfs = "wfs:member";
    // The longer name has 17 bytes, so the 32 carried over are enough to find a name split between
    // two blocks. The buffer has room for a full block behind them.
    constexpr std::size_t Block = 1 << 20, Überlapp = 32;
    std::vector<char> puffer(Block + Überlapp);
    std::size_t länge = 0;
    bool wfsGesehen = false;   // in the current line, before its end was reached
    for (;;) {
        const std::size_t n = std::fread(puffer.data() + länge, 1, Block, d.f);
        // At the end of the file the carried rest counts as a whole line, so a last line without a
        // line end is still judged.
        const bool ende = n == 0;
        länge += n;
        // look at the lines of the buffer; a line may go on in the next block
        std::size_t pos = 0;
        while (pos < länge) {
            const char* p = puffer.data() + pos;
            std::size_t zeilenEnde = länge;
            for (std::size_t i = 0; i < länge - pos; ++i)
                if (p[i] == '\n' || p[i] == '\r') {
                    zeilenEnde = pos + i;
                    break;
                }
            const bool ganz = zeilenEnde < länge || ende;
            const std::size_t sicht = zeilenEnde - pos;
            if (Finden(p, sicht, gml) != std::string_view::npos)
                return QStringLiteral("gml:featureMember");
            // Only remembered here, since gml:featureMember may still follow in the part of the
            // line that is not read yet.
            if (Finden(p, sicht, wfs) != std::string_view::npos)
                wfsGesehen = true;
            if (ganz) {
                if (wfsGesehen)
                    return QStringLiteral("wfs:member");
                // After a CR LF the next round starts at the LF and sees an empty line, which
                // names nothing.
                pos = zeilenEnde + 1;
                continue;
            }
            // an unfinished line: keep its last bytes (a name may lie across the blocks)
            const std::size_t behalten = std::min<std::size_t>(sicht, Überlapp);
            // All but the tail of the searched text is dropped, so the buffer need not grow even
            // when the whole file is one line.
            std::memmove(puffer.data(), puffer.data() + länge - behalten, behalten);
            länge = behalten;
            pos = länge;
            goto weiter;
        }
        länge = 0;
    weiter:
        if (ende)
            break;
    }
    if (std::ferror(d.f) && fehler)
        *fehler = QStringLiteral("Lesefehler in ") + PfadText(pfad);
    return wfsGesehen ? QStringLiteral("wfs:member") : bisher;
}

// Works in two layers: the loop further down finds line ends, and stück looks for tags in the
// lines that contain the wrapper's name. It also returns true when the callback stopped it, so the
// caller must remember its own reason for stopping. Blocks are delivered as they are found, so
// false may come after many objects were already handed over. The line count is not set when
// opening or reading fails.
bool BlöckeEinlesen(const QString& pfad, const QString& wrapper, const std::function<bool(const Block&)>& jeBlock,
                    QString* fehler, long long* zeilenZahl)
{
    auto fehlerSetzen = [&](const QString& t) {
        if (fehler)
            *fehler = t;
        return false;
    };
    Datei d;
    d.f = std::fopen(QFile::encodeName(pfad).constData(), "rb");
    if (!d.f)
        return fehlerSetzen(QStringLiteral("Datei nicht lesbar: ") + PfadText(pfad) + QStringLiteral(" (") +
                            QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
    const std::string w = wrapper.toStdString();
    const std::string start = "<" + w + ">", ende = "</" + w + ">";
    const std::string_view name = w;

    // Kopf lasts until the first start tag and is never entered again, so the header is delivered
    // once. Text collected in Zwischen becomes the front of the next object's block or, at the end
    // of the file, the trailing part.
    enum class Zustand { Kopf, Objekt, Zwischen } z = Zustand::Kopf;
    std::string bau;              // the block being collected
    std::size_t objektAnfang = 0;
    long long zeilen = 0, objektZeile = 0;
    bool gestoppt = false;

    auto abgeben = [&](BlockArt art) {
        // The view points into bau, which is cleared right after the call. A callback that needs
        // the text later must copy it.
        if (!jeBlock(Block{art, bau, art == BlockArt::Objekt ? objektAnfang : 0}))
            gestoppt = true;
        bau.clear();
        objektAnfang = 0;
    };

    // One piece of a line: the whole line, or, for a very long line, a part of it.
    // `amAnfang`: the piece begins the line; `amEnde`: the piece ends the line.
    auto stück = [&](const char* p, std::size_t n, bool amAnfang, bool amEnde) {
        // Everything of the piece before c is already in bau or in a delivered block.
        std::size_t c = 0;
        bool zeilenAnfang = amAnfang;
        // The object's end tag at `e` closes the block; true when more text follows it in
        // this piece, false when the object ends the line.
        auto ObjektAbschließen = [&](std::size_t e) {
            const std::size_t nachEnde = e + ende.size();
            // In a piece cut from a long line the text behind it is not known here, so even an
            // empty remainder counts as more text and no line end is added.
            const bool weiter = !amEnde || !NurLeerraum(p + nachEnde, n - nachEnde);
            if (weiter) {
                bau.append(p + c, nachEnde - c);
                c = nachEnde;
                zeilenAnfang = false;
            } else {
                bau.append(p + c, n - c);
                bau.append("\r\n", 2);
            }
            z = Zustand::Zwischen;
            abgeben(BlockArt::Objekt);
            return weiter;
        };
        while (!gestoppt) {
            if (z != Zustand::Objekt) {
                const std::size_t s = Finden(p, n, start, c);
                if (s == std::string_view::npos)
                    break;
                if (z == Zustand::Kopf) {
                    // Mere indentation before the first object is left for the object's block.
                    // Other text before the tag completes the header, which then ends without CR
                    // LF.
                    if (!(zeilenAnfang && NurLeerraum(p + c, s - c))) {
                        bau.append(p + c, s - c);
                        c = s;
                    }
                    abgeben(BlockArt::Kopf);
                    objektAnfang = 0;
                } else {
                    // bau may already hold text that stood between the objects. Where the tag
                    // begins its line the offset is the start of that line; with two bytes between
                    // an end tag and the next start tag of the same line it is 0 + 2, the tag
                    // itself.
                    objektAnfang = bau.size() + (zeilenAnfang ? 0 : s - c);
                }
                if (gestoppt)
                    return;
                z = Zustand::Objekt;
                objektZeile = zeilen;
                // the object's text from c on; its end is looked for after the start tag
                const std::size_t e = Finden(p, n, ende, s + start.size());
                if (e == std::string_view::npos)
                    break;
                if (ObjektAbschließen(e))
                    continue;
                return;
            }
            // The object was begun in an earlier piece, so its end tag may stand anywhere from c
            // on.
            const std::size_t e = Finden(p, n, ende, c);
            if (e == std::string_view::npos)
                break;
            if (ObjektAbschließen(e))
                continue;
            return;
        }
        if (gestoppt)
            return;
        // What no tag has claimed stays in the current block, whatever the state.
        bau.append(p + c, n - c);
        if (amEnde)
            bau.append("\r\n", 2);
    };

    constexpr std::size_t Blockgröße = std::size_t(4) << 20;
    constexpr std::size_t LangeZeile = std::size_t(1) << 20;
    std::vector<char> puffer(Blockgröße * 2);
    std::size_t länge = 0, pos = 0;
    bool dateiEnde = false;
    bool fortsetzung = false;    // the line at pos was begun by an earlier piece
    // The next place where the wrapper's name stands: lines before it hold no tag.
    std::size_t treffer = 0;
    bool trefferGültig = false;
    while (!gestoppt) {
        // Unless stopped or at the end of the file, the inner loop leaves less than LangeZeile
        // unread, so each round refills the buffer and gets on.
        if (!dateiEnde && länge - pos < LangeZeile) {
            std::memmove(puffer.data(), puffer.data() + pos, länge - pos);
            if (trefferGültig)
                treffer = treffer == std::string_view::npos ? treffer : treffer - pos;
            länge -= pos;
            pos = 0;
            if (puffer.size() - länge < Blockgröße)
                puffer.resize(länge + Blockgröße);
            const std::size_t n = std::fread(puffer.data() + länge, 1, puffer.size() - länge, d.f);
            if (n == 0) {
                if (std::ferror(d.f))
                    return fehlerSetzen(QStringLiteral("Lesefehler in ") + PfadText(pfad));
                dateiEnde = true;
            }
            länge += n;
            // A name cut off at the old buffer end may be complete now, so the earlier search
            // result no longer holds.
            trefferGültig = false;
        }
        if (pos >= länge && dateiEnde)
            break;
        // the lines in the buffer
        bool weiterLesen = false;
        while (pos < länge && !gestoppt) {
            const char* p = puffer.data() + pos;
            const std::size_t rest = länge - pos;
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', rest));
            std::size_t zl = nl ? static_cast<std::size_t>(nl - p) : rest;   // line length without LF
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', zl));
            std::size_t nächste;
            bool zeilenende = true;
            // The CR of a CR LF is the last byte within zl; one with more text behind it ends a
            // line by itself. For a, b, CR, c, LF the length goes from 4 to 2 and the next line
            // starts at pos + 3.
            if (cr && (cr + 1 < p + zl)) {          // a lone CR ends the line
                zl = static_cast<std::size_t>(cr - p);
                nächste = pos + zl + 1;
            } else if (cr && (nl || dateiEnde)) {     // CR LF, or a CR ending the file
                zl = static_cast<std::size_t>(cr - p);
                nächste = pos + zl + (nl ? 2 : 1);
            } else if (cr && rest < LangeZeile) {
                weiterLesen = true;                   // its LF may follow in the next block
                break;
            } else if (nl) {
                nächste = pos + zl + 1;
            } else if (dateiEnde) {
                // A last line without a line end is treated as ended and gets CR LF like the
                // others.
                nächste = länge;
                zeilenende = rest > 0;
            } else if (rest >= LangeZeile) {
                // a long line is looked at in pieces, cut before a "<" so that no tag lies
                // across the cut
                const char* q = static_cast<const char*>(memrchr(p + 1, '<', rest - 1));
                // The search starts at p + 1, so the piece has at least one byte and the loop
                // moves on. Without a cut position a CR in the last byte is held back, so that it
                // can be judged together with a following LF.
                zl = q ? static_cast<std::size_t>(q - p) : (cr ? rest - 1 : rest);
                nächste = pos + zl;
                zeilenende = false;
            } else {
                weiterLesen = true;
                break;
            }
            // The pieces of a long line count as one line, so the number in the message about an
            // unfinished object fits the file.
            if (!fortsetzung)
                ++zeilen;
            // One search serves many lines: it is repeated only when the last hit lies behind pos
            // or the buffer was refilled. Lines before the hit are appended without looking for
            // tags.
            if (!trefferGültig || (treffer != std::string_view::npos && treffer < pos)) {
                treffer = Finden(puffer.data(), länge, name, pos);
                trefferGültig = true;
            }
            if (treffer != std::string_view::npos && treffer < pos + zl) {
                stück(p, zl, !fortsetzung, zeilenende);
            } else {
                bau.append(p, zl);
                if (zeilenende)
                    bau.append("\r\n", 2);
            }
            fortsetzung = !zeilenende;
            pos = nächste;
        }
        if (!weiterLesen && dateiEnde && pos >= länge)
            break;
    }
    if (zeilenZahl)
        *zeilenZahl = zeilen;
    // A stop is the caller's wish and no failure. The checks below would misjudge a file that was
    // not read to its end.
    if (gestoppt)
        return true;
    if (z == Zustand::Kopf)
        return fehlerSetzen(QStringLiteral("Die Datei ") + PfadText(pfad) + QStringLiteral(" enthält kein Objekt (kein Element <") +
                            wrapper + QStringLiteral(">)"));
    if (z == Zustand::Objekt)
        return fehlerSetzen(QStringLiteral("Die Datei ") + PfadText(pfad) + QStringLiteral(" ist unvollständig: das Objekt ab Zeile ") +
                            QString::number(objektZeile) + QStringLiteral(" ist nicht abgeschlossen"));
    // The trailing part is delivered even when it is empty, and the callback's answer no longer
    // changes the result.
    abgeben(BlockArt::Schluss);
    return true;
}

// The apostrophes keep ids apart that differ only in letter case, even where keys are compared
// case-blind: aB gives a'B and Ab gives Ab'. Tabs are removed anywhere in the value, spaces only
// at its ends.
std::string ObjektSchlüssel(std::string_view block)
{
    static constexpr std::string_view marke = "gml:id=";
    const std::size_t a = block.find(marke);
    if (a == std::string_view::npos)
        return {};
    std::string_view feld = block.substr(a + marke.size());
    const std::size_t b = feld.find(marke);
    // The next gml:id= bounds the search, so the quotes of a second id are not taken for those of
    // the first.
    if (b != std::string_view::npos)
        feld = feld.substr(0, b);
    const std::size_t q1 = feld.find('"');
    if (q1 == std::string_view::npos)
        return {};
    feld = feld.substr(q1 + 1);
    const std::size_t q2 = feld.find('"');
    // Without a closing quote the rest of the field serves as the value.
    if (q2 != std::string_view::npos)
        feld = feld.substr(0, q2);
    std::string s;
    s.reserve(feld.size() * 2);
    for (char c : feld)
        if (c != '\t')
            s += c;
    const std::size_t v = s.find_first_not_of(' ');
    if (v == std::string::npos)
        return {};
    s = s.substr(v, s.find_last_not_of(' ') - v + 1);
    std::string m;
    m.reserve(s.size() * 2);
    for (char c : s) {
        m += c;
        if (c >= 'a' && c <= 'z')
            m += '\'';
    }
    return m;
}

// The text must begin with the object itself, as Block::objektAnfang marks it, because the first
// "<" is taken for the wrapper tag without a check. A namespace prefix stays in the result. An
// empty wrapper element gives an empty string, since the "/" of its end tag ends the name at once.
std::string ObjektTyp(std::string_view objekt)
{
    // the element after the wrapper start tag
    std::size_t a = objekt.find('<');
    if (a == std::string_view::npos)
        return {};
    a = objekt.find('<', a + 1);
    // Comments and processing instructions before the object's element are recognised by their
    // second character and passed over.
    while (a != std::string_view::npos && a + 1 < objekt.size() && (objekt[a + 1] == '!' || objekt[a + 1] == '?'))
        a = objekt.find('<', a + 1);
    if (a == std::string_view::npos)
        return {};
    std::size_t e = a + 1;
    // strchr also matches its terminating zero, so a NUL byte ends the name too.
    while (e < objekt.size() && !std::strchr(" \t\r\n>/", objekt[e]))
        ++e;
    return std::string(objekt.substr(a + 1, e - a - 1));
}

// An empty result means failure, with the cause in *fehler, which must not be null. A read error
// outweighs a wrapper that was found.
QString NASObjektElement(const QString& pfad, QString* fehler)
{
    QString f;
    const QString w = XMLObjektElementErmitteln(pfad, QString(), &f);
    if (!f.isEmpty())
        *fehler = f;
    else if (w.isEmpty())
        *fehler = QStringLiteral("Die Datei ") + PfadText(pfad) +
                  QStringLiteral(" enthält weder gml:featureMember noch wfs:member und ist keine NAS-Datei");
    return f.isEmpty() ? w : QString();
}

// Needed because BlöckeEinlesen also answers true after a stop. When ok is false the cause already
// stands in e.fehler; a table or write error gets its text here, and a cancelled run returns false
// without any text.
bool DurchlaufBeendet(bool ok, const IdTabelle& ids, bool schreibfehler, const QString& ausgabe, Ergebnis& e)
{
    if (!ok)
        return false;
    if (ids.Fehler()) {
        e.fehler = ids.FehlerText();
        return false;
    }
    if (schreibfehler) {
        e.fehler = QStringLiteral("Die Datei ") + PfadText(ausgabe) + QStringLiteral(" kann nicht geschrieben werden");
        return false;
    }
    return !e.abgebrochen;
}

}  // namespace naswerkzeuge
