// The NAS window's table box on a database whose tables have names no list would show as
// themselves: a terminal's controls, a line feed, a right-to-left override, the escape's "&"
// and a backslash. The box and its list draw them through the escape; the table the user
// picks there is still the very table the grid shows. The grid draws such values so too.
#include "common/datagrid.h"
#include "common/dialognamen.h"
#include "common/global.h"
#include "common/zitat.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window on a database of the test ("quelle.sqlite", whose table AP_PTO makes it a NAS
// database) that the test fills.
class NASTabellennamen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_namen.sqlite");
        ImportDatei = dir.path() + QStringLiteral("/quelle.sqlite");
    }
    void TearDown() override
    {
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        ImportDatei.clear();
    }
    Datenbank Quelle()
    {
        Datenbank quelle = Datenbank::Erstellen(ImportDatei);
        quelle.Ausführen(QStringLiteral("CREATE TABLE AP_PTO (id TEXT)"));
        return quelle;
    }
    // The window, shown, on the database the test has filled.
    std::unique_ptr<FormALKIS> Geöffnet(Datenbank& quelle)
    {
        quelle.Schließen();
        auto f = std::make_unique<FormALKIS>(NASHauptfensterZugang{});
        f->show();
        EXPECT_TRUE(f->NASDatenbankÖffnen(false));
        return f;
    }
    Testordner dir;
};

TEST_F(NASTabellennamen, DieTabellenboxZeigtNamenEscaptUndÖffnetDieTabelle)
{
    const auto& fälle = FeindlicheNamen();
    using Fall = FeindlicherName;
    Datenbank quelle = Quelle();
    int zeilen = 1;
    for (const Fall& f : fälle) {
        QString name = f.roh;
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        quelle.Ausführen(QStringLiteral("CREATE TABLE \"%1\" (id TEXT)").arg(name));
        // each table as many rows as its place: the grid shows which one it opened
        for (int z = 0; z < zeilen; ++z)
            quelle.Ausführen(QStringLiteral("INSERT INTO \"%1\" VALUES ('x')").arg(name));
        ++zeilen;
    }
    const auto offen = Geöffnet(quelle);
    ASSERT_FALSE(HasFailure());
    FormALKIS& fenster = *offen;
    QComboBox* box = fenster.ComboTbl;
    ASSERT_EQ(box->count(), 5);
    const auto* delegat = dynamic_cast<const NamenDelegat*>(box->view()->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const int höhe = box->view()->sizeHintForIndex(box->model()->index(0, 0)).height();   // AP_PTO
    box->setCurrentIndex(0);
    box->setFocus();
    for (int i = 0; i < 4; ++i) {
        const Fall& f = fälle[i];
        QTest::keyClick(box, Qt::Key_Down);   // the user steps to the next table
        EXPECT_EQ(box->currentText(), f.roh);
        EXPECT_EQ(KombiGezeigt(box), f.gezeigt);
        EXPECT_EQ(delegat->Gezeigt(box->model()->index(i + 1, 0)), f.gezeigt);
        EXPECT_EQ(box->view()->sizeHintForIndex(box->model()->index(i + 1, 0)).height(), höhe) << qPrintable(f.gezeigt);
        EXPECT_EQ(fenster.GridDAO->ZeilenAnzahl(), i + 1) << qPrintable(f.gezeigt);
    }
}

// The values of a database's table in the window's grid, a terminal's controls, a line feed,
// a right-to-left override, the escape's "&" and a backslash among them: each cell is drawn
// through the escape, one line of its own order, and the grid keeps each value itself.
TEST_F(NASTabellennamen, DasRasterZeigtDieWerteEscapt)
{
    const auto& fälle = FeindlicheNamen();
    Datenbank quelle = Quelle();
    quelle.Ausführen(QStringLiteral("CREATE TABLE werte (nr INTEGER, wert TEXT)"));
    for (size_t i = 0; i < fälle.size(); ++i)
        quelle.Vorbereiten(QStringLiteral("INSERT INTO werte VALUES (?, ?)")).Binden(1, int(i)).Binden(2, fälle[i].roh).Schritt();
    const auto offen = Geöffnet(quelle);
    ASSERT_FALSE(HasFailure());
    FormALKIS& fenster = *offen;
    // the user steps to the table
    QComboBox* box = fenster.ComboTbl;
    ASSERT_EQ(box->count(), 2);
    box->setCurrentIndex(box->findText(QStringLiteral("werte")) == 0 ? 1 : 0);
    box->setFocus();
    QTest::keyClick(box, box->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentText(), QStringLiteral("werte"));
    DataGrid& g = *fenster.GridDAO;
    ASSERT_EQ(g.ZeilenAnzahl(), int(fälle.size()));
    const int nr = g.SpaltenNummer(QStringLiteral("nr")), wert = g.SpaltenNummer(QStringLiteral("wert"));
    ASSERT_GT(nr, 0);
    ASSERT_GT(wert, 0);
    for (int z = 1; z <= g.ZeilenAnzahl(); ++z) {
        const FeindlicherName& f = fälle[size_t(g.Zelle(z, nr).toInt())];
        EXPECT_EQ(g.model()->index(z - 1, wert - 1).data().toString(), f.gezeigt);
        EXPECT_EQ(g.Zelle(z, wert), f.roh);
    }
}

// A database opened with the window's open button whose name holds "&", a backslash, a
// terminal's controls and a right-to-left override: the window's line names it escaped. (The
// recorded dialog answers several files one a line, so the name holds no line feed here.)
TEST_F(NASTabellennamen, DieGeöffneteDatenbankStehtEscaptImFenster)
{
    ImportDatei = dir.path() + QString::fromUtf16(u"/qu&el\\le\x1b]0;t\x07\x202e.sqlite");
    const QString datei = ImportDatei;
    Quelle().Schließen();
    FormALKIS f{NASHauptfensterZugang{}};
    f.show();
    Dienst().texte = {datei};
    Dienst().filterIndizes = {2};
    f.Coolbar2_ButtonClick(QStringLiteral("btnDbÖffnen"));
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Datenbank ") + PfadText(datei) + QStringLiteral(" geladen..."));
}

}  // namespace
