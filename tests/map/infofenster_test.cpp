// The information window's own rules on a page of one or several services: its work on the
// answers does not grow with their number or depend on their order, an answer without a
// result shows "GetFeatureInfo ohne Ergebnis...", the copies of the "save information
// requests" box are written for the pages they are for, the caption names the services, the
// window stays on the screen, an honest answer keeps its accents, and the question before a
// file is replaced names it through the escape.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include "common/zeichen.h"
#include "map/info/htmlbaum.h"
#include "map/info/infodokument.h"
#include "map/info/infoklick.h"
#include "map/info/seitenneubau.h"
#include "map/web/featureinfo.h"
#include "map/web/formwebbrowser.h"
#include "infoseite_band.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// The parts of a page as the info tool joins them: the heading, then each service's fragment.
QList<FeatureInfoAntwort> Teile(const std::vector<std::pair<QString, QString>>& dienste)
{
    QList<FeatureInfoAntwort> teile;
    for (const auto& [name, antwort] : dienste)
        teile << FeatureInfoAntwort(FeatureInfoFragment(name, true, antwort), true);
    teile.front().text.prepend(InfoKopf());
    return teile;
}


// The window's work on a page, counted where it is done: the characters of the answers it
// splits, searches, repairs and copies, those of the page it keeps, and the bytes the page's
// reading takes and gives libxml2.
struct Arbeit
{
    qint64 fenster = 0;
    qint64 behalten = 0;
    qint64 lesen = 0;
};

Arbeit FensterArbeit(const QList<FeatureInfoAntwort>& teile)
{
    FormWebBrowser w;
    InfoSeitenZähler() = {};
    HtmlLeseZähler() = {};
    w.SeiteSetzen(teile, 1);
    const InfoSeitenArbeit& a = InfoSeitenZähler();
    return {a.zerlegt + a.geprüft + a.kopiert, a.behalten, HtmlLeseZähler().bytes + HtmlLeseZähler().geparst};
}

// n services answering 4 MiB each (one text, shared), and a small answer first or last.
QList<FeatureInfoAntwort> LangeSeite(int n, int klein)
{
    static const QString lang = "<p>FKZ 12-0001</p>" + QString("<div>a</div>").repeated(((4 << 20) - 64) / 12);
    static const QString fragment = FeatureInfoFragment("BB-ALKIS", true, lang);
    QList<FeatureInfoAntwort> teile(n, FeatureInfoAntwort(fragment, true));
    const FeatureInfoAntwort kurz(FeatureInfoFragment("BB-TOP", true, "<p>FKZ 12-0002</p>"), true);
    if (klein < 0)
        teile.prepend(kurz);
    else if (klein > 0)
        teile.append(kurz);
    teile.front().text.prepend(InfoKopf());
    return teile;
}

// After the last answer the window's work stays the same whether 5, 20 or 40 services
// answered 4 MiB each, and whether a small answer comes first or last: each answer is cut to
// what the page reads of it before any other work.
TEST(InfoFenster, ArbeitWächstNichtMitDenDiensten)
{
    std::vector<Arbeit> arbeit;
    for (const int n : {5, 20, 40})
        arbeit.push_back(FensterArbeit(LangeSeite(n, 0)));
    auto spanne = [&](qint64 Arbeit::*feld) {
        qint64 klein = arbeit.front().*feld, groß = klein;
        for (const Arbeit& a : arbeit) {
            klein = std::min(klein, a.*feld);
            groß = std::max(groß, a.*feld);
        }
        return double(groß) / double(std::max<qint64>(klein, 1));
    };
    for (qint64 Arbeit::*feld : {&Arbeit::fenster, &Arbeit::behalten, &Arbeit::lesen})
        EXPECT_LE(spanne(feld), 2.0) << arbeit[0].*feld << " " << arbeit[1].*feld << " " << arbeit[2].*feld;
    // Of the answers the page reads 512 KiB (cut, repaired and searched a few times); the page
    // kept is 4 Mi characters, copied and repaired once.
    EXPECT_LT(arbeit[2].fenster, 4 << 20);
    EXPECT_EQ(arbeit[2].behalten, 2 * (4 << 20));

    const Arbeit zuerst = FensterArbeit(LangeSeite(20, -1)), zuletzt = FensterArbeit(LangeSeite(20, 1));
    for (qint64 Arbeit::*feld : {&Arbeit::fenster, &Arbeit::behalten, &Arbeit::lesen})
        EXPECT_LE(double(std::max(zuerst.*feld, zuletzt.*feld)) / double(std::min(zuerst.*feld, zuletzt.*feld)), 1.1)
            << zuerst.*feld << " " << zuletzt.*feld;

    // The text copy of the "save information requests" box, where the line stands in place
    // of an answer: only that answer is read again, not the whole page (which reads each
    // answer at most twice, 2 x 512 KiB and a character each).
    Testordner dir;
    QList<FeatureInfoAntwort> teile = LangeSeite(20, 0);
    const QString nicht = "<p>Layer 'flst' not queryable</p>";
    teile << FeatureInfoAntwort(FeatureInfoFragment("BB-TOP", true, nicht), true);
    FormWebBrowser w;
    w.SpeicherOrdner = [&] { return dir.path() + "/"; };
    HtmlLeseZähler() = {};
    w.SeiteSetzen(teile, 1);
    EXPECT_LE(HtmlLeseZähler().bytes, 2 * ((512 << 10) + 21) + nicht.size());
    const QStringList text = QDir(dir.path()).entryList({"*.innerText"}, QDir::Files);
    ASSERT_EQ(text.size(), 1);
    const QString kopie = QString::fromUtf8(Bytes(dir.filePath(text[0])));
    EXPECT_TRUE(kopie.contains("Layer 'flst' not queryable"));
    EXPECT_EQ(kopie.count("FKZ 12-0001"), 20);
}

// An answer cut to what the page reads shows as the whole answer would: the page of 40
// services shows each one's number, cut where the page's share of it ends.
TEST(InfoFenster, GeschnitteneAntwortZeigtWasDieSeiteLiest)
{
    const QString paar = QString(QChar(0xC3)) + QChar(0xBC);   // "ü" read as two characters
    QString lang;
    for (int i = 0; lang.size() < (1 << 20); ++i)
        lang += QString("<p>Fl%1r %2</p>").arg(paar).arg(i);
    std::vector<std::pair<QString, QString>> dienste;
    for (int d = 1; d <= 40; ++d)
        dienste.emplace_back(QString("D%1").arg(d), QString("<p>Dienst %1</p>").arg(d) + lang);
    FormWebBrowser w;
    w.SeiteSetzen(Teile(dienste), 1);
    const auto [band, sonst] = BandUndAntworten(*w.WebBrowser->document());
    // Each answer: its name, its first rows with the umlaut repaired, and the line that says
    // the rest was left out.
    EXPECT_EQ(sonst.count(QString::fromUtf8(InfoSeiteGekürzt)), 40);
    for (int d = 1; d <= 40; ++d)
        EXPECT_TRUE(sonst.contains(QString("Dienst %1").arg(d))) << d;
    EXPECT_TRUE(sonst.contains(U("Flür 0")));
    EXPECT_FALSE(w.WebBrowser->toPlainText().contains(paar));
}

// Several services: an empty answer, or one that is not queryable, becomes "GetFeatureInfo
// ohne Ergebnis..." in its own place under its heading; the others stay. One service alone:
// its page becomes that line alone, its empty answer as its not queryable one.
TEST(InfoFenster, OhneErgebnisAnSeinemPlatz)
{
    const QString strich(81, '-');
    for (const QString& leer : {QString(), QString("   "), QString("<p>Layer not queryable</p>")}) {
        SCOPED_TRACE(leer.toStdString());
        FormWebBrowser w;
        w.SeiteSetzen(Teile({{"BB-TOP", "<p>FKZ 12-0001</p>"}, {"BB-ALKIS", leer}, {"BB-DOP", "<p>FKZ 12-0003</p>"}}), 1);
        const auto [band, sonst] = BandUndAntworten(*w.WebBrowser->document());
        ASSERT_FALSE(band.isEmpty());
        EXPECT_EQ(band.mid(1), QStringList({strich, "# Anfrage [ BB-TOP ]", strich, strich, "# Anfrage [ BB-ALKIS ]",
                                            strich, strich, "# Anfrage [ BB-DOP ]", strich}));
        EXPECT_EQ(sonst, QStringList({"FKZ 12-0001", "GetFeatureInfo ohne Ergebnis...", "FKZ 12-0003"}));
        const QString text = w.WebBrowser->toPlainText();
        EXPECT_LT(text.indexOf("# Anfrage [ BB-ALKIS ]"), text.indexOf("GetFeatureInfo ohne Ergebnis..."));
        EXPECT_LT(text.indexOf("GetFeatureInfo ohne Ergebnis..."), text.indexOf("# Anfrage [ BB-DOP ]"));
        EXPECT_EQ(w.FeatureInfoText.count("<tr>GetFeatureInfo ohne Ergebnis...</tr>"), 1);

        FormWebBrowser allein;
        allein.SeiteSetzen(Teile({{"BB-ALKIS", leer}}), 1);
        EXPECT_EQ(allein.FeatureInfoText, "<tr>GetFeatureInfo ohne Ergebnis...</tr>");
        EXPECT_EQ(allein.WebBrowser->toPlainText(), "GetFeatureInfo ohne Ergebnis...");
    }
}

// The copies of the "save information requests" box: written before the window shows the
// line in place of an answer, so one service's page that is not queryable gets them, with
// the page as it came; none for a page of blank answers or error pages alone.
TEST(InfoFenster, KopienNurFürSeitenMitInhalt)
{
    const QString fehler = "<html><body><p id=error>Fehler im Dienst</p></body></html>";
    const QString nicht = "<p>Layer 'flst' not queryable</p>";
    struct Fall
    {
        std::vector<std::pair<QString, QString>> dienste;
        bool kopien;
    };
    const std::vector<Fall> fälle = {
        {{{"BB-TOP", nicht}}, true},
        {{{"BB-TOP", ""}}, false},
        {{{"BB-TOP", fehler}}, false},
        {{{"BB-TOP", fehler}, {"BB-ALKIS", fehler}}, false},
        {{{"BB-TOP", fehler}, {"BB-ALKIS", "  "}}, false},
        {{{"BB-TOP", fehler}, {"BB-ALKIS", "<p>FKZ 12-0001</p>"}}, true},
        {{{"BB-TOP", ""}, {"BB-ALKIS", nicht}}, true},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.dienste.back().second.toStdString() + " / " + QString::number(f.dienste.size()).toStdString());
        Testordner dir;
        const QString ordner = dir.path() + "/";
        FormWebBrowser w;
        w.SpeicherOrdner = [&] { return ordner; };
        w.SeiteSetzen(Teile(f.dienste), 1);
        const QStringList html = QDir(ordner).entryList({"*.innerHTML"}, QDir::Files);
        const QStringList text = QDir(ordner).entryList({"*.innerText"}, QDir::Files);
        ASSERT_EQ(html.size(), f.kopien ? 1 : 0);
        ASSERT_EQ(text.size(), f.kopien ? 1 : 0);
        if (!f.kopien || f.dienste.back().second != nicht)
            continue;
        // The page as it came, though the window shows the line.
        const QString roh = QString::fromUtf8(Bytes(ordner + html[0])), rohText = QString::fromUtf8(Bytes(ordner + text[0]));
        EXPECT_TRUE(roh.contains(nicht));
        EXPECT_TRUE(rohText.contains("Layer 'flst' not queryable"));
        EXPECT_TRUE(rohText.contains("# Anfrage [ " + f.dienste.back().first + " ]"));
        EXPECT_FALSE(rohText.contains("GetFeatureInfo ohne Ergebnis"));
        EXPECT_FALSE(rohText.contains("<p>"));
    }
}

// The caption names the service of a page, or the number and names of several services.
TEST(InfoFenster, TitelNenntDieDienste)
{
    QStringList viele;
    for (int i = 1; i <= 40; ++i)
        viele << QString("BB-ALKIS %1").arg(i);
    const std::vector<std::pair<QStringList, QString>> fälle = {
        {{"BB-TOP"}, "Informationen - BB-TOP"},
        {{"BB-TOP", "BB-<DOP>"}, "Informationen - 2 Dienste: BB-TOP, BB-<DOP>"},
        {viele, "Informationen - 40 Dienste: BB-ALKIS 1, BB-ALKIS 2, BB-ALKIS 3, BB-ALKIS 4, BB-ALKIS 5, BB-ALKIS 6, "
                "BB-ALKIS 7, BB-ALKIS 8, BB-ALKIS 9, BB-ALKIS 10, ..."},
        {{QString(130, 'x'), "BB-TOP"}, "Informationen - 2 Dienste: " + QString(120, 'x') + " ..."},
        // a service's name is a word of its list: escaped, one shown name for one name
        {{QString::fromUtf16(u"B&B\x1b]0;t\x07\n\x202eq")}, "Informationen - B&amp;B&#x1B;]0;t&#x7;&#xA;&#x202E;q"},
        {{"BB-TOP", QString::fromUtf16(u"B&B\x1b\x202eq")}, "Informationen - 2 Dienste: BB-TOP, B&amp;B&#x1B;&#x202E;q"},
        {{QString(110, 'x') + QString::fromUtf16(u"\x1b\x1b\x1b"), "BB-TOP"},
         "Informationen - 2 Dienste: " + QString(110, 'x') + "&#x1B; ..."},
    };
    FormWebBrowser w;
    for (const auto& [namen, titel] : fälle) {
        std::vector<std::pair<QString, QString>> dienste;
        for (const QString& n : namen)
            dienste.emplace_back(n, "<p>FKZ 12-0001</p>");
        w.SeiteSetzen(Teile(dienste), 1);
        EXPECT_EQ(w.windowTitle(), titel);
    }
    // A page of no service's fragment.
    w.SeiteSetzen("<p>Punkt 17</p>", 1);
    EXPECT_EQ(w.windowTitle(), "Informationen");
}

// The window stays on the screen's free area, its frame included: shown where it would reach
// past the bottom, and on the page of several services written into it there.
TEST(InfoFenster, BleibtAufDemBildschirm)
{
    const QRect frei = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget karte;
    karte.setGeometry(frei.left() + frei.width() / 2, frei.top() + 20, 300, 200);
    karte.show();
    FormWebBrowser w(&karte);
    w.resize(400, 300);
    w.show();
    // Over the middle of the window it belongs to, as far as the screen lets it: at its top.
    EXPECT_TRUE(frei.contains(w.frameGeometry())) << w.frameGeometry().y();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - karte.frameGeometry().center().x()), 1);
    EXPECT_EQ(w.frameGeometry().top(), frei.top());
    w.hide();
    w.move(frei.left() + 10, frei.bottom() - 100);
    w.show();
    EXPECT_TRUE(frei.contains(w.frameGeometry())) << w.frameGeometry().y();
    w.move(frei.right() - 50, frei.bottom() - 15);
    w.SeiteSetzen(Teile({{"BB-TOP", "<p>FKZ 12-0001</p>"}, {"BB-ALKIS", "<p>FKZ 12-0002</p>"}}), 1);
    EXPECT_TRUE(frei.contains(w.frameGeometry())) << w.frameGeometry().x() << "," << w.frameGeometry().y();
    EXPECT_EQ(w.size(), QSize(400, 300));
    // Larger than the free area: as large as it.
    w.resize(frei.width() + 100, frei.height() + 100);
    w.SeiteSetzen(Teile({{"BB-TOP", "<p>FKZ 12-0001</p>"}}), 1);
    EXPECT_TRUE(frei.contains(w.frameGeometry()));
}

// An honest answer keeps its accents: a letter and its accent sent apart are one letter on
// the page (700 rows of four decomposed umlauts each, every row shown, no line that says text
// was left out), and the marks of scripts that carry some on a letter stay.
TEST(InfoFenster, EhrlicheAkzenteBleiben)
{
    const QString trema(QChar(0x0308));
    auto zerlegt = [&](const QString& t) { return QString(t).replace("ü", "u" + trema); };
    QString zeilen, erwartet;
    for (int i = 0; i < 700; ++i) {
        const QString z = QString("Flurstück %1, Eigentümerin Müller-Lüdenscheidt").arg(i);
        zeilen += "<tr><td>" + zerlegt(z) + "</td></tr>";
        erwartet += z + "\n";
    }
    FormWebBrowser w;
    w.SeiteSetzen(Teile({{"BB-ALKIS", "<table>" + zeilen + "</table>"}}), 1);
    const auto [band, sonst] = BandUndAntworten(*w.WebBrowser->document());
    EXPECT_EQ(sonst.join("\n") + "\n", erwartet);

    // Vietnamese sent decomposed (it composes), Hindi (its vowel signs and nasal marks do not):
    // more marks on the page than its bound, none past what a letter of the script carries.
    const QString vietnamesisch = QString("Tiếng Việt có dấu: người, đường, nhiều. ").normalized(QString::NormalizationForm_D);
    const QString hindi = U("भारत में हिन्दी बोली जाती है, कृपया ध्यान दें। ");
    for (const QString& satz : {vietnamesisch, hindi}) {
        const QString text = satz.repeated(400);
        FormWebBrowser s;
        s.SeiteSetzen(Teile({{"BB-ALKIS", "<p>" + text + "</p>"}}), 1);
        const QString gezeigt = BandUndAntworten(*s.WebBrowser->document()).second.join("");
        EXPECT_TRUE(gezeigt == text.normalized(QString::NormalizationForm_C)) << gezeigt.left(60).toStdString();
        EXPECT_FALSE(s.WebBrowser->toPlainText().contains(QString::fromUtf8(InfoSeiteGekürzt)));
    }
    int marken = 0;
    for (const QChar c : hindi.repeated(400))
        marken += c.isMark() ? 1 : 0;
    EXPECT_GT(marken, InfoSeiteHöchstMarkenSeite);
}

}  // namespace

// "Speichern unter" on a file that is there, its name with a terminal's controls, a line feed
// and a right-to-left override: the question names it through the escape, and No leaves it.
TEST(InfoFenster, ErsetzenFrageNenntDieDateiEscapt)
{
    Testordner dir;
    const QString datei = dir.filePath(QString::fromUtf16(u"in\x1b]0;t\x07\n\x202e" u"fo.html"));
    Anlegen(datei, "alt");
    FormWebBrowser w;
    w.SeiteSetzen(QStringLiteral("<p>x</p>"), 1);
    Dienst().einträge.clear();
    Dienst().texte = {datei};
    Dienst().filterIndizes = {1};
    Dienst().antworten = {Antwort::Nein};
    w.Coolbar1_ButtonClick(QStringLiteral("WebSpeichernUnter"));
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Datei \"in&#x1B;]0;t&#x7;&#xA;&#x202E;fo.html\" ersetzen?   "));
    EXPECT_EQ(Bytes(datei), QByteArray("alt"));
}
