#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include "common/codepage.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahlenformat.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {
// A locale of the test's own and a program folder with the given settings.
struct Umgebung
{
    Testordner dir;
    QString alt = ProgrammOrdner;
    QString dezimal;      // what the locale writes 1.1 as
    int umgestellt = 0;   // switches to the point

    Umgebung(const QString& zahltext, const QByteArray& katavoDat)
        : dezimal(zahltext)
    {
        QDir(dir.path()).mkdir("config");
        QFile f(dir.path() + "/config/Katavo.dat");
        f.open(QIODevice::WriteOnly);
        f.write(katavoDat);
        f.close();
        ProgrammOrdner = dir.path();
        EinstellungenCacheLeeren();
        ZahlenformatUmgebungSetzen({[this] { return dezimal; },
                                    [this](const QString& d) {
                                        dezimal = d == "." ? "1.1" : "1,1";
                                        if (d == ".")
                                            ++umgestellt;
                                        return true;
                                    }});
        DezimalpunktMeldung = false;
        DezimalpunktGeändert = false;
        Dienst().einträge.clear();
    }
    ~Umgebung()
    {
        ZahlenformatUmgebungSetzen({});
        ProgrammOrdner = alt;
        EinstellungenCacheLeeren();
        DezimalpunktMeldung = false;
        DezimalpunktGeändert = false;
    }
};

const QString Hinweis = QString::fromUtf8("Das Dezimaltrennzeichen wurde von 'Komma' nach 'Punkt' geändert!   ");
}

TEST(Zahlenformat, CommaLocaleIsSwitchedOncePerRun)
{
    Umgebung u("1,1", "");
    ZahlenformatPrüfen();
    EXPECT_EQ(u.dezimal, "1.1");
    EXPECT_TRUE(DezimalpunktGeändert);
    EXPECT_TRUE(DezimalpunktMeldung);
    EXPECT_TRUE(Dienst().einträge.empty());
    // the comma is back, but the check is made once per run
    u.dezimal = "1,1";
    ZahlenformatPrüfen();
    EXPECT_EQ(u.umgestellt, 1);
}

TEST(Zahlenformat, NothingToSwitch)
{
    struct { QString zahltext; QByteArray dat; bool meldungGesetzt; } fälle[] = {
        {"1.1", "", true},                                        // point locale
        {"1\xC2\xB7" "1", "", true},                              // another decimal character
        {"1,1", NachAnsi(QString::fromUtf8("PrüfeNummerFormat = nein\r\n")), false},
    };
    for (auto& f : fälle) {
        Umgebung u(f.zahltext, f.dat);
        ZahlenformatPrüfen();
        EXPECT_EQ(u.umgestellt, 0) << f.zahltext.toStdString();
        EXPECT_FALSE(DezimalpunktGeändert);
        EXPECT_EQ(DezimalpunktMeldung, f.meldungGesetzt);
    }
    // only "nein" switches the check off
    Umgebung u("1,1", NachAnsi(QString::fromUtf8("PrüfeNummerFormat = Nein\r\n")));
    ZahlenformatPrüfen();
    EXPECT_EQ(u.umgestellt, 1);
}

TEST(Zahlenformat, RepeatedCheckWithMessage)
{
    Umgebung u("1,1", NachAnsi(QString::fromUtf8("PrüfeNummerFormatBeiBenutzung = ja\r\n"
                                                 "PrüfeNummerFormatMitMeldung = ja\r\n")));
    ZahlenformatPrüfen();
    EXPECT_EQ(u.umgestellt, 1);
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].text, Hinweis);
    EXPECT_EQ(Dienst().einträge[0].titel, "Ländereinstellung - Dezimaltrennzeichen");
    ZahlenformatPrüfen();   // still the point: nothing happens
    EXPECT_EQ(u.umgestellt, 1);
    u.dezimal = "1,1";      // someone set the comma back
    DezimalpunktGeändert = false;
    ZahlenformatPrüfen();
    EXPECT_EQ(u.umgestellt, 2);
    EXPECT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_FALSE(DezimalpunktGeändert);   // the repeated check does not touch it
}

TEST(Zahlenformat, TheProcessLocaleWritesThePointAndTheExitGivesTheCommaBack)
{
    // A German user: the C library of the process writes 1.1 as "1,1" until the switch.
    // scripts/install-deps.sh generates de_DE.UTF-8 for this.
    struct Zurück {
        std::string merk;
        ~Zurück() { std::setlocale(LC_NUMERIC, merk.c_str()); }
    } zurück{std::setlocale(LC_NUMERIC, nullptr) ? std::setlocale(LC_NUMERIC, nullptr) : "C"};
    ZahlenformatUmgebungSetzen({});
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed (scripts/install-deps.sh generates de_DE.UTF-8)";
    ASSERT_EQ(SystemZahltext(), "1,1");
    EXPECT_TRUE(ZahlenformatSetzen(".", " ", true));
    EXPECT_EQ(SystemZahltext(), "1.1");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // the exit routine's call: the user's own numeric locale again, not a second "C"
    EXPECT_TRUE(ZahlenformatSetzen(",", ".", true));
    EXPECT_EQ(SystemZahltext(), "1,1");
    EXPECT_TRUE(ZahlenformatSetzen(".", " ", true));
    EXPECT_EQ(SystemZahltext(), "1.1");
}
