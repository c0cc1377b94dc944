#include "map/info/seitenneubau.h"

#include "map/info/htmlbaum.h"

#include <libxml/tree.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The number a value begins with as browsers read it (blanks, a "+", digits), at most
// `höchst`; -1 when it begins with none.
qint64 ZahlAmAnfang(const QString& wert, qint64 höchst)
{
    qsizetype i = 0;
    while (i < wert.size() && wert.at(i).isSpace())
        ++i;
    if (i < wert.size() && wert.at(i) == QLatin1Char('+'))
        ++i;
    qint64 n = -1;
    for (; i < wert.size() && wert.at(i) >= QLatin1Char('0') && wert.at(i) <= QLatin1Char('9'); ++i)
        n = std::min<qint64>(std::max<qint64>(n, 0) * 10 + (wert.at(i).unicode() - '0'), höchst);
    return n;
}

}  // namespace

int InfoSpanne(const QString& wert)
{
    return int(std::clamp<qint64>(ZahlAmAnfang(wert, InfoSeiteHöchstSpanne), 1, InfoSeiteHöchstSpanne));
}

namespace {

QString Attribut(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, BAD_CAST name);
    if (!v)
        return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v)).trimmed().toLower();
    xmlFree(v);
    return s;
}

const char* Name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

HtmlRolle Rolle(const xmlNode* n) { return HtmlElementRolle(Name(n)); }

QString Text(const xmlNode* n)
{
    return n->content ? QString::fromUtf8(reinterpret_cast<const char*>(n->content)) : QString();
}

bool NurLeerraum(const xmlNode* n)
{
    for (const xmlChar* c = n->content; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != '\f')
            return false;
    return true;
}

// Whether a node outside the cells of a table shows anything.
bool Belangvoll(const xmlNode* n)
{
    if (n->type == XML_TEXT_NODE)
        return !NurLeerraum(n);
    return n->type == XML_ELEMENT_NODE && Rolle(n) != HtmlRolle::Weg;
}

// The alignment attributes the page keeps, as written anew.
QString Ausrichtung(xmlNode* n, bool senkrecht = true)
{
    QString a;
    const QString w = Attribut(n, "align");
    if (w == QLatin1String("left") || w == QLatin1String("right") || w == QLatin1String("center") ||
        w == QLatin1String("justify"))
        a += QStringLiteral(" align=\"") + w + QLatin1Char('"');
    const QString v = senkrecht ? Attribut(n, "valign") : QString();
    if (v == QLatin1String("top") || v == QLatin1String("middle") || v == QLatin1String("bottom"))
        a += QStringLiteral(" valign=\"") + v + QLatin1Char('"');
    return a;
}

struct Zelle
{
    xmlNode* knoten = nullptr;        // td or th; null for content the table holds outside cells
    std::vector<xmlNode*> inhalt;     // that content
    int spalten = 1, zeilen = 1;
    bool kopf = false;
    QString ausrichtung;
};

struct Tabelle
{
    std::vector<xmlNode*> titel;
    std::vector<std::vector<Zelle>> zeilen;
    bool rahmen = false;
    QString ausrichtung;
    qint64 breite = 0;   // the widest row
    qint64 fläche = 0;   // rows (a caption's among them) times the widest row, as Qt lays the table out
};

Zelle ZelleVon(xmlNode* n, const QString& zeilenAusrichtung)
{
    Zelle z;
    z.knoten = n;
    z.kopf = Rolle(n) == HtmlRolle::Kopfzelle;
    z.spalten = InfoSpanne(Attribut(n, "colspan"));
    z.zeilen = InfoSpanne(Attribut(n, "rowspan"));
    z.ausrichtung = Ausrichtung(n);
    if (z.ausrichtung.isEmpty())
        z.ausrichtung = zeilenAusrichtung;
    return z;
}

// Content outside cells goes into a cell of its own, beside the row's cells.
void Lose(std::vector<Zelle>& zeile, xmlNode* n)
{
    if (zeile.empty() || zeile.back().knoten)
        zeile.emplace_back();
    zeile.back().inhalt.push_back(n);
}

// The rows and cells of a table, with the row groups (thead, tbody, tfoot) dissolved.
Tabelle TabelleLesen(xmlNode* t)
{
    Tabelle tab;
    // A border attribute without a number draws one, as in browsers; "0" none.
    tab.rahmen = xmlHasProp(t, BAD_CAST "border") && ZahlAmAnfang(Attribut(t, "border"), 1) != 0;
    tab.ausrichtung = Ausrichtung(t, false);
    bool lose = false;   // the last row holds the cells written in the table itself
    std::vector<xmlNode*> ebenen{t->children};
    while (!ebenen.empty()) {
        xmlNode* n = ebenen.back();
        if (!n) {
            ebenen.pop_back();
            continue;
        }
        ebenen.back() = n->next;
        if (!Belangvoll(n))
            continue;
        const HtmlRolle r = n->type == XML_ELEMENT_NODE ? Rolle(n) : HtmlRolle::Inhalt;
        if (r == HtmlRolle::Abschnitt) {
            lose = false;
            ebenen.push_back(n->children);
        } else if (r == HtmlRolle::Titel) {
            tab.titel.push_back(n);
        } else if (r == HtmlRolle::Zeile) {
            lose = false;
            const QString a = Ausrichtung(n);
            std::vector<Zelle> zeile;
            for (xmlNode* c = n->children; c; c = c->next) {
                if (!Belangvoll(c))
                    continue;
                const HtmlRolle cr = c->type == XML_ELEMENT_NODE ? Rolle(c) : HtmlRolle::Inhalt;
                if (cr == HtmlRolle::Zelle || cr == HtmlRolle::Kopfzelle)
                    zeile.push_back(ZelleVon(c, a));
                else
                    Lose(zeile, c);
            }
            if (!zeile.empty())
                tab.zeilen.push_back(std::move(zeile));
        } else {
            if (!lose)
                tab.zeilen.emplace_back();
            lose = true;
            if (r == HtmlRolle::Zelle || r == HtmlRolle::Kopfzelle)
                tab.zeilen.back().push_back(ZelleVon(n, QString()));
            else
                Lose(tab.zeilen.back(), n);
        }
    }
    // A row span ends with the table; the widest row counts the cells spanning into it.
    const qint64 anzahl = qint64(tab.zeilen.size());
    std::vector<qint64> belegt(tab.zeilen.size(), 0);
    qint64 breite = 0;
    for (qint64 r = 0; r < anzahl; ++r) {
        qint64 b = belegt[std::size_t(r)];
        for (Zelle& z : tab.zeilen[std::size_t(r)]) {
            z.zeilen = int(std::min<qint64>(z.zeilen, anzahl - r));
            b += z.spalten;
            for (int k = 1; k < z.zeilen; ++k)
                belegt[std::size_t(r + k)] += z.spalten;
        }
        breite = std::max(breite, b);
    }
    tab.breite = breite;
    // A caption is a row of its own across the table.
    tab.fläche = (anzahl > 0 ? anzahl + qint64(tab.titel.size()) : 0) * breite;
    return tab;
}

QString Escaped(const QString& t) { return t.toHtmlEscaped(); }

struct Schritt
{
    enum Art { Geschwister, Einzeln, Öffnen, Schließen, Trenner } art;
    Schritt(Art a, xmlNode* k = nullptr) : art(a), knoten(k) {}
    xmlNode* knoten;
    QString anfang, ende;   // Öffnen: the start and end tag
    char trenner = 0;       // what the step adds to a plain-text rest
    bool block = false;
    bool tabelle = false;
    bool vorformatiert = false;
    bool liste = false;
    int punkte = 0;         // a list: the items written in it
};

// The bounds of one answer's page: a page of several answers shares them out.
struct Seitengrenzen
{
    int tabellen = InfoSeiteHöchstTabellenAnzahl;
    qint64 zellen = InfoSeiteHöchstZellen;
    int vorZeilen = InfoSeiteHöchstVorZeilen;
    int zeilen = InfoSeiteHöchstZeilen;
    qsizetype zeichen = HtmlHöchstZeichen;
    int marken = InfoSeiteHöchstMarkenSeite;
};

class Schreiber
{
public:
    explicit Schreiber(const Seitengrenzen& g) : g(g), übrig(g.zeichen) {}
    InfoSeiteNeu Schreiben(const HtmlBaum& baum);
    // What the page took of each bound; one more than the bound where the answer wanted more.
    Seitengrenzen bedarf{0, 0, 0, 0, 0, 0};

private:
    qsizetype Passend(const QString& t, bool vorformatiert);
    void Element(xmlNode* n);
    void ElementAlsText(xmlNode* n);
    void Tabellenelement(xmlNode* n);
    bool Öffnen(const Schritt& s);
    void Schließen();
    void KindernFolgen(xmlNode* n, const Schritt& öffnen);
    void TextSchreiben(const QString& t);
    void RestText(const QString& t);
    void RestAnhängen(const QString& t);
    QString MarkenBegrenzen(const QString& t);
    void RestBeginnen();
    void Zeilenende();
    void VorInhalt();

    static Schritt Auf(const QString& tag, const QString& attribute, bool block)
    {
        Schritt s{Schritt::Öffnen};
        s.anfang = QLatin1Char('<') + tag + attribute + QLatin1Char('>');
        s.ende = QStringLiteral("</") + tag + QLatin1Char('>');
        s.block = block;
        s.trenner = block ? '\n' : 0;
        return s;
    }

    const Seitengrenzen g;
    QString aus;
    std::vector<Schritt> offen;   // the kept elements open in `aus`
    std::vector<Schritt> stapel;
    QString rest;
    bool imRest = false;
    bool begrenzt = false;
    int tabellen = 0, tabellenTiefe = 0, vorformatiert = 0;
    qint64 zellen = 0;
    int vorZeilen = 0;   // lines begun in preformatted text
    qsizetype übrig;   // text still to be shown
    bool zeileBegonnen = false;   // text stands on the current line
    bool umbruchFällig = false;   // a dropped block ended after that text
    int marken = 0;   // combining marks since the last other character, before composing
    int lauf = 0;     // the same after composing
    int gestapelt = 0;   // the same as the text bound counts them
    int markenSeite = 0;   // the marks that counted toward the page's bound
    bool leerZuvor = true;        // the text written last ended in white space (or none was)
    bool gekürzt = false;         // text was left out at the text bound
};

namespace {

bool Marke(QChar::Category k)
{
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
}

// The text without the characters `weg` names (it sees each code point once, in order).
// Nothing is copied while nothing is dropped.
template <typename F>
QString Weglassen(const QString& text, F weg)
{
    QString aus;
    qsizetype behalten = 0;   // text[0, behalten) goes out as it stands
    for (qsizetype j = 0; j < text.size();) {
        char32_t code = text.at(j).unicode();
        qsizetype länge = 1;
        if (text.at(j).isHighSurrogate() && j + 1 < text.size() && text.at(j + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(j), text.at(j + 1));
            länge = 2;
        }
        if (weg(code)) {
            if (aus.isNull())
                aus.reserve(text.size());
            aus += QStringView(text).mid(behalten, j - behalten);
            behalten = j + länge;
        }
        j += länge;
    }
    if (behalten == 0)
        return text;
    aus += QStringView(text).mid(behalten);
    return aus;
}

}  // namespace

QString Schreiber::MarkenBegrenzen(const QString& text)
{
    // Qt lays out each combining mark of a character at many times the cost of a letter:
    // past InfoSeiteHöchstMarken in a row they are dropped. The count runs on from one text
    // to the next (an element between them does not end the character in Qt's layout), and
    // over format characters, which show nothing. The bound holds before the marks are
    // composed, as the composition orders the marks of a run in a time that grows with the
    // run's square, and after it (a character may decompose into several).
    auto jeZeichen = [](int& zähler) {
        return [&zähler](char32_t c) {
            const QChar::Category k = QChar::category(c);
            if (Marke(k))
                return ++zähler > InfoSeiteHöchstMarken;
            if (k != QChar::Other_Format)
                zähler = 0;
            return false;
        };
    };
    QString t = Weglassen(text, jeZeichen(marken));
    // What composes is composed: a letter and its accent sent apart are the letter as it is
    // written ("u" and U+0308 are "ü").
    t = t.normalized(QString::NormalizationForm_C);
    // Of a run, the marks past what honest text of any script carries on one character count
    // toward the page's bound; past that bound they are dropped, and the page says that text
    // was left out.
    auto einzeln = jeZeichen(lauf);
    return Weglassen(t, [&](char32_t c) {
        if (einzeln(c))
            return true;
        if (!Marke(QChar::category(c)) || lauf <= InfoSeiteFreieMarken)
            return false;
        if (markenSeite >= g.marken) {
            begrenzt = gekürzt = true;
            bedarf.marken = g.marken + 1;
            return true;
        }
        ++markenSeite;
        return false;
    });
}

// How many characters of `t` the text still to be shown takes (lowering it). What is shown
// counts: outside preformatted text a run of white space is the one blank it shows, and a
// mark stacked on another counts as InfoSeiteMarkenKosten characters.
qsizetype Schreiber::Passend(const QString& t, bool vorformatiert)
{
    qsizetype i = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool leer = !vorformatiert && HtmlLeerzeichen(c.unicode());
        // A mark stacked on a character's first costs Qt as much as several letters.
        qsizetype kosten = 1;
        if (!c.isLowSurrogate()) {
            char32_t code = c.unicode();
            if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate())
                code = QChar::surrogateToUcs4(c, t.at(i + 1));
            const QChar::Category k = QChar::category(code);
            if (Marke(k)) {
                if (++gestapelt > 1)
                    kosten = InfoSeiteMarkenKosten;
            } else if (k != QChar::Other_Format) {
                gestapelt = 0;
            }
        }
        if (!leer || !leerZuvor) {
            if (übrig < kosten)
                break;
            übrig -= kosten;
        }
        leerZuvor = leer;
    }
    if (i < t.size()) {
        begrenzt = gekürzt = true;
        bedarf.zeichen = g.zeichen + 1;
        if (i > 0 && t.at(i).isLowSurrogate())
            --i;
    }
    return i;
}

void Schreiber::TextSchreiben(const QString& text)
{
    // Qt begins a paragraph at each paragraph separator and, in preformatted text, a line at
    // each line end and line separator: outside it the paragraph separator is a blank, inside
    // it the lines are counted, and those past the bound go to the plain-text rest.
    QString roh = MarkenBegrenzen(text);
    roh.replace(QChar::ParagraphSeparator, vorformatiert > 0 ? QChar(u'\n') : QChar(u' '));
    if (vorformatiert > 0)
        roh.replace(QChar::LineSeparator, QChar(u'\n'));
    QString danach;
    if (vorformatiert > 0) {
        for (qsizetype i = 0; i < roh.size(); ++i)
            if (roh.at(i) == QLatin1Char('\n') && ++vorZeilen > g.vorZeilen) {
                danach = roh.mid(i);
                roh.truncate(i);
                break;
            }
    }
    const QString t = roh.left(Passend(roh, vorformatiert > 0));
    bool inhalt = vorformatiert > 0;
    for (const QChar c : t)
        if (!c.isSpace())
            inhalt = true;
    if (inhalt)
        VorInhalt();
    aus += Escaped(t);
    if (inhalt)
        zeileBegonnen = true;
    if (!danach.isEmpty()) {
        RestBeginnen();
        RestAnhängen(danach);
    }
}

void Schreiber::RestText(const QString& roh) { RestAnhängen(MarkenBegrenzen(roh)); }

void Schreiber::RestAnhängen(const QString& roh)
{
    rest += roh.left(Passend(roh, false));
}

void Schreiber::VorInhalt()
{
    if (umbruchFällig)
        aus += QStringLiteral("<br>");
    umbruchFällig = false;
}

void Schreiber::Zeilenende()
{
    if (zeileBegonnen)
        umbruchFällig = true;
    zeileBegonnen = false;
}

bool Schreiber::Öffnen(const Schritt& s)
{
    if (int(offen.size()) >= InfoSeiteHöchstVerschachtelung)
        return false;
    if (s.block) {
        zeileBegonnen = umbruchFällig = false;
    } else {
        VorInhalt();
    }
    aus += s.anfang;
    offen.push_back(s);
    tabellenTiefe += s.tabelle ? 1 : 0;
    vorformatiert += s.vorformatiert ? 1 : 0;
    return true;
}

void Schreiber::Schließen()
{
    const Schritt& s = offen.back();
    aus += s.ende;
    if (s.block)
        zeileBegonnen = umbruchFällig = false;
    tabellenTiefe -= s.tabelle ? 1 : 0;
    vorformatiert -= s.vorformatiert ? 1 : 0;
    offen.pop_back();
}

void Schreiber::KindernFolgen(xmlNode* n, const Schritt& öffnen)
{
    if (!Öffnen(öffnen)) {
        stapel.push_back(Schritt{Schritt::Einzeln, n});
        RestBeginnen();
        return;
    }
    Schritt zu{Schritt::Schließen};
    zu.trenner = öffnen.trenner;
    stapel.push_back(zu);
    if (n->children)
        stapel.push_back(Schritt{Schritt::Geschwister, n->children});
}

void Schreiber::RestBeginnen()
{
    begrenzt = true;
    imRest = true;
    while (!offen.empty())
        Schließen();
}

void Schreiber::Element(xmlNode* n)
{
    const HtmlRolle r = Rolle(n);
    switch (r) {
    case HtmlRolle::Weg:
        return;
    case HtmlRolle::Bild: {
        xmlChar* v = xmlGetProp(n, BAD_CAST "alt");
        if (v) {
            TextSchreiben(QString::fromUtf8(reinterpret_cast<const char*>(v)));
            xmlFree(v);
        }
        return;
    }
    case HtmlRolle::Umbruch:
        VorInhalt();
        aus += QStringLiteral("<br>");
        zeileBegonnen = false;
        return;
    case HtmlRolle::Linie:
        aus += QStringLiteral("<hr>");
        zeileBegonnen = umbruchFällig = false;
        return;
    case HtmlRolle::Inhalt:
        if (n->children)
            stapel.push_back(Schritt{Schritt::Geschwister, n->children});
        return;
    case HtmlRolle::Absatz:
        KindernFolgen(n, Auf(QStringLiteral("p"), Ausrichtung(n, false), true));
        return;
    case HtmlRolle::Überschrift:
        KindernFolgen(n, Auf(QString::fromLatin1(Name(n)), Ausrichtung(n, false), true));
        return;
    case HtmlRolle::Fett:
        KindernFolgen(n, Auf(QStringLiteral("b"), QString(), false));
        return;
    case HtmlRolle::Kursiv:
        KindernFolgen(n, Auf(QStringLiteral("i"), QString(), false));
        return;
    case HtmlRolle::Unterstrichen:
        KindernFolgen(n, Auf(QStringLiteral("u"), QString(), false));
        return;
    case HtmlRolle::Farbe: {
        static const QRegularExpression rgb(QStringLiteral("^#[0-9a-f]{6}$"));
        const QString farbe = Attribut(n, "color");
        if (rgb.match(farbe).hasMatch())
            KindernFolgen(n, Auf(QStringLiteral("font"), QStringLiteral(" color=\"") + farbe + QLatin1Char('"'), false));
        else if (n->children)
            stapel.push_back(Schritt{Schritt::Geschwister, n->children});
        return;
    }
    case HtmlRolle::Liste: {
        Schritt s = Auf(QString::fromLatin1(Name(n)), QString(), true);
        s.liste = true;
        KindernFolgen(n, s);
        return;
    }
    case HtmlRolle::Vorformatiert: {
        Schritt s = Auf(QStringLiteral("pre"), QString(), true);
        s.vorformatiert = true;
        KindernFolgen(n, s);
        return;
    }
    case HtmlRolle::Punkt:
        if (!offen.empty() && offen.back().liste) {
            // Qt's time for a list grows with the square of its items.
            if (++offen.back().punkte > InfoSeiteHöchstPunkte) {
                stapel.push_back(Schritt{Schritt::Einzeln, n});
                RestBeginnen();
                return;
            }
            KindernFolgen(n, Auf(QStringLiteral("li"), QString(), true));
            return;
        }
        break;
    case HtmlRolle::Tabelle:
        Tabellenelement(n);
        return;
    default:
        break;
    }
    // A block dropped, or a part of a table outside one: its content on lines of its own.
    Zeilenende();
    Schritt nach{Schritt::Trenner};
    nach.trenner = '\n';
    stapel.push_back(nach);
    if (n->children)
        stapel.push_back(Schritt{Schritt::Geschwister, n->children});
}

void Schreiber::Tabellenelement(xmlNode* n)
{
    Tabelle t = TabelleLesen(n);
    if (tabellen + 1 > g.tabellen)
        bedarf.tabellen = g.tabellen + 1;
    if (zellen + t.fläche > g.zellen)
        bedarf.zellen = g.zellen + 1;
    if (tabellen + 1 > g.tabellen || tabellenTiefe + 1 > InfoSeiteHöchstTabellen || zellen + t.fläche > g.zellen ||
        int(offen.size()) + 3 > InfoSeiteHöchstVerschachtelung) {
        stapel.push_back(Schritt{Schritt::Einzeln, n});
        RestBeginnen();
        return;
    }
    ++tabellen;
    zellen += t.fläche;
    // The steps in page order, then onto the stack the other way round.
    std::vector<Schritt> folge;
    auto umschlossen = [&](const Schritt& auf, const std::vector<xmlNode*>& inhalt, bool kinder) {
        folge.push_back(auf);
        for (xmlNode* k : inhalt)
            if (kinder) {
                if (k->children)
                    folge.push_back(Schritt{Schritt::Geschwister, k->children});
            } else {
                folge.push_back(Schritt{Schritt::Einzeln, k});
            }
        Schritt zu{Schritt::Schließen};
        zu.trenner = auf.trenner;
        folge.push_back(zu);
    };
    // A caption stands above its own table: centred in a row across it, as browsers show it
    // (a paragraph of its own would stand at the middle of the page, away from the table).
    // Without rows there is no table to stand above.
    if (t.zeilen.empty())
        for (xmlNode* titel : t.titel)
            umschlossen(Auf(QStringLiteral("p"), QString(), true), {titel}, true);
    if (!t.zeilen.empty()) {
        Schritt tabelle = Auf(QStringLiteral("table"), (t.rahmen ? QStringLiteral(" border=\"1\"") : QString()) + t.ausrichtung, true);
        tabelle.tabelle = true;
        folge.push_back(tabelle);
        for (xmlNode* titel : t.titel) {
            folge.push_back(Auf(QStringLiteral("tr"), QString(), true));
            Schritt zelle = Auf(QStringLiteral("td"),
                                (t.breite > 1 ? QStringLiteral(" colspan=\"%1\"").arg(t.breite) : QString()) +
                                    QStringLiteral(" align=\"center\""),
                                true);
            zelle.trenner = ' ';
            umschlossen(zelle, {titel}, true);
            Schritt zu{Schritt::Schließen};
            zu.trenner = '\n';
            folge.push_back(zu);
        }
        for (const std::vector<Zelle>& zeile : t.zeilen) {
            folge.push_back(Auf(QStringLiteral("tr"), QString(), true));
            for (const Zelle& z : zeile) {
                QString a = z.ausrichtung;
                if (z.spalten > 1)
                    a += QStringLiteral(" colspan=\"%1\"").arg(z.spalten);
                if (z.zeilen > 1)
                    a += QStringLiteral(" rowspan=\"%1\"").arg(z.zeilen);
                Schritt zelle = Auf(z.kopf ? QStringLiteral("th") : QStringLiteral("td"), a, true);
                zelle.trenner = ' ';
                if (z.knoten)
                    umschlossen(zelle, {z.knoten}, true);
                else
                    umschlossen(zelle, z.inhalt, false);
            }
            Schritt zu{Schritt::Schließen};
            zu.trenner = '\n';
            folge.push_back(zu);
        }
        Schritt zu{Schritt::Schließen};
        zu.trenner = '\n';
        folge.push_back(zu);
    }
    for (auto it = folge.rbegin(); it != folge.rend(); ++it)
        stapel.push_back(std::move(*it));
}

void Schreiber::ElementAlsText(xmlNode* n)
{
    const HtmlRolle r = Rolle(n);
    if (r == HtmlRolle::Weg)
        return;
    if (r == HtmlRolle::Bild) {
        xmlChar* v = xmlGetProp(n, BAD_CAST "alt");
        if (v) {
            RestText(QString::fromUtf8(reinterpret_cast<const char*>(v)));
            xmlFree(v);
        }
        return;
    }
    const char trenner = HtmlRolleBlock(r) ? '\n' : (r == HtmlRolle::Zelle || r == HtmlRolle::Kopfzelle) ? ' ' : 0;
    if (trenner) {
        rest += QLatin1Char(trenner);
        Schritt nach{Schritt::Trenner};
        nach.trenner = trenner;
        stapel.push_back(nach);
    }
    if (n->children)
        stapel.push_back(Schritt{Schritt::Geschwister, n->children});
}

InfoSeiteNeu Schreiber::Schreiben(const HtmlBaum& baum)
{
    if (xmlNode* w = baum.Wurzel())
        stapel.push_back(Schritt{Schritt::Einzeln, w});
    while (!stapel.empty()) {
        Schritt s = std::move(stapel.back());
        stapel.pop_back();
        xmlNode* n = s.knoten;
        if (s.art == Schritt::Geschwister) {
            if (n->next)
                stapel.push_back(Schritt{Schritt::Geschwister, n->next});
            s.art = Schritt::Einzeln;
        }
        if (imRest) {
            if (s.art != Schritt::Einzeln) {
                if (s.trenner)
                    rest += QLatin1Char(s.trenner);
            } else if (n->type == XML_TEXT_NODE) {
                RestText(Text(n));
            } else if (n->type == XML_ELEMENT_NODE) {
                ElementAlsText(n);
            }
            continue;
        }
        switch (s.art) {
        case Schritt::Öffnen:
            if (!Öffnen(s)) {
                stapel.push_back(s);
                RestBeginnen();
            }
            break;
        case Schritt::Schließen:
            Schließen();
            break;
        case Schritt::Trenner:
            Zeilenende();
            break;
        default:
            if (n->type == XML_TEXT_NODE)
                TextSchreiben(Text(n));
            else if (n->type == XML_ELEMENT_NODE)
                Element(n);
            break;
        }
    }
    while (!offen.empty())
        Schließen();
    // The plain text past the bounds: its lines, each with its blanks drawn together.
    QStringList zeilen;
    RestText(baum.rest);
    for (const QString& z : rest.split(QLatin1Char('\n'))) {
        const QString t = z.simplified();
        if (!t.isEmpty())
            zeilen << Escaped(t);
    }
    bedarf.zeilen = int(std::min<qsizetype>(zeilen.size(), qsizetype(g.zeilen) + 1));
    const int höchst = std::max(g.zeilen, 1);
    if (zeilen.size() > höchst) {
        const QString lauf = zeilen.mid(höchst - 1).join(QLatin1Char(' '));
        zeilen.erase(zeilen.begin() + (höchst - 1), zeilen.end());
        zeilen << lauf;
    }
    bedarf.tabellen = std::max(bedarf.tabellen, tabellen);
    bedarf.zellen = std::max(bedarf.zellen, zellen);
    bedarf.vorZeilen = std::min(vorZeilen, g.vorZeilen + 1);
    bedarf.zeichen = std::max(bedarf.zeichen, g.zeichen - übrig);
    bedarf.marken = std::max(bedarf.marken, markenSeite);
    if (!zeilen.isEmpty())
        aus += QStringLiteral("<p>") + zeilen.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    InfoSeiteNeu seite;
    seite.html = aus;
    seite.begrenzt = begrenzt || imRest || baum.abgebrochen || !baum.rest.isEmpty();
    // Text left out: the reading stopped, or the text bound cut it.
    seite.gekürzt = baum.abgebrochen || gekürzt;
    return seite;
}

}  // namespace

InfoSeiteNeu InfoSeiteNeuSchreiben(const QString& antwort) { return InfoSeitenNeuSchreiben(QStringList{antwort}); }

namespace {

// A bound shared out among the answers by their needs, max-min fair: in the order of need,
// each gets what it needs up to an equal share of what is left, so that what one answer
// does not need goes to the others, whichever comes first.
template <typename G, typename T>
void Zuteilen(const std::vector<G>& bedarf, std::vector<G>& anteile, T G::*feld, T gesamt)
{
    std::vector<std::size_t> folge(bedarf.size());
    for (std::size_t i = 0; i < folge.size(); ++i)
        folge[i] = i;
    std::stable_sort(folge.begin(), folge.end(), [&](std::size_t a, std::size_t b) { return bedarf[a].*feld < bedarf[b].*feld; });
    T übrig = gesamt;
    for (std::size_t r = 0; r < folge.size(); ++r) {
        const T a = std::min<T>(bedarf[folge[r]].*feld, übrig / T(folge.size() - r));
        anteile[folge[r]].*feld = a;
        übrig -= a;
    }
}

}  // namespace

qsizetype InfoHöchsterAnteil(const std::vector<qsizetype>& bedarf, qsizetype gesamt)
{
    struct Anteil
    {
        qsizetype wert = 0;
    };
    std::vector<Anteil> b(bedarf.size()), a(bedarf.size());
    for (std::size_t i = 0; i < bedarf.size(); ++i)
        b[i].wert = bedarf[i];
    Zuteilen(b, a, &Anteil::wert, gesamt);
    qsizetype höchst = 0;
    for (const Anteil& x : a)
        höchst = std::max(höchst, x.wert);
    return höchst;
}

InfoSeiteNeu InfoSeitenNeuSchreiben(const QStringList& antworten)
{
    // Each answer is read and written on its own: whatever it leaves open (a script, a
    // comment, a table) ends with it, and the written pages are whole. The bytes an answer
    // needs are its length, known before it is read: they are shared out first, and each
    // answer is read and written with its share of them and the whole of every other bound,
    // which shows what it needs of each. The other bounds are then shared out by need, and
    // an answer that needs more than its share is read and written again with that share.
    // So every answer is read at most twice, and all of them together at most twice the
    // byte bound: what a page costs does not grow with the number of its answers.
    const std::size_t k = std::size_t(antworten.size());
    const HtmlLeseGrenzen l;
    const Seitengrenzen g;
    std::vector<HtmlLeseGrenzen> erst(k, l);
    if (k > 1) {
        std::vector<HtmlLeseGrenzen> längen(k);
        for (std::size_t i = 0; i < k; ++i)
            längen[i].bytes = HtmlUtf8Länge(antworten[int(i)], l.bytes);
        Zuteilen(längen, erst, &HtmlLeseGrenzen::bytes, l.bytes);
    }
    std::vector<InfoSeiteNeu> seiten(k);
    std::vector<HtmlLeseGrenzen> lesen(k);
    std::vector<Seitengrenzen> schreiben(k);
    for (std::size_t i = 0; i < k; ++i) {
        const HtmlBaum baum = HtmlLesen(antworten[int(i)], erst[i]);
        Schreiber w{g};
        seiten[i] = w.Schreiben(baum);
        lesen[i] = baum.bedarf;
        schreiben[i] = w.bedarf;
    }
    if (k > 1) {
        std::vector<HtmlLeseGrenzen> lesenAnteil = erst;
        std::vector<Seitengrenzen> schreibenAnteil(k);
        Zuteilen(lesen, lesenAnteil, &HtmlLeseGrenzen::marken, l.marken);
        Zuteilen(lesen, lesenAnteil, &HtmlLeseGrenzen::elemente, l.elemente);
        Zuteilen(lesen, lesenAnteil, &HtmlLeseGrenzen::zeichen, l.zeichen);
        Zuteilen(schreiben, schreibenAnteil, &Seitengrenzen::tabellen, g.tabellen);
        Zuteilen(schreiben, schreibenAnteil, &Seitengrenzen::zellen, g.zellen);
        Zuteilen(schreiben, schreibenAnteil, &Seitengrenzen::vorZeilen, g.vorZeilen);
        Zuteilen(schreiben, schreibenAnteil, &Seitengrenzen::zeilen, g.zeilen);
        Zuteilen(schreiben, schreibenAnteil, &Seitengrenzen::zeichen, g.zeichen);
        Zuteilen(schreiben, schreibenAnteil, &Seitengrenzen::marken, g.marken);
        for (std::size_t i = 0; i < k; ++i) {
            const HtmlLeseGrenzen& la = lesenAnteil[i];
            const Seitengrenzen& sa = schreibenAnteil[i];
            const HtmlLeseGrenzen& lb = lesen[i];
            const Seitengrenzen& sb = schreiben[i];
            // The bytes stay as they were shared out.
            if (la.marken >= lb.marken && la.elemente >= lb.elemente && la.zeichen >= lb.zeichen &&
                sa.tabellen >= sb.tabellen && sa.zellen >= sb.zellen && sa.vorZeilen >= sb.vorZeilen &&
                sa.zeilen >= sb.zeilen && sa.zeichen >= sb.zeichen && sa.marken >= sb.marken)
                continue;   // written as with its share
            seiten[i] = Schreiber(sa).Schreiben(HtmlLesen(antworten[int(i)], la));
        }
    }
    InfoSeiteNeu seite;
    for (const InfoSeiteNeu& s : seiten) {
        QString html = s.html;
        if (s.gekürzt)
            html += QStringLiteral("<p><i>") + QString::fromUtf8(InfoSeiteGekürzt).toHtmlEscaped() + QStringLiteral("</i></p>");
        seite.html += html;
        seite.seiten << html;
        seite.begrenzt = seite.begrenzt || s.begrenzt;
        seite.gekürzt = seite.gekürzt || s.gekürzt;
    }
    return seite;
}
