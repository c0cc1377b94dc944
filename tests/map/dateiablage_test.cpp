// Files dropped on the map: the first becomes the point file, its first easting is checked
// against the two zones, and the picture is built at once.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QAction>
#include <cmath>
#include <QUrl>
#include "common/meldung.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/fenster/dateiablage.h"
#include "support/takte.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

QString Schreiben(const QTemporaryDir& d, const QString& name, const QByteArray& inhalt)
{
    QFile f(d.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    return f.fileName();
}

TEST(Dateiablage, ErsterRechtswert)
{
    Testordner d;
    struct Fall { const char* inhalt; std::optional<double> y; };
    const Fall fälle[] = {
        {"1 5812345.12 33412345.67 45.3\n2 0 1\n", 33412346},
        {"1   5812345.12  412345.67\r\n", 412346},
        {"1\t5812345.12\t412345.5\n", 412346},     // TABs separate, a half goes to the even neighbour
        {"1 5812345.12 412344.5", 412344},
        {"1 5812345.12\n2 3 4\n", std::nullopt},   // no third field on line 1
        {"1 5812345.12 abc\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(ErsterRechtswert(Schreiben(d, "p.txt", f.inhalt)), f.y) << f.inhalt;
    EXPECT_EQ(ErsterRechtswert(d.filePath("fehlt.txt")), std::nullopt);

    // A long file without line ends: only its start is looked at.
    QByteArray lang = "1 5812345.12 33412345.67 ";
    lang += QByteArray(8 * 1024 * 1024, 'x');
    EXPECT_EQ(ErsterRechtswert(Schreiben(d, "lang.txt", lang)), 33412346);

    EXPECT_TRUE(MeridianstreifenWarnung(33412346).isEmpty());
    EXPECT_TRUE(MeridianstreifenWarnung(32412346).isEmpty());
    // Only the first digit counts: 2 and 3 pass, their neighbours 1 and 4 warn.
    for (const auto& [y, warnt] : {std::pair{2412346, false}, std::pair{3999999, false}, std::pair{1999999, true},
                                   std::pair{4000000, true}, std::pair{5812345, true}})
        EXPECT_EQ(!MeridianstreifenWarnung(y).isEmpty(), warnt) << y;
    EXPECT_TRUE(MeridianstreifenWarnung(412346).endsWith("\nY-Koordinate: 412346"));
    EXPECT_TRUE(MeridianstreifenWarnung(412346).startsWith(
        "Im Tessaro können nur ETRS89-Koordinaten im 32. und 33. Meridianstreifen visualisiert werden!   \n"
        "Falsches Koordinatensystem? Bitte prüfen Sie Ihre Daten!   \n"));
}

class Ablage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alt = MeldungsDienstSetzen(std::unique_ptr<MeldungsDienst>(m = new AufzeichnenderMeldungsDienst));
        KarteEinrichten();
        MapMitFüllung = MapMitSchraffur = MapMitFlstNummer = false;
        MitStummemDienstLaden(f);
        f.resize(800, 600);
        f.show();
        EinmalOhneTaktVerarbeiten(f.Timer1);
        f.Timer1_Timer();
        GGVisDatei.clear();
    }
    void TearDown() override
    {
        MeldungsDienstSetzen(std::move(alt));
        GGVisDatei.clear();
        MapZoomFensterModus = false;
    }
    // Points near the map's centre, in zone 33 (the shown EPSG) or without the zone digit.
    QString Punktdatei(const char* name, const char* rechtswert)
    {
        const QString z = QStringLiteral("1 0 %1 %2\n2 0 %1 %3\n")
                              .arg(rechtswert, QString::number(MapMitteHochwert, 'f', 2),
                                   QString::number(MapMitteHochwert + 5, 'f', 2));
        return Schreiben(dir, name, z.toUtf8());
    }
    int Farbige() const
    {
        const QImage b = const_cast<FormMap&>(f).Leinwand().Karte().Image().Bild();
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                n += (b.pixel(x, y) & 0xffffff) != 0xffffff;
        return n;
    }
    Testordner dir;
    AufzeichnenderMeldungsDienst* m = nullptr;
    std::unique_ptr<MeldungsDienst> alt;
    FormMap f;
};

}  // namespace

TEST_F(Ablage, ErsteDateiWirdPunktdateiUndGleichGezeichnet)
{
    const QString mitte = QString::number(MapMitteRechtswert, 'f', 2);
    const QString erste = Punktdatei("a.txt", mitte.toUtf8().constData());
    const QString zweite = Punktdatei("b.txt", "33412300");
    const int vorher = Farbige();
    // Through the widget, as the file manager delivers it.
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(erste), QUrl::fromLocalFile(zweite)});
    QDragEnterEvent hinein(QPoint(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.PictureMap, &hinein);
    EXPECT_TRUE(hinein.isAccepted());
    QDropEvent ablage(QPointF(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.PictureMap, &ablage);
    EXPECT_EQ(GGVisDatei, erste);
    EXPECT_TRUE(f.Menüeintrag("btnTools", "btnMapPunktdatei")->isChecked());
    EXPECT_TRUE(f.Eingaben().PunktdateiAn);
    EXPECT_FALSE(MapZoomFensterModus);  // the build released the tool lock
    EXPECT_GT(Farbige(), vorher);
    // Its easting has no zone digit: a warning, and still drawn.
    const auto meldungen = OhneDownloadmeldungen(m->einträge);
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].titel, "unzulässiger Meridianstreifen");
    EXPECT_TRUE(meldungen[0].text.endsWith("Y-Koordinate: " + QString::number(std::lround(MapMitteRechtswert))));

    m->einträge.clear();
    f.MovePicture_OLEDragDrop({zweite});
    EXPECT_EQ(GGVisDatei, zweite);
    EXPECT_TRUE(OhneDownloadmeldungen(m->einträge).empty());
}

TEST_F(Ablage, VerdeckteKopieOderUnlesbareDatei)
{
    const QString datei = Punktdatei("a.txt", "33412300");
    // The zoom tool hides the dragging copy: the drop does not arrive.
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    f.Coolbar2_ButtonClick("btnMapZoomFenster");
    QMimeData daten;
    daten.setUrls({QUrl::fromLocalFile(datei)});
    QDragEnterEvent hinein(QPoint(10, 10), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.PictureMap, &hinein);
    EXPECT_FALSE(hinein.isAccepted());
    f.MovePicture_OLEDragDrop({datei});
    EXPECT_TRUE(GGVisDatei.isEmpty());
    EXPECT_FALSE(f.Menüeintrag("btnTools", "btnMapPunktdatei")->isChecked());
    f.Knopf("btnMapZoomFenster")->setChecked(false);
    f.Coolbar2_ButtonClick("btnMapZoomFenster");
    f.MovePicture_OLEDragDrop({});
    EXPECT_TRUE(GGVisDatei.isEmpty());

    // An unreadable first line: no warning, the picture is still built and the lock released.
    const QString binär = Schreiben(dir, "b.bin", QByteArray("\x00\x01\x02", 3));
    f.MovePicture_OLEDragDrop({binär});
    EXPECT_EQ(GGVisDatei, binär);
    EXPECT_FALSE(MapZoomFensterModus);
    EXPECT_TRUE(OhneDownloadmeldungen(m->einträge).empty());
    f.MovePicture_OLEDragDrop({dir.filePath("fehlt.txt")});
    EXPECT_FALSE(MapZoomFensterModus);
}
