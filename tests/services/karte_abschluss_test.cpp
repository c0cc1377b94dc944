// Every map build ends alike, whichever control started it: the paper format's closing step
// draws scale bar and source notice over the finished picture and writes the scale into the
// status bar, as after a build from the hand-over.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <memory>

#include "database/dao.h"
#include "map/kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/punktkarte_anbindung.h"
#include "map/druckzustand.h"
#include "output/kartendruck_anbinden.h"
#include "pointdb/formqgis.h"
#include "pointdb/punktdb.h"
#include "support/takte.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

class Abschluss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KarteEinrichten();
        MapQuellenangabe = QStringLiteral("Quelle: Probe");
        KartendruckAnbinden();
        f = std::make_unique<FormMap>();
        FormMap::Erweiterungen.clear();
        MitStummemDienstLaden(*f);
        f->resize(800, 600);
        f->show();
        EinmalOhneTaktVerarbeiten(f->Timer1);
        MapMitteRechtswert = MitteR;
        MapMitteHochwert = MitteH;
        f->Timer1_Timer();
    }
    void TearDown() override
    {
        FormMap::Erweiterungen.clear();
        PunktfensterSchließen();
        QGISZustand() = PunktZustand();
        MapQuellenangabe.clear();
        f.reset();
    }
    QImage Bild() const { return f->Leinwand().Karte().Image().Bild(); }
    QString Maßstabsfeld() const
    {
        auto* l = f->findChild<QLabel*>(QStringLiteral("xpStatusBar1Panel4"));
        return l ? l->text() : QStringLiteral("<fehlt>");
    }
    // The picture a build through the window's own MapLoad gives for the present state.
    QImage Vorbild()
    {
        f->MapLoad();
        return Bild();
    }
    // Pixels that are not white: on the white map only scale bar and source notice.
    static int Gezeichnet(const QImage& b)
    {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                n += (b.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    std::unique_ptr<FormMap> f;
};

}  // namespace

TEST_F(Abschluss, JederAufbauZeigtMaßstabsleisteQuelleUndMaßstab)
{
    const QImage vorbild = Vorbild();
    ASSERT_GT(Gezeichnet(vorbild), 50);
    EXPECT_EQ(Maßstabsfeld(), U("Maßstab: 1:1000   "));
    // Redraw and the shift buttons: the same white map, so the same picture.
    for (QPushButton* knopf : {f->cmdRefresh, f->cmdMapXplus, f->cmdMapYminus}) {
        f->Leinwand().Karte().Cls();
        QTest::mouseClick(knopf, Qt::LeftButton);
        EXPECT_TRUE(Bild() == vorbild) << knopf->objectName().toStdString();
    }
    // A scale typed with Enter: the status bar follows.
    QLineEdit* feld = f->comboMapMaßstabManu->lineEdit();
    feld->selectAll();
    QTest::keyClicks(feld, QStringLiteral("500"));
    QTest::keyClick(feld, Qt::Key_Return);
    EXPECT_EQ(f->MapAnzMaßstab->text(), "1:500");
    EXPECT_EQ(Maßstabsfeld(), U("Maßstab: 1:500   "));
    const QImage halb = Bild();
    EXPECT_GT(Gezeichnet(halb), 50);
    EXPECT_TRUE(halb == Vorbild());
}

// The point window's "Punkte einpassen" centres and scales the map through its controls.
TEST_F(Abschluss, PunkteEinpassen)
{
    Testordner dir;
    const QString db = dir.filePath(QStringLiteral("p.sqlite"));
    {
        Datenbank d = Datenbank::Erstellen(db);
        PunkttabelleAnlegen(d);
        for (int i = 0; i < 3; ++i)
            d.Ausführen(QStringLiteral("INSERT INTO QGIS (rev_pnr, vat, y_utm, x_utm) VALUES (?, '2', ?, ?)"),
                        {Wert(QStringLiteral("P%1").arg(i)), Wert(QStringLiteral("3%1.000").arg(412000 + 200 * i)),
                         Wert(QStringLiteral("%1.000").arg(5812000 + 100 * i))});
        d.Schließen();
    }
    FormQGIS* punkte = PunktfensterZeigen(*f);
    ASSERT_NE(punkte, nullptr);
    QGISZustand().QGISDatenbankDatei = db;
    punkte->QGISPunktwolkeEinpassen->setEnabled(true);
    const QString vorher = f->MapAnzMaßstab->text();
    QTest::mouseClick(punkte->QGISPunktwolkeEinpassen, Qt::LeftButton);
    ASSERT_NE(f->MapAnzMaßstab->text(), vorher);
    EXPECT_EQ(Maßstabsfeld(), U("Maßstab: ") + f->MapAnzMaßstab->text() + "   ");
    const QImage eingepasst = Bild();
    EXPECT_GT(Gezeichnet(eingepasst), 50);
    EXPECT_TRUE(eingepasst == Vorbild());
}
