// The run of the statement: the start row, the writer's set-up, one page after the other
// while the page drawing asks for more, the file in the working directory, the opening.
#include "output/nachweis.h"
#include "output/nachweis_intern.h"
#include "output/pdfvorgaben.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"

#include <cmath>
#include <optional>

QString NachweisDateiname(const DataGrid& grid, int zeile)
{
    QString stamm = QStringLiteral("ALB-") + grid.Zelle(zeile, QStringLiteral("Gemarkungsschlüssel")) + u'-'
        + grid.Zelle(zeile, QStringLiteral("Flur")) + u'-'
        + QString(grid.Zelle(zeile, QStringLiteral("Flurstück"))).remove(u'/');
    stamm = ErsetzenBisKeinTreffer(stamm, QStringLiteral(" "), QString());
    // The name comes from cells: nothing in it may reach another folder or be taken for
    // an option or a wildcard.
    for (QChar& c : stamm) {
        const char16_t u = c.unicode();
        const bool erlaubt = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
            || u == u'-' || u == u'_';
        if (!erlaubt)
            c = u'_';
    }
    return stamm + QStringLiteral(".pdf");
}

namespace {

// The parcel's first owner row, when the current row's owner position leads to a row of
// the same parcel; otherwise the current row.
int Startzeile(const DataGrid& grid, int aktuell)
{
    const double position = Val(grid.Zelle(aktuell, QStringLiteral("Eigentümerposition")));
    if (!std::isfinite(position) || std::fabs(position) > 1e9)
        return aktuell;
    const int p = int(RundenGerade(position));
    const int erste = aktuell - p + 1;
    if (erste < 1 || erste > grid.ZeilenAnzahl())
        return aktuell;
    return GleichesFlurstück(grid, erste, aktuell) ? erste : aktuell;
}

}  // namespace

NachweisErgebnis ALBAusdruckPDF(const NachweisUmgebung& u)
{
    NachweisErgebnis e;
    if (!u.grid || u.grid->ZeilenAnzahl() < 1 || u.grid->AktuelleZeile() < 1)
        return e;
    DataGrid& grid = *u.grid;
    std::optional<Sanduhr> sanduhr(std::in_place);
    DoEvents();

    clsPDF pdf;
    PDFGrundeinstellung(pdf, 67);
    pdf.setOrientation(0);
    pdf.setPaperSize(5);

    const int start = Startzeile(grid, grid.AktuelleZeile());
    if (start != grid.AktuelleZeile())
        grid.SetzeAktuelleZeile(start);

    NachweisSeiten seiten(pdf, grid, start, u.fenstertitel, u.datum.isValid() ? u.datum : QDate::currentDate());
    pdf.PageStarted = [&seiten] { seiten.pdf_PageStarted(); };
    seiten.PDFSeite = 1;
    pdf.PrintLine(QString());
    while (seiten.PDFWeitereSeite) {
        pdf.NewPage(0, 0);
        pdf.PrintLine(QString());
    }
    e.seiten = pdf.PageNumber();

    QString ordner = u.arbeitsordner;
    if (!ordner.isEmpty() && !ordner.endsWith(u'/'))
        ordner += u'/';
    e.pfad = ordner + NachweisDateiname(grid, start);
    // A file that cannot be written keeps any earlier one and opens nothing: an old
    // statement shown in its place would mislead.
    e.geschrieben = pdf.SavePDF(e.pfad, &e.fehler);
    if (e.geschrieben)
        NurBenutzerRechte(e.pfad);   // the statement names owners
    if (!e.geschrieben)
        Meldung(e.fehler, QStringLiteral("Katavo"), Symbol::Fehler);
    else if (u.öffnen)
        u.öffnen(e.pfad);
    sanduhr.reset();
    DoEvents();
    return e;
}
