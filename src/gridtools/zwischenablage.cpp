/*
 * Turns grid rows into clipboard texts: parcel records, owner addresses and owner lists. Spalten
 * looks up the owner columns once, then JedeAusgewählte walks the selected rows and hands each row
 * number to a lambda that works on one shared text. Appending to that text gives a list over all
 * rows, while assigning to it leaves the last selected row. A star in a name or addition starts a
 * tail to drop; VorStern cuts it off together with the line end behind it, so a line end may have
 * to be put back.
 */
#include "gridtools/zwischenablage.h"

#include "common/datagrid.h"
#include "common/text.h"
#include "common/zahl.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Whole number of at least `stellen` digits for a cell that reads as a number; any other
// text unchanged; an empty cell gives nothing.
QString Ziffern(const QString& zelle, int stellen)
{
    double w = 0;
    if (!ZahlLesen(zelle, &w))
        return zelle;
    // The mask holds one zero per wanted digit, so 6 digits give "000000".
    return ZahlFormat(w, QString(stellen, QLatin1Char('0')));
}

bool Leer(const QString& text)
{
    return TrimZeichen(text).isEmpty();
}

// The text before its first "*" (the star starts a part the texts leave out).
QString VorStern(const QString& text)
{
    const int stern = text.indexOf(QLatin1Char('*'));
    return stern < 0 ? text : text.left(stern);
}

// Column numbers looked up once per command.
struct Spalten
{
    int name, zusatz, straße, ort, position, blatt;
    explicit Spalten(const DataGrid& g)
        : name(g.SpaltenNummer(QStringLiteral("Name"))),
          zusatz(g.SpaltenNummer(QStringLiteral("Namenszusatz"))),
          straße(g.SpaltenNummer(QStringLiteral("Straße"))),
          ort(g.SpaltenNummer(QStringLiteral("Ort"))),
          position(g.SpaltenNummer(QStringLiteral("Eigentümerposition"))),
          blatt(g.SpaltenNummer(QStringLiteral("Grundbuchblatt")))
    {
    }
};

// Cell text; an unknown column reads as empty.
QString Z(const DataGrid& g, int zeile, int spalte)
{
    return spalte > 0 ? g.Zelle(zeile, spalte) : QString();
}

// The selected rows in grid order, in one pass.
template <typename F>
void JedeAusgewählte(const DataGrid& g, F&& f)
{
    // Rows count from 1. The callback answers whether to go on: false ends the walk at once, which
    // GeoBüroAdresse uses at the first incomplete row.
    const int n = g.ZeilenAnzahl();
    for (int z = 1; z <= n; ++z)
        if (g.Ausgewählt(z) && !f(z))
            return;
}

// Name and addition as the address block writes them (the star rules applied).
QString NameUndZusatz(const QString& name, const QString& zusatz)
{
    QString text = name + CRLF;
    if (!Leer(zusatz))
        text += zusatz + CRLF;
    // With "Meier" and "*1/2" the first star opens the second line, so the cut leaves "Meier" with
    // its line end intact.
    if (zusatz.startsWith(QLatin1Char('*')))
        text = VorStern(text);
    // Here the star stands inside a line: "Meier" and "Erbe*1/2" are cut after "Erbe", which loses
    // the final line end, so it is added again.
    if (text.contains(QLatin1Char('*')))
        text = VorStern(text) + CRLF;
    return text;
}

}  // namespace

QString KafPlotZeile(const DataGrid& g, int z)
{
    // The column names hold letters beyond ASCII, hence the explicit UTF-8 decoding.
    auto zelle = [&](const char* schlüssel) { return g.Zelle(z, QString::fromUtf8(schlüssel)); };
    QString t = QStringLiteral("C!Flst: ");
    t += Ziffern(zelle("Gemarkungsschlüssel"), 6);
    t += QLatin1Char('-');
    t += Ziffern(zelle("Flur"), 3);
    t += QLatin1Char('-');
    // Padded on the left to nine characters: "123" gets six blanks in front. A longer text is kept
    // whole.
    t += zelle("Flurstück").rightJustified(9, QLatin1Char(' '));
    t += QStringLiteral("/000.");
    t += ZahlFormat(Val(zelle("Prüfzeichen")), QStringLiteral("0"));
    t += QLatin1Char('.');
    t += Ziffern(zelle("Aktualitätsnummer"), 2);
    t += QStringLiteral(" F=");
    t += zelle("Fläche");
    // The street key is optional: a blank cell leaves out the whole " S=" field instead of writing
    // an empty one.
    const QString straße = TrimZeichen(zelle("Straßenschlüssel"));
    if (!straße.isEmpty())
        t += QStringLiteral(" S=") + Ziffern(straße, 5);
    t += QStringLiteral(" L=");
    // Blanks separate the fields of this line, so those inside the location become underscores.
    // The replacement works in place, hence on a copy of the cell text.
    t += QString(zelle("Lagebezeichnung")).replace(QLatin1Char(' '), QLatin1Char('_'));
    t += CRLF;
    return t;
}

QString KafPlotText(const DataGrid& g, bool ohneNutzungsart)
{
    QString text;
    // Answers true because the row walker would stop on false; the direct call for the current row
    // ignores the answer.
    auto satz = [&](int z) {
        text += KafPlotZeile(g, z);
        if (!ohneNutzungsart)
            text += QStringLiteral("C N=") + g.Zelle(z, QStringLiteral("Nutzungsart")) + CRLF;
        return true;
    };
    // A selection takes precedence over the current row. With neither, the text stays empty.
    if (g.AnzahlAusgewählt() > 0)
        JedeAusgewählte(g, satz);
    else if (g.AktuelleZeile() >= 1)
        satz(g.AktuelleZeile());
    return text;
}

QString EigentümerAdresse(const DataGrid& g)
{
    const Spalten s(g);
    QString text;
    JedeAusgewählte(g, [&](int z) {
        // Assigned, not appended: each selected row discards the block of the one before.
        text = NameUndZusatz(Z(g, z, s.name), Z(g, z, s.zusatz));
        const QString straße = Z(g, z, s.straße), ort = Z(g, z, s.ort);
        if (!Leer(straße))
            text += straße + CRLF;
        if (!Leer(ort))
            text += ort + CRLF;
        return true;
    });
    return text;
}

QString EigentümerListe(const DataGrid& g, bool jeFlurstück, bool mitGrundbuchblatt)
{
    const Spalten s(g);
    QString text;
    JedeAusgewählte(g, [&](int z) {
        const QString name = Z(g, z, s.name), zusatz = Z(g, z, s.zusatz);
        if (!jeFlurstück) {
            // Each owner begins with a line end, which separates it from the text collected so
            // far.
            text += CRLF + name;
            if (!Leer(zusatz))
                text += mitGrundbuchblatt ? CRLF + zusatz + CRLF : QStringLiteral(" ") + zusatz + CRLF;
            if (zusatz.startsWith(QLatin1Char('*')))
                text = VorStern(text);
            // The cut runs over the whole collected text, not just this row. The names and
            // additions of earlier rows have been through it already.
            if (text.contains(QLatin1Char('*')))
                text = VorStern(text) + CRLF;
            // Removes the separator in front of the very first owner.
            while (text.startsWith(CRLF))
                text.remove(0, 2);
            // Line ends left behind the addition go too, so that the next row's separator makes
            // one break: "Meier" and "Huber" become two lines without a blank one between them.
            while (text.endsWith(CRLF))
                text.chop(2);
            if (mitGrundbuchblatt)
                text += CRLF + QStringLiteral("Grbl.") + Z(g, z, s.blatt);
            return true;
        }
        // The position cell holds the number of owners in the row. Below 1, which includes a cell
        // that gives 0, the row is skipped.
        const double n = Val(Z(g, z, s.position));
        if (n < 1)
            return true;
        // A single owner is written as name and addition on separate lines; from 2 on, each owner
        // gets one line.
        if (n < 2) {
            text += NameUndZusatz(name, zusatz);
            return true;
        }
        QString namen = name, zusätze = zusatz;
        // Takes one entry off the front of both lists per round, so names and additions stay
        // paired. A fraction in the count is dropped, and entries beyond the count are not
        // written.
        for (int i = 0; i < int(n); ++i) {
            const int a = namen.indexOf(QLatin1Char(';')), b = zusätze.indexOf(QLatin1Char(';'));
            if (a < 0 || b < 0) {
                // The rest of the lists is one owner: written once, and the row ends here
                // even when the position counts more owners than the lists hold.
                text += TrimZeichen(namen) + QStringLiteral(" ") + TrimZeichen(VorStern(zusätze)) + CRLF;
                break;
            }
            // The star is cut within this owner's entry alone, so the additions of the following
            // owners survive.
            QString zu = TrimZeichen(zusätze.left(b));
            if (zu.contains(QLatin1Char('*')))
                zu = TrimZeichen(VorStern(zu));
            text += TrimZeichen(namen.left(a)) + QStringLiteral(" ") + zu + CRLF;
            namen.remove(0, a + 1);
            zusätze.remove(0, b + 1);
        }
        return true;
    });
    return text;
}

QString GeoBüroAdresse(const DataGrid& g, QString* fehler)
{
    const Spalten s(g);
    QString text;
    // Cleared first, so that a message from an earlier call does not outlive a successful one.
    if (fehler)
        fehler->clear();
    JedeAusgewählte(g, [&](int z) {
        const QString name = Z(g, z, s.name);
        // The parts around the comma change places: "Meier,Hans" is written as "Hans Meier".
        if (name.contains(QLatin1Char(',')))
            text = TextNach(name, QStringLiteral(",")) + QStringLiteral(" ") + TextVor(name, QStringLiteral(",")) + CRLF;
        else
            text = name + CRLF;
        if (text.contains(QLatin1Char('*')))
            text = VorStern(text) + CRLF;
        const QString straße = Z(g, z, s.straße), ort = Z(g, z, s.ort);
        if (!Leer(straße))
            text += straße + CRLF;
        if (!Leer(ort))
            text += ort + CRLF;
        // One incomplete row discards the result, even if earlier rows were complete. If both
        // parts are missing, the street message is given. Without `fehler` the caller sees just
        // the empty text, the same as for no selection.
        if (Leer(straße) || Leer(ort)) {
            if (fehler)
                *fehler = Leer(straße) ? GeoBüroOhneStraße : GeoBüroOhneOrt;
            text.clear();
            return false;
        }
        return true;
    });
    return text;
}
