// The lines of a message box's text, as its label lays them out.
#include "common/kastensatz.h"

#include <QFontMetricsF>
#include <QStringView>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <utility>
#include <vector>

namespace {

// How long a run without blanks may be before the box shows it cut in its middle.
constexpr qsizetype kBoxWort = 240;
// More characters than any line of a box holds.
constexpr qsizetype kZeileHöchstens = 2000;
constexpr size_t kAlle = std::numeric_limits<size_t>::max();

std::atomic<qint64> gesetzt{0};   // characters handed to Qt's line layout

// The length of the piece of the escaped text at `i` that a line must not split: a character
// reference ("&#x1B;", "&amp;"), a byte's form ("\xFC"), a doubled backslash, a pair of
// surrogates; else one character.
qsizetype Stück(QStringView t, qsizetype i)
{
    if (t[i] == u'&') {
        for (qsizetype k = i + 1; k < t.size() && k <= i + 10; ++k) {
            if (t[k] == u';')
                return k + 1 - i;
            if (!(t[k] == u'#' || t[k].isLetterOrNumber()) || t[k].unicode() > 0x7F)
                break;
        }
    } else if (t[i] == u'\\' && i + 1 < t.size()) {
        if (t[i + 1] == u'\\')
            return 2;
        if (t[i + 1] == u'x' && i + 3 < t.size() && isxdigit(t[i + 2].unicode()) && isxdigit(t[i + 3].unicode()))
            return 4;
    } else if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
        return 2;
    }
    return 1;
}

// Where the pieces of `t` start (read from its start, the only place a piece is sure to
// start), and its end.
std::vector<char> Grenzen(QStringView t)
{
    std::vector<char> g(size_t(t.size()) + 1, 0);
    for (qsizetype i = 0; i < t.size(); i += Stück(t, i))
        g[size_t(i)] = 1;
    g.back() = 1;
    return g;
}

// Whether a stretch fits a line: its text, without the blanks it ends with (which take no
// room at a break), at most `breite` pixels of the label's font.
struct Zeilenmaß
{
    QFontMetricsF schrift;
    qreal breite;
    bool operator()(QStringView t, qsizetype von, qsizetype bis) const
    {
        while (bis > von && t[bis - 1].isSpace())
            --bis;
        return schrift.horizontalAdvance(t.mid(von, bis - von).toString()) <= breite;
    }
    Zeilenmaß Teil(int nenner) const { return {schrift, breite / nenner}; }
};

// The end of the longest run of whole pieces from `von` that fits a line; one piece at least.
qsizetype Bis(QStringView t, const std::vector<char>& grenze, qsizetype von, const Zeilenmaß& passt)
{
    std::vector<qsizetype> b;
    for (qsizetype i = von + 1; i <= std::min(t.size(), von + kZeileHöchstens); ++i)
        if (grenze[size_t(i)])
            b.push_back(i);
    if (b.empty())
        return std::min(t.size(), von + Stück(t, von));
    size_t ja = 0, nein = b.size();   // the first piece always; the answer lies in [ja, nein)
    while (nein - ja > 1) {
        const size_t mitte = (ja + nein) / 2;
        (passt(t, von, b[mitte]) ? ja : nein) = mitte;
    }
    return b[ja];
}

// The start of the shortest run of whole pieces up to `bis`, from `ab` on, that still holds
// as much of the end as fits a line; the last piece at least.
qsizetype Ab(QStringView t, const std::vector<char>& grenze, qsizetype ab, qsizetype bis, const Zeilenmaß& passt)
{
    std::vector<qsizetype> b;
    for (qsizetype i = std::max(ab, bis - kZeileHöchstens); i < bis; ++i)
        if (grenze[size_t(i)])
            b.push_back(i);
    if (b.empty())
        return bis;
    size_t nein = 0, ja = b.size() - 1;   // the last piece always; the answer lies in (nein, ja]
    if (passt(t, b[0], bis))
        return b[0];
    while (ja - nein > 1) {
        const size_t mitte = (ja + nein) / 2;
        (passt(t, b[mitte], bis) ? ja : nein) = mitte;
    }
    return b[ja];
}

QString Schnittworte(qsizetype zeichen, Schnitt schnitt)
{
    return QStringLiteral("… (") + QString::number(zeichen) +
           (schnitt == Schnitt::Details ? QStringLiteral(" Zeichen, hier in der Mitte gekürzt; ganz unter Details) …")
                                        : QStringLiteral(" Zeichen, hier in der Mitte gekürzt) …"));
}

// A run without blanks (a path, an escaped name) as the box shows it cut: its first two lines'
// worth, on a line of its own the words of the cut (what is left out and where the whole text
// stands), and its last line's worth. Cut `enger` (1 or 2), all of it stands in a part of a line:
// a fourth (an eighth) of a line of its start, the words, and a third (a fourth) of a line of
// its end, the file (what follows its last "/") whole where it fits half a line.
QString Gekürzt(QStringView wort, const Zeilenmaß& passt, Schnitt schnitt, int enger)
{
    const std::vector<char> grenze = Grenzen(wort);
    const QString worte = Schnittworte(wort.size(), schnitt);
    if (enger == 0) {
        const qsizetype kopf = Bis(wort, grenze, Bis(wort, grenze, 0, passt), passt);
        return wort.left(kopf).toString() + QLatin1Char('\n') + worte + QLatin1Char('\n') +
               wort.mid(Ab(wort, grenze, kopf, wort.size(), passt)).toString();
    }
    const qsizetype kopf = Bis(wort, grenze, 0, passt.Teil(4 * enger));
    qsizetype schwanz = Ab(wort, grenze, kopf, wort.size(), passt.Teil(2 + enger));
    const qsizetype datei = wort.lastIndexOf(u'/');
    if (datei > kopf && datei < schwanz && passt.Teil(2)(wort, datei, wort.size()))
        schwanz = datei;
    return wort.left(kopf).toString() + worte + wort.mid(schwanz).toString();
}

// The text with its long names cut, split into its lines (paragraphs of the label), and where
// it differs from the text: the stretches of the cut names and how much shorter each is.
struct Fassung
{
    QString kurz;
    std::vector<qsizetype> anfang;   // of each line in `kurz`, and one past its end
    struct Name
    {
        qsizetype von, bis, weg;   // in `kurz`; the name had `weg` more characters
    };
    std::vector<Name> namen;
    qsizetype Absätze() const { return qsizetype(anfang.size()) - 1; }
    QStringView Absatz(qsizetype a) const
    {
        return QStringView(kurz).mid(anfang[size_t(a)], anfang[size_t(a) + 1] - 1 - anfang[size_t(a)]);
    }
    // Whether `p` of `kurz` lies inside a cut name.
    bool InNamen(qsizetype p) const
    {
        for (const Name& n : namen)
            if (n.von < p && p < n.bis)
                return true;
        return false;
    }
    // Where `p` of `kurz`, outside every cut name, stands in the text.
    qsizetype ImText(qsizetype p) const
    {
        qsizetype t = p;
        for (const Name& n : namen)
            if (n.bis <= p)
                t += n.weg;
        return t;
    }
};

// `text` with each run longer than kBoxWort cut; cut `enger` (Gekürzt), each run that such a
// cut makes narrower.
Fassung Fassen(const QString& text, const Zeilenmaß& passt, Schnitt schnitt, int enger)
{
    Fassung f;
    // the narrowest a compact cut can be: no run of fewer characters is wider
    const qreal worte = passt.schrift.horizontalAdvance(Schnittworte(kBoxWort, schnitt));
    const qsizetype wenigstens = qsizetype(worte / std::max<qreal>(passt.schrift.maxWidth(), 1));
    for (qsizetype i = 0; i < text.size();) {
        qsizetype e = i;
        while (e < text.size() && !text[e].isSpace())
            ++e;
        // the sentence's mark after a name is no part of it (a ";" that ends a reference is)
        qsizetype satzzeichen = 0;
        while (e - satzzeichen > i + 1 && QStringView(u",;:.").contains(text[e - satzzeichen - 1])) {
            const qsizetype z = e - satzzeichen - 1;
            qsizetype a = z - 1;
            while (a > std::max(i, z - 10) && (text[a] == u'#' || (text[a].unicode() < 0x80 && text[a].isLetterOrNumber())))
                --a;
            if (text[z] == u';' && text[a] == u'&' && a + Stück(text, a) == z + 1)
                break;
            ++satzzeichen;
        }
        const QStringView wort = QStringView(text).mid(i, e - satzzeichen - i);
        QString gekürzt;
        if (wort.size() > kBoxWort) {
            gekürzt = Gekürzt(wort, passt, schnitt, enger);
        } else if (enger > 0 && wort.size() > wenigstens) {
            gekürzt = Gekürzt(wort, passt, schnitt, enger);
            // worth it only where it saves an eighth of a line
            if (passt.schrift.horizontalAdvance(gekürzt) + passt.breite / 8 > passt.schrift.horizontalAdvance(wort.toString()))
                gekürzt.clear();
        }
        if (gekürzt.isEmpty()) {
            f.kurz += wort;
        } else {
            f.namen.push_back({f.kurz.size(), f.kurz.size() + gekürzt.size(), wort.size() - gekürzt.size()});
            f.kurz += gekürzt;
        }
        f.kurz += QStringView(text).mid(e - satzzeichen, satzzeichen);
        for (i = e; i < text.size() && text[i].isSpace(); ++i)
            f.kurz += text[i];
    }
    f.anfang.push_back(0);
    for (qsizetype p = f.kurz.indexOf(u'\n'); p >= 0; p = f.kurz.indexOf(u'\n', p + 1))
        f.anfang.push_back(p + 1);
    f.anfang.push_back(f.kurz.size() + 1);
    return f;
}

// One line of a paragraph as the label lays it out: where it ends, and whether the box ends it
// itself (Qt would end it elsewhere, so the box puts in a line end). Paragraph -1 is the line
// of words where the box leaves out the middle of its text.
struct Zeile
{
    qsizetype absatz = 0, von = 0, bis = 0;
    bool selbst = false;
};

// The lines of `absatz` (paragraph number `nummer`, its pieces' bounds `grenze`) from `von`,
// as the label lays them out (Qt's word wrap: after a blank, a hyphen, a slash). Where Qt would
// end a line inside a piece (it splits a doubled backslash, which then reads as a backslash of
// its own), the line ends before that piece; a stretch without a place to break that runs past
// the edge ends after its last whole piece that fits. Stops once `zeilen` holds `höchstens`.
// Qt lays out a stretch of the paragraph at a time, many lines in one pass, a fresh pass
// starting where the box ends a line itself: each character is laid out about twice.
void Absatzzeilen(QStringView absatz, const std::vector<char>& grenze, qsizetype nummer, qsizetype von,
                  const QFont& schrift, const Zeilenmaß& passt, std::vector<Zeile>& zeilen, size_t höchstens)
{
    if (absatz.isEmpty()) {
        if (zeilen.size() < höchstens)
            zeilen.push_back({nummer, 0, 0, false});
        return;
    }
    QTextOption art;
    art.setWrapMode(QTextOption::WordWrap);
    while (von < absatz.size() && zeilen.size() < höchstens) {
        const qsizetype stück = std::min(absatz.size() - von, 2 * kZeileHöchstens);
        // a line that may run past the stretch is laid out by the next pass
        const qsizetype letzter = von + stück == absatz.size() ? absatz.size() : von + stück - kZeileHöchstens;
        QTextLayout satz(absatz.mid(von, stück).toString(), schrift);
        gesetzt += stück;
        satz.setTextOption(art);
        satz.beginLayout();
        qsizetype anfang = von;
        while (anfang < absatz.size() && anfang <= letzter && zeilen.size() < höchstens) {
            QTextLine zeile = satz.createLine();
            qsizetype ende = anfang;
            bool selbst = true;   // the box ends this line, not Qt
            if (zeile.isValid()) {
                zeile.setLineWidth(passt.breite);
                ende = von + zeile.textStart() + zeile.textLength();
                selbst = !passt(absatz, anfang, ende);
            }
            if (selbst || ende <= anfang) {
                ende = Bis(absatz, grenze, anfang, passt);
                selbst = true;
            } else if (!grenze[size_t(ende)]) {
                while (ende > anfang && !grenze[size_t(ende)])
                    --ende;
                if (ende == anfang)
                    ende = Bis(absatz, grenze, anfang, passt);
                selbst = true;
            }
            zeilen.push_back({nummer, anfang, ende, selbst && ende < absatz.size()});
            anfang = ende;
            if (selbst)
                break;   // Qt's next line starts where Qt ended this one
        }
        satz.endLayout();
        von = anfang;
    }
}

// The first `höchstens` lines of the text.
std::vector<Zeile> Vorn(const Fassung& f, const QFont& schrift, const Zeilenmaß& passt, size_t höchstens)
{
    std::vector<Zeile> zeilen;
    for (qsizetype a = 0; a < f.Absätze() && zeilen.size() < höchstens; ++a)
        Absatzzeilen(f.Absatz(a), Grenzen(f.Absatz(a)), a, 0, schrift, passt, zeilen, höchstens);
    return zeilen;
}

// The last `anzahl` lines of the text after `bis` of paragraph `absatz`. A long paragraph is
// laid out only from a word some lines before its end: the label shows such an end after a
// line of its own, so its lines start there too.
std::vector<Zeile> Hinten(const Fassung& f, const QFont& schrift, const Zeilenmaß& passt, size_t anzahl,
                          qsizetype absatz, qsizetype bis)
{
    const qsizetype jeZeile = std::max<qsizetype>(1, qsizetype(passt.breite / std::max<qreal>(passt.schrift.averageCharWidth(), 1)));
    std::vector<Zeile> ende;
    for (qsizetype a = f.Absätze() - 1; a >= absatz && ende.size() < anzahl; --a) {
        const QStringView t = f.Absatz(a);
        const qsizetype unten = a == absatz ? bis : 0;
        if (a == absatz && unten >= t.size())
            break;
        const std::vector<char> grenze = Grenzen(t);
        const size_t fehlen = anzahl - ende.size();
        std::vector<Zeile> zeilen;
        for (qsizetype fenster = qsizetype(fehlen) * 4 * jeZeile + kZeileHöchstens;; fenster *= 2) {
            qsizetype von = std::max(unten, t.size() - fenster);
            if (von > unten) {
                qsizetype w = von;
                while (w < t.size() && !t[w - 1].isSpace())
                    ++w;
                von = w;
                if (von == t.size())
                    for (von = std::max(unten, t.size() - fenster); !grenze[size_t(von)]; ++von) {
                    }
            }
            zeilen.clear();
            Absatzzeilen(t, grenze, a, von, schrift, passt, zeilen, kAlle);
            if (zeilen.size() >= fehlen || von == unten)
                break;
        }
        if (zeilen.size() > fehlen)
            zeilen.erase(zeilen.begin(), zeilen.end() - qsizetype(fehlen));
        ende.insert(ende.begin(), zeilen.begin(), zeilen.end());
    }
    return ende;
}

// The words in place of the middle of a text: how many of its characters, and how many of its
// lines whole, are left out, and where the whole text stands.
QString Auslassung(qsizetype zeichen, qsizetype zeilen, Schnitt schnitt)
{
    QString t = QStringLiteral("… (hier in der Mitte ") + QString::number(zeichen) + QStringLiteral(" Zeichen ausgelassen");
    if (zeilen > 0)
        t += QStringLiteral(", darunter ") + QString::number(zeilen) +
             (zeilen == 1 ? QStringLiteral(" ganze Zeile") : QStringLiteral(" ganze Zeilen"));
    return t + (schnitt == Schnitt::Details ? QStringLiteral("; ganz unter Details) …") : QStringLiteral(") …"));
}

// The lines shown as the label's text: a line ends where its paragraph ends, where the box
// ends it, and around the words of the cut.
Kastentext Ausgeben(const Fassung& f, const std::vector<Zeile>& zeilen, const QString& auslassung)
{
    Kastentext k;
    k.gekürzt = !f.namen.empty();
    for (size_t i = 0; i < zeilen.size(); ++i) {
        const Zeile& z = zeilen[i];
        if (i > 0) {
            const Zeile& davor = zeilen[i - 1];
            if (davor.absatz != z.absatz || davor.selbst || z.absatz < 0)
                k.text += QLatin1Char('\n');
        }
        if (z.absatz < 0) {
            k.text += auslassung;
            continue;
        }
        const QStringView absatz = f.Absatz(z.absatz);
        k.text += absatz.mid(z.von, z.bis - z.von);
        if (z.bis < absatz.size())
            k.umbrochen = true;
    }
    return k;
}

}  // namespace

struct Kastensatz::Stand
{
    QFont schrift;
    qreal breite = 0;
    int enger = 0;
    Fassung f;
    std::vector<Zeile> vorn;   // its first lines, as many as a pass asked for
    bool ganz = false;         // all its lines
};

Kastensatz::Kastensatz() = default;
Kastensatz::~Kastensatz() = default;

Kastentext ImKasten(const QString& text, const QFont& schrift, qreal breite, qsizetype höchstens, Schnitt schnitt,
                    bool verdichten, Kastensatz& satz)
{
    const Zeilenmaß passt{QFontMetricsF(schrift), breite};
    const size_t alle = size_t(std::max<qsizetype>(höchstens, 4));
    // the text cut `enger` at this width, as a pass before made it or anew
    const auto fassung = [&](int enger) -> Kastensatz::Stand& {
        for (const auto& st : satz.stände)
            if (st->breite == breite && st->enger == enger && st->schrift == schrift)
                return *st;
        auto st = std::make_unique<Kastensatz::Stand>();
        st->schrift = schrift;
        st->breite = breite;
        st->enger = enger;
        st->f = Fassen(text, passt, schnitt, enger);
        satz.stände.push_back(std::move(st));
        return *satz.stände.back();
    };
    // its first `n` lines, laid out only where no pass did so before
    const auto erste = [&](Kastensatz::Stand& st, size_t n) {
        if (st.vorn.size() < n && !st.ganz) {
            st.vorn = Vorn(st.f, schrift, passt, n);
            st.ganz = st.vorn.size() < n;
        }
        return std::vector<Zeile>(st.vorn.begin(), st.vorn.begin() + qsizetype(std::min(n, st.vorn.size())));
    };
    const Kastensatz::Stand* stand = &fassung(0);
    // from the start, one line more than fit: enough to tell whether all of them do
    std::vector<Zeile> vorn = erste(fassung(0), alle + 1);
    if (vorn.size() <= alle)
        return Ausgeben(stand->f, vorn, QString());
    if (!verdichten) {
        Kastentext k;
        k.zuHoch = true;
        return k;
    }
    // Long names cut in their middle, as little as fits, before any line is left out.
    for (int enger = 1; enger <= 2; ++enger) {
        Kastensatz::Stand& kürzer = fassung(enger);
        if (kürzer.f.kurz == stand->f.kurz)
            continue;
        stand = &kürzer;
        vorn = erste(kürzer, alle + 1);
        if (vorn.size() <= alle) {
            Kastentext k = Ausgeben(kürzer.f, vorn, QString());
            k.zuHoch = true;
            return k;
        }
    }
    const Fassung& f = stand->f;
    // The first lines as far as they fit, what asks the user to act; the words of the cut in
    // as many lines as they can take; and the end, at least the text's last line. The cut
    // falls after a blank, outside every cut name, so that no name stands there half.
    const QString längste = Auslassung(text.size(), text.count(u'\n') + 1, schnitt);
    std::vector<Zeile> worte;
    Absatzzeilen(längste, Grenzen(längste), -1, 0, schrift, passt, worte, kAlle);
    const size_t platz = alle >= worte.size() + 2 ? alle - worte.size() : 2;
    // Where the first lines may end: at a paragraph's end, or after a blank that follows no "/",
    // outside every cut name; where the end may start: at a paragraph's start or at a word after
    // a blank, outside every cut name. The last place in the line `z` (-1: none), the first.
    const auto endeIn = [&](const Zeile& z) -> qsizetype {
        const QStringView t = f.Absatz(z.absatz);
        for (qsizetype p = z.bis; p >= z.von && (p > z.von || p == t.size()); --p) {
            if (f.InNamen(f.anfang[size_t(z.absatz)] + p))
                continue;
            if (p == t.size())
                return p;
            qsizetype e = p;
            while (e > z.von && t[e - 1].isSpace())
                --e;
            if (e < p && e > z.von && t[e - 1] != u'/')
                return p;
        }
        return -1;
    };
    const auto anfangIn = [&](const Zeile& z) -> qsizetype {
        const QStringView t = f.Absatz(z.absatz);
        for (qsizetype q = z.von; q < std::max(z.bis, z.von + 1); ++q)
            if (!f.InNamen(f.anfang[size_t(z.absatz)] + q) && (q == 0 || t[q - 1].isSpace()) && (q == t.size() || !t[q].isSpace()))
                return q;
        return -1;
    };
    // The end takes as few lines as it can start with a word in.
    const std::vector<Zeile> schluss = Hinten(f, schrift, passt, platz - 1, vorn[0].absatz, vorn[0].bis);
    size_t mindestens = 1;
    for (size_t m = 1; m <= schluss.size(); ++m)
        if (anfangIn(schluss[schluss.size() - m]) >= 0) {
            mindestens = m;
            break;
        }
    const size_t höchstensKopf = platz - std::min(mindestens, platz - 1);
    size_t kopf = höchstensKopf;
    qsizetype kopfEnde = -1;
    for (; kopf >= 1 && (kopfEnde = endeIn(vorn[kopf - 1])) < 0; --kopf) {
    }
    if (kopf == 0) {
        kopf = höchstensKopf;
        kopfEnde = vorn[kopf - 1].bis;
    }
    vorn.resize(kopf);
    Zeile& letzte = vorn.back();
    letzte.selbst = letzte.selbst || kopfEnde < letzte.bis;
    letzte.bis = kopfEnde;
    // the end's lines as laid out for that choice, after the first lines, from the first place
    // in them where it may start
    const auto ab = [&](const Zeile& z) { return f.anfang[size_t(z.absatz)] + z.von; };
    const size_t anzahl = platz - kopf;
    std::vector<Zeile> ende(schluss.end() - qsizetype(std::min(anzahl, schluss.size())), schluss.end());
    if (ende.empty() || ab(ende.front()) < f.anfang[size_t(letzte.absatz)] + letzte.bis)
        ende = Hinten(f, schrift, passt, anzahl, letzte.absatz, letzte.bis);
    for (size_t j = 0; j < ende.size(); ++j) {
        const qsizetype q = anfangIn(ende[j]);
        if (q < 0)
            continue;
        const qsizetype a = ende[j].absatz;
        std::vector<Zeile> neu;
        if (q > ende[j].von)
            Absatzzeilen(f.Absatz(a), Grenzen(f.Absatz(a)), a, q, schrift, passt, neu, kAlle);
        size_t weiter = j;
        while (q > ende[j].von && weiter < ende.size() && ende[weiter].absatz == a)
            ++weiter;
        neu.insert(neu.end(), ende.begin() + qsizetype(weiter), ende.end());
        ende = std::move(neu);
        break;
    }
    // what is left out, counted in the text
    const qsizetype von = f.ImText(f.anfang[size_t(letzte.absatz)] + letzte.bis);
    const qsizetype bis = ende.empty() ? text.size() : f.ImText(f.anfang[size_t(ende.front().absatz)] + ende.front().von);
    qsizetype zeichen = 0, zeilen = 0, zeilenanfang = -1;   // the start of a line that lies whole in the cut
    for (qsizetype i = von; i < bis; ++i) {
        if (text[i] != u'\n') {
            ++zeichen;
            continue;
        }
        if (zeilenanfang >= 0 && i > zeilenanfang)
            ++zeilen;
        zeilenanfang = i + 1;
    }
    vorn.push_back({-1, 0, 0, true});
    vorn.insert(vorn.end(), ende.begin(), ende.end());
    Kastentext k = Ausgeben(f, vorn, Auslassung(zeichen, zeilen, schnitt));
    k.umbrochen = k.umbrochen || worte.size() > 1;
    k.gekürzt = k.zuHoch = true;
    return k;
}

qint64 KastenSatzzeichen() { return gesetzt.load(); }
