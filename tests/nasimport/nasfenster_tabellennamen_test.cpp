// The NAS window's table box on a database whose tables have names no list would show as
// themselves: a terminal's controls, a line feed, a right-to-left override, the escape's "&"
// and a backslash. The box and its list draw them through the escape; the table the user
// picks there is still the very table the grid shows.
#include "common/datagrid.h"
#include "common/dialognamen.h"
#include "common/global.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/naszustand.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(NASTabellennamen, DieTabellenboxZeigtNamenEscaptUndÖffnetDieTabelle)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_namen.sqlite");
    const auto& fälle = FeindlicheNamen();
    using Fall = FeindlicherName;
    {
        Datenbank quelle = Datenbank::Erstellen(dir.path() + QStringLiteral("/quelle.sqlite"));
        quelle.Ausführen(QStringLiteral("CREATE TABLE AP_PTO (id TEXT)"));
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
        quelle.Schließen();
    }
    ImportDatei = dir.path() + QStringLiteral("/quelle.sqlite");
    {
        FormALKIS fenster{NASHauptfensterZugang{}};
        fenster.show();
        ASSERT_TRUE(fenster.NASDatenbankÖffnen(false));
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
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
    ImportDatei.clear();
}

}  // namespace
