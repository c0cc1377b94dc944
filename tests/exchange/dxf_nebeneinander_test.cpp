// The entity groups side by side: the drawing and its attribute list are byte for byte
// those of the groups one after the other, a failure is the one the serial run meets
// first, and the connection registry holds when threads open and close connections.
#include <QDir>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include "common/global.h"
#include "database/dao.h"
#include "database/dao_intern.h"
#include "dxf_hilfe.h"
#include "exchange/dxf/dxfexport.h"
#include "exchange/dxf/dxfexport_intern.h"
#include "support/frist.h"
#include "common/nebenlaeufig.h"
#include "exchange/dxf/dxfnebenlaeufig.h"
#include "support/testhilfe.h"
#include "support/pfade.h"
#include "support/testordner.h"

namespace {

class DxfNebeneinander : public DxfArbeitsordner
{
protected:
    // Exports `grafbat` with or without the groups side by side; the drawing and the
    // attribute list as bytes, or the failure text.
    struct Ergebnis
    {
        bool ok = false;
        QByteArray dxf, dat;
        QString fehler;
    };
    Ergebnis Export(const QString& grafbat, bool nebeneinander, const QString& name)
    {
        DXFOptionen o;
        o.mitSachdaten = o.mitPunktnummer = true;
        o.nebeneinander = nebeneinander;
        const QString ziel = ordner + QLatin1Char('/') + name;
        Ergebnis e;
        e.ok = DXFExport(grafbat, ziel, o, nullptr, nullptr, &e.fehler);
        e.dxf = Bytes(ziel);
        e.dat = Bytes(ziel + QStringLiteral(".dat"));
        return e;
    }
};

// A file with enough of every record that the groups overlap in time: points with
// attribute lines, lines and arcs, fraction and street texts, outlines of buildings with
// hatching and arcs, and parcels.
QByteArray Gemischt(int n)
{
    QByteArray b = "DDEF: 1,Punkt,,,ABM,,,,PA,,,,GST,,,,GWT,,,,LZK,,,,Bem,,,\r\n";
    const char* codes[] = {"52.8118", "52.119", "51.123", "52.151", "21.1", "0.1"};
    auto y = [](int i) { return 400000.0 + (i % 100) * 7.31; };
    auto x = [](int i) { return 5800000.0 + (i / 100) * 9.17 + (i % 7) * 0.113; };
    for (int i = 1; i <= n; ++i) {
        b += QStringLiteral("PK%1: %1,%2,33%3,%4,,0,0\r\n").arg(i).arg(codes[i % 6]).arg(y(i), 0, 'f', 3).arg(x(i), 0, 'f', 3).toLatin1();
        if (i % 3 == 0)
            b += QStringLiteral("DA: 1,\"1000\",\"DENW%1\",\"\",\"1100\",\"100\",\" \"\r\n").arg(i).toLatin1();
    }
    for (int i = 1; i <= n; ++i) {
        const int a = (i * 79) % n + 1, c = a % n + 1;
        if (i % 10 == 0)
            b += QStringLiteral("LI%1: PK=%2,PK=%3,1.233,%4,%5,,0,0,,,,000000\r\n")
                     .arg(i).arg(a).arg(c).arg(25.5 + i % 50).arg(i % 20 ? "1.000" : "-1.000").toLatin1();
        else
            b += QStringLiteral("LI%1: PK=%2,PK=%3,%4,,,,0,0,,,,000000\r\n").arg(i).arg(a).arg(c).arg(i % 3 ? "1.233" : "1.237").toLatin1();
    }
    for (int i = 1; i <= n / 4; ++i) {
        b += QStringLiteral("TE%1: ,%2,33%3,%4,33%3,%5,%6,0,0,4,0,,0\r\n")
                 .arg(i).arg(i % 2 ? "1.233" : "81.5101").arg(y(i * 3), 0, 'f', 3).arg(x(i * 3), 0, 'f', 3)
                 .arg(x(i * 3) + (i % 4 ? 0 : 5), 0, 'f', 3).arg(i % 400).toLatin1();
        b += i % 2 ? QStringLiteral("  TX1: %1_%2\r\n").arg(i % 500).arg(i % 7 + 1).toLatin1()
                   : QByteArray("  TX1: Stra\xdf" "e ") + QByteArray::number(i) + "\r\n";
    }
    for (int i = 1; i <= n / 4; ++i) {
        const double yy = 33e6 + y(i * 4) + 1, xx = x(i * 4) + 1, w = 10 + i % 5, h = 8;
        b += QStringLiteral("SCH%1: %2,0,1,%3,1,000000\r\n").arg(i).arg(i % 2 ? "11.1013" : "1.233").arg(i % 2 ? "50" : "0").toLatin1();
        b += QStringLiteral("  POS%1: %2,%3\r\n  POS%1: %4,%3\r\n").arg(i).arg(yy, 0, 'f', 3).arg(xx, 0, 'f', 3).arg(yy + w, 0, 'f', 3).toLatin1();
        // The first outline has three points more, so that the parts of the outline group
        // cannot split between outlines by chance.
        if (i == 1)
            for (int k = 1; k <= 3; ++k)
                b += QStringLiteral("  POS1: %1,%2\r\n").arg(yy + w + k * 0.25, 0, 'f', 3).arg(xx + k, 0, 'f', 3).toLatin1();
        if (i % 3 == 0)
            b += QStringLiteral("  POS%1: 1e+101,%2\r\n").arg(i).arg(h).toLatin1();
        b += QStringLiteral("  POS%1: %2,%3\r\n  POS%1: %4,%3\r\n  POS%1: %4,%5\r\n")
                 .arg(i).arg(yy + w, 0, 'f', 3).arg(xx + h, 0, 'f', 3).arg(yy, 0, 'f', 3).arg(xx, 0, 'f', 3).toLatin1();
    }
    return b;
}

}  // namespace

TEST_F(DxfNebeneinander, TheDrawingIsByteForByteThatOfTheGroupsOneAfterTheOther)
{
    ASSERT_TRUE(NebeneinanderMöglich()) << "the test machine has one core";
    for (const auto& [name, inhalt] : {std::pair{"fixture", Bytes(Testdaten("/exchange/dxf/export.out"))},
                                       std::pair{"gemischt", Gemischt(8000)}}) {
        const QString grafbat = ordner + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".out");
        Anlegen(grafbat, inhalt);
        const Ergebnis serie = Export(grafbat, false, QStringLiteral("serie.dxf"));
        const Ergebnis neben = Export(grafbat, true, QStringLiteral("neben.dxf"));
        ASSERT_TRUE(serie.ok) << serie.fehler;
        ASSERT_TRUE(neben.ok) << neben.fehler;
        EXPECT_GT(serie.dxf.size(), 1000) << name;
        EXPECT_TRUE(serie.dxf == neben.dxf) << name << ": " << serie.dxf.size() << " / " << neben.dxf.size();
        EXPECT_FALSE(serie.dat.isEmpty()) << name;
        EXPECT_TRUE(serie.dat == neben.dat) << name;
        // Every group is in the drawing, the hatch lines after the polylines.
        for (const char* typ : {"\r\nLINE\r\n", "\r\nARC\r\n", "\r\nTEXT\r\n", "\r\nINSERT\r\n", "\r\nPOLYLINE\r\n"})
            EXPECT_TRUE(neben.dxf.contains(typ)) << name << typ;
        if (QLatin1String(name) == QLatin1String("gemischt")) {
            const qsizetype schraffur = neben.dxf.indexOf("  8\r\nGEBAEUDE_SCHRAFFUR\r\n");
            EXPECT_GT(schraffur, 0);
            EXPECT_GT(schraffur, neben.dxf.lastIndexOf("\r\nSEQEND\r\n"));
        }
        // Nothing of the run stays in the working folder.
        EXPECT_TRUE(QDir(tempArbeitsverzeichnis).entryList(QDir::Files).isEmpty()) << name;
    }
}

TEST_F(DxfNebeneinander, AFailureIsTheOneTheGroupsInOrderMeetFirst)
{
    // A text whose position is no number fails the text group, an outline point that is no
    // number the outline group (both pass the read pass); side by side the run reports the
    // text group's failure, as one after the other, and keeps the older drawing.
    QByteArray b = Gemischt(2000);
    b += "SCH9000: 11.1013,0,1,50,1,000000\r\n  POS9000: abc,5\r\n  POS9000: 7,8\r\n  POS9000: 9,10\r\n";
    const QString nurUmring = ordner + QStringLiteral("/umring.out");
    Anlegen(nurUmring, b);
    b += "TE9000: ,1.233,zwei,200,1,2,0,0,0,4,0,,0\r\n  TX1: x\r\n";
    const QString beide = ordner + QStringLiteral("/beide.out");
    Anlegen(beide, b);
    Anlegen(ordner + QStringLiteral("/neben.dxf"), "alte Zeichnung");
    for (const QString& grafbat : {nurUmring, beide}) {
        const Ergebnis serie = Export(grafbat, false, QStringLiteral("serie.dxf"));
        const Ergebnis neben = Export(grafbat, true, QStringLiteral("neben.dxf"));
        EXPECT_FALSE(serie.ok);
        EXPECT_FALSE(neben.ok);
        EXPECT_EQ(neben.fehler, serie.fehler);
        EXPECT_TRUE(serie.fehler.contains(grafbat == beide ? QStringLiteral("TE9000") : QStringLiteral("SCH9000")))
            << serie.fehler;
        EXPECT_EQ(neben.dxf, QByteArray("alte Zeichnung"));
        EXPECT_TRUE(QDir(tempArbeitsverzeichnis).entryList(QDir::Files).isEmpty());
    }
}

namespace {

// What the window is shown, in order: "M n" (maximum of bar 1), "B1 v", "B2 v" and "T text".
// Every call comes on the window's thread. When armed, the third yield after arming takes a
// copy of what was shown so far and releases the part that waits for it.
struct Anzeigen : DXFFortschritt
{
    QStringList z;
    void Text(const QString& t) override { z << QStringLiteral("T ") + t; }
    void Balken1Maximum(int n) override { z << QStringLiteral("M %1").arg(n); }
    void Balken1(int n) override { z << QStringLiteral("B1 %1").arg(n); }
    void Balken2(int n) override { z << QStringLiteral("B2 %1").arg(n); }
    void Ereignisse() override
    {
        if (scharf && !frei && ++nachScharf >= 3) {
            beimHalten = z;
            frei = true;
        }
    }
    std::atomic<bool> scharf = false, frei = false;
    int nachScharf = 0;
    QStringList beimHalten;

    // From the start of the line group on (its maximum, bar 1 at 0, bar 2 at 1).
    QStringList Gruppen() const
    {
        const qsizetype i = z.indexOf(QStringLiteral("B2 1"));
        return i >= 2 ? z.mid(i - 2) : z;
    }
};

QString S(int punkte, int linien, int texte, int polylinien, int schraffuren)
{
    return QStringLiteral("T DXF-Export: %1 Punkte, %2 Linien, %3 Texte, %4 Polylines, %5 Schraffuren exportiert...")
        .arg(punkte).arg(linien).arg(texte).arg(polylinien).arg(schraffuren);
}

// 130 points, 350 lines (row 200 without its second end point, row 350 without its first),
// 150 texts and 46 building outlines of 5 rows (230 outline rows).
QByteArray Zaehlbar()
{
    QByteArray b;
    for (int i = 1; i <= 130; ++i)
        b += QStringLiteral("PK%1: %1,52.119,%2,%3\r\n").arg(i).arg(1000 + i).arg(2000 + i).toLatin1();
    for (int i = 1; i <= 350; ++i)
        b += QStringLiteral("LI%1: PK=%2,PK=%3,1.233,,,,0,0,,,,000000\r\n")
                 .arg(i).arg(i == 350 ? 999 : i % 130 + 1).arg(i == 200 ? 999 : (i + 1) % 130 + 1).toLatin1();
    for (int i = 1; i <= 150; ++i)
        b += QStringLiteral("TE%1: ,81.5101,%2,2000,%2,2000,100,0,0,4,0,,0\r\n  TX1: t%1\r\n").arg(i).arg(1000 + i).toLatin1();
    for (int i = 1; i <= 46; ++i) {
        const int y = 1000 + 20 * i;
        b += QStringLiteral("SCH%1: 11.1013,0,1,50,1,000000\r\n").arg(i).toLatin1();
        b += QStringLiteral("  POS%1: %2,2000\r\n  POS%1: %3,2000\r\n  POS%1: %3,2008\r\n  POS%1: %2,2008\r\n  POS%1: %2,2000\r\n")
                 .arg(i).arg(y).arg(y + 10).toLatin1();
    }
    return b;
}

// The display of the groups one after the other: bar 1 moves every 100th row of the group's
// own table (not at row 200 of the lines, which has no second end point), the counters of
// the later groups are 0, the hatch counter too during the polylines. Entries marked false
// may be left out when a group moves on between two looks of the window; the rest must be
// there, in this order.
const std::vector<std::pair<QString, bool>>& Folge()
{
    static const std::vector<std::pair<QString, bool>> f = {
        {"M 350", true}, {"B1 0", true}, {"B2 1", true},
        {S(0, 100, 0, 0, 0), false}, {"B1 100", false},
        {S(0, 300, 0, 0, 0), true}, {"B1 300", true},
        {"M 150", true}, {"B1 0", true}, {"B2 2", true},
        {S(0, 349, 100, 0, 0), true}, {"B1 100", true},
        {"M 130", true}, {"B1 0", true}, {"B2 3", true},
        {S(100, 349, 150, 0, 0), true}, {"B1 100", true},
        {"M 230", true}, {"B1 0", true}, {"B2 4", true},
        {S(130, 349, 150, 100, 0), false}, {"B1 100", false},
        {S(130, 349, 150, 200, 0), true}, {"B1 200", true},
        {"B1 0", true}, {"B2 5", true},
        {S(130, 349, 150, 230, 100), false}, {"B1 100", false},
        {S(130, 349, 150, 230, 200), true}, {"B1 200", true},
        {"T DXF exportiert nach \"zaehlbar.dxf\"...", true}, {"B1 0", true}, {"B2 0", true},
    };
    return f;
}

// Whether `gezeigt` is the display above with only optional entries left out; else the
// first entry where it goes astray.
QString Abweichung(const QStringList& gezeigt)
{
    const auto& f = Folge();
    qsizetype i = 0;
    for (const auto& [eintrag, pflicht] : f) {
        if (i < gezeigt.size() && gezeigt[i] == eintrag)
            ++i;
        else if (pflicht)
            return QStringLiteral("expected \"%1\" at %2, got \"%3\"").arg(eintrag).arg(i).arg(i < gezeigt.size() ? gezeigt[i] : QStringLiteral("<end>"));
    }
    return i == gezeigt.size() ? QString() : QStringLiteral("more than expected from %1: \"%2\"").arg(i).arg(gezeigt[i]);
}

}  // namespace

TEST_F(DxfNebeneinander, TheWindowShowsTheGroupsAsOneAfterTheOtherInTheDrawingsOrder)
{
    ASSERT_TRUE(NebeneinanderMöglich()) << "the test machine has one core";
    const QString grafbat = ordner + QStringLiteral("/zaehlbar.out");
    Anlegen(grafbat, Zaehlbar());
    DXFOptionen o;
    QString fehler;

    o.nebeneinander = false;
    Anzeigen serie;
    ASSERT_TRUE(DXFExport(grafbat, ordner + QStringLiteral("/zaehlbar.dxf"), o, &serie, nullptr, &fehler)) << fehler;
    EXPECT_EQ(Abweichung(serie.Gruppen()).toStdString(), "") << serie.Gruppen().join('\n');
    const QByteArray dxfSerie = Bytes(ordner + QStringLiteral("/zaehlbar.dxf"));

    // Side by side, the first part of the lines waits until every other part has ended and
    // the window has looked three times: the display stays with the lines, at the last row
    // of that first part that updates it, and moves on only once the lines are done.
    o.nebeneinander = true;
    Anzeigen neben;
    std::mutex m;
    std::map<int, size_t> geendet;
    size_t linienTeile = 0, umringTeile = 0;
    bool gewartet = false;
    DXFTeilEndeHaken = [&](int schritt, size_t teil, size_t teile) {
        if (schritt == 1 && teil == 0) {
            for (int k = 0; k < 6000; ++k) {
                {
                    std::lock_guard<std::mutex> s(m);
                    if (geendet[1] + 1 == linienTeile && geendet[2] == 1 && geendet[3] == 1 && geendet[4] == umringTeile)
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            neben.scharf = true;
            for (int k = 0; k < 6000 && !neben.frei; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            gewartet = neben.frei;
            return;
        }
        std::lock_guard<std::mutex> s(m);
        ++geendet[schritt];
        if (schritt == 1)
            linienTeile = teile;
        if (schritt == 4)
            umringTeile = teile;
    };
    const bool ok = DXFExport(grafbat, ordner + QStringLiteral("/zaehlbar.dxf"), o, &neben, nullptr, &fehler);
    DXFTeilEndeHaken = nullptr;
    ASSERT_TRUE(ok) << fehler;
    EXPECT_EQ(linienTeile, 3u);
    EXPECT_EQ(umringTeile, 2u);
    ASSERT_TRUE(gewartet);
    const qsizetype start = neben.z.indexOf(QStringLiteral("B2 1")) - 2;
    EXPECT_EQ(neben.beimHalten.mid(start).join(QLatin1Char('\n')).toStdString(),
              (QStringList{"M 350", "B1 0", "B2 1", S(0, 100, 0, 0, 0), "B1 100"}).join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(Abweichung(neben.Gruppen()).toStdString(), "") << neben.Gruppen().join('\n');
    EXPECT_TRUE(Bytes(ordner + QStringLiteral("/zaehlbar.dxf")) == dxfSerie);
}

TEST(DxfNebenlaeufig, TasksRunSideBySideAndTheFirstFailureInListOrderWins)
{
    // Two tasks that each wait for the other can only end when they run at the same time.
    const Frist frist(120, "two tasks waiting for each other");
    std::atomic<int> da = 0;
    int gewartet = 0;
    auto treffen = [&] {
        ++da;
        while (da < 2)
            std::this_thread::yield();
    };
    Nebenläufig(2, [&](size_t) { treffen(); }, [&] { ++gewartet; });
    EXPECT_EQ(da, 2);
    std::atomic<bool> zweiteFertig = false;
    try {
        const std::vector<std::function<void()>> aufgaben{[] {},
                                                          [] {
                                                              std::this_thread::sleep_for(std::chrono::milliseconds(60));
                                                              throw std::runtime_error("zweite");
                                                          },
                                                          [&] {
                                                              zweiteFertig = true;
                                                              throw std::runtime_error("dritte");
                                                          }};
        Nebenläufig(aufgaben.size(), [&](size_t i) { aufgaben[i](); }, [] {});
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "zweite");
    }
    EXPECT_TRUE(zweiteFertig);
}

TEST(DaoRegister, ThreadsOpenAndCloseConnectionsWhileTheRegistryIsWalked)
{
    // Opening and closing on eight threads at once, while the window's thread asks the
    // registry, must neither lose an entry nor corrupt the list.
    Testordner dir;
    const QString pfad = dir.filePath(QStringLiteral("register.sqlite"));
    {
        Datenbank db = Datenbank::Erstellen(pfad);
        db.Ausführen(QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')"));
    }
    std::atomic<bool> ende = false;
    std::atomic<int> gelesen = 0;
    std::vector<std::thread> fäden;
    for (int t = 0; t < 8; ++t)
        fäden.emplace_back([&] {
            for (int i = 0; i < 150; ++i) {
                Datenbank db = Datenbank::Öffnen(pfad, true);
                if (db.Einzelwert(QStringLiteral("SELECT a FROM t")).Text() == QLatin1String("x"))
                    ++gelesen;
                db.Schließen();
            }
        });
    Datenbank bleibt = Datenbank::Öffnen(pfad, true);
    std::thread frager([&] {
        while (!ende)
            EXPECT_TRUE(DatenbankImProgrammOffen(pfad));
    });
    for (std::thread& f : fäden)
        f.join();
    ende = true;
    frager.join();
    EXPECT_EQ(gelesen, 8 * 150);
    EXPECT_TRUE(DatenbankImProgrammOffen(pfad));
    bleibt.Schließen();
    EXPECT_FALSE(DatenbankImProgrammOffen(pfad));
}

TEST(DxfNebenlaeufig, TheWorkerRunsJobsInOrderAndAFailureSkipsTheRest)
{
    std::vector<int> reihe;
    {
        DXFArbeiter a(2);
        for (int i = 0; i < 50; ++i)
            a.Geben([&reihe, i] {
                if (i % 10 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                reihe.push_back(i);
            });
        a.Beenden();
    }
    ASSERT_EQ(reihe.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(reihe[size_t(i)], i);

    reihe.clear();
    DXFArbeiter a(1);
    a.Geben([&] { reihe.push_back(1); });
    a.Geben([] { throw std::runtime_error("zwei"); });
    bool gemeldet = false;
    int danach = 0;  // jobs taken after the failing one before the failure came back
    try {
        for (int i = 3; i < 100; ++i, ++danach)
            a.Geben([&reihe, i] { reihe.push_back(i); });
        a.Beenden();
    } catch (const std::runtime_error& e) {
        gemeldet = std::string(e.what()) == "zwei";
    }
    EXPECT_TRUE(gemeldet);
    // The failure comes back while the worker still runs: with one job waiting at most, a
    // job given after the failing one waits until that has ended and then meets its failure.
    EXPECT_LE(danach, 1);
    EXPECT_THROW(a.Beenden(), std::runtime_error);
    EXPECT_EQ(reihe, std::vector<int>{1});
}
