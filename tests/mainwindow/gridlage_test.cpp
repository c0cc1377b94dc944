// Where the grid's parts lie as the user sees them: the sample's rows in the main grid and in
// the NAS window's table grid, every cell right of the row numbers and each column head
// above its own cells, with and without the caption and the filter row, after a column was
// moved or widened.
#include "hauptfenster_hilfe.h"
#include "nasfenster_hilfe.h"
#include "support/takte.h"

#include "common/datagrid.h"
#include "nasimport/window/FormALKIS.h"

#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// What lies wrong in the shown grid, one line for each column, empty when all is right: the
// widget the user sees at the first pixel of each column's cell of the first row and at the
// head above it (the topmost child there), and the filter field above it, there when the
// filter row is shown.
QStringList LageFehler(DataGrid& g)
{
    QApplication::processEvents();
    QStringList fehler;
    QHeaderView* kopf = g.horizontalHeader();
    QHeaderView* nummern = g.verticalHeader();
    if (g.model()->rowCount() == 0 || nummern->isHidden())
        return {QStringLiteral("keine Zeile oder keine Zeilennummern")};
    const int zeileY = g.rowViewportPosition(0) + g.rowHeight(0) / 2;
    const QPoint nummer = nummern->viewport()->mapTo(&g, QPoint(nummern->viewport()->width() - 1, 0));
    for (int v = 0; v < kopf->count(); ++v) {
        const int logisch = kopf->logicalIndex(v);
        if (kopf->isSectionHidden(logisch))
            continue;
        const int x = g.columnViewportPosition(logisch);
        if (x < 0 || x >= g.viewport()->width())
            continue;   // scrolled out of sight
        const QString spalte = g.SpaltenSchlüssel(logisch + 1);
        const QPoint zelle = g.viewport()->mapTo(&g, QPoint(x, zeileY));
        if (g.childAt(zelle) != g.viewport())
            fehler << spalte + QStringLiteral(": Zelle bei x=") + QString::number(zelle.x()) +
                          QStringLiteral(" verdeckt (Zeilennummern bis x=") + QString::number(nummer.x()) + u')';
        const QPoint überZelle = kopf->viewport()->mapFrom(&g, QPoint(zelle.x(), kopf->viewport()->mapTo(&g, QPoint(0, 2)).y()));
        const QPoint kopfPunkt = kopf->viewport()->mapTo(&g, überZelle);
        if (g.childAt(kopfPunkt) != kopf->viewport() || kopf->logicalIndexAt(überZelle) != logisch)
            fehler << spalte + QStringLiteral(": über der Zelle steht der Kopf von ") +
                          g.SpaltenSchlüssel(kopf->logicalIndexAt(überZelle) + 1);
        // the filter field of the column begins where its cells begin
        bool feldDa = false;
        for (QLineEdit* feld : g.findChildren<QLineEdit*>()) {
            if (!feld->isVisible() || feld->parentWidget() == g.viewport())
                continue;
            const QPoint links = feld->mapTo(&g, QPoint(0, 0));
            feldDa = feldDa || links.x() == zelle.x();
            if (links.x() <= zelle.x() && zelle.x() < links.x() + feld->width() && links.x() != zelle.x())
                fehler << spalte + QStringLiteral(": Filterfeld bei x=") + QString::number(links.x());
        }
        if (g.FilterZeileSichtbar() && !feldDa)
            fehler << spalte + QStringLiteral(": kein Filterfeld");
    }
    return fehler;
}

// Every case the user meets on one grid: as it is, with the caption, with the filter row,
// with both; a column moved to the front, the first column widened.
void AlleLagenPrüfen(DataGrid& g)
{
    const QString beschriftung = g.Beschriftung();
    const bool filter = g.FilterZeileSichtbar();
    EXPECT_EQ(LageFehler(g), QStringList()) << g.objectName().toStdString() << " wie gezeigt";
    const auto prüfen = [&g](const char* fall) {
        for (const bool b : {false, true})
            for (const bool f : {false, true}) {
                g.SetzeBeschriftung(b ? QStringLiteral("Beschriftung") : QString());
                g.SetzeFilterZeileSichtbar(f);
                EXPECT_EQ(LageFehler(g), QStringList())
                    << g.objectName().toStdString() << ", " << fall << ", Beschriftung " << b << ", Filterzeile " << f;
            }
    };
    prüfen("wie geladen");
    QHeaderView* kopf = g.horizontalHeader();
    ASSERT_GT(kopf->count(), 2);
    kopf->moveSection(2, 0);
    prüfen("dritte Spalte nach vorn");
    kopf->resizeSection(kopf->logicalIndex(0), kopf->sectionSize(kopf->logicalIndex(0)) + 150);
    prüfen("erste Spalte breiter");
    kopf->moveSection(0, 2);
    g.SetzeBeschriftung(beschriftung);
    g.SetzeFilterZeileSichtbar(filter);
}

using GridLage = NASHauptfensterTest;

TEST_F(GridLage, DieZellenDerProbeStehenRechtsDerZeilennummernUnterIhrenKöpfen)
{
    Öffnen(nas, 4);
    FormALKIS* nasFenster = FormALKISInstanz();
    ASSERT_NE(nasFenster, nullptr);
    ASSERT_TRUE(NASAuftragGeben(*nasFenster));
    DataGrid& haupt = *fenster->GridKatavo;
    ASSERT_GT(haupt.ZeilenAnzahl(), 0);
    // the main grid shows its caption and its filter row
    EXPECT_FALSE(haupt.Beschriftung().isEmpty());
    EXPECT_TRUE(haupt.FilterZeileSichtbar());
    fenster->resize(1000, 700);
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    AlleLagenPrüfen(haupt);

    // The NAS window's grid shows the compiled table, its filter row on as the window sets it.
    nasFenster->ComboTbl->setCurrentText(QStringLiteral("Alkis"));
    nasFenster->ComboTbl_Click();
    DataGrid& tabelle = *nasFenster->GridDAO;
    ASSERT_GT(tabelle.ZeilenAnzahl(), 0);
    nasFenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nasFenster));
    EXPECT_TRUE(tabelle.FilterZeileSichtbar());
    AlleLagenPrüfen(tabelle);
}

}  // namespace
