// The NAS window's "XML-Tools" entries: enabled, each runs its tool with the window's texts
// through the message service, and the NAS working database stays open.
#include "common/zitat.h"
#include "common/global.h"
#include "common/meldung.h"
#include "database/dao.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nastools_hilfe.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include "common/ereignisse.h"
#include "support/pfade.h"
#include "support/testordner.h"
#include <memory>

using namespace nastools_test;

namespace {

class XMLToolsFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        alterDienst = MeldungsDienstSetzen(std::make_unique<AufzeichnenderMeldungsDienst>());
        dienst = static_cast<AufzeichnenderMeldungsDienst*>(&Meldungen());
        tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');
        ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_tools.sqlite");
        ALKISDatenbank = Datenbank::Erstellen(tempArbeitsverzeichnis + ALKISDatenbankDatei);
        ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE \"Probe\" (\"n\" INTEGER); INSERT INTO \"Probe\" VALUES (7);"));
        ProgrammOrdner = Quellordner();
        DialogOrdner = daten.path();
        f = std::make_unique<FormALKIS>(NASHauptfensterZugang{});
    }
    void TearDown() override
    {
        f.reset();
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        MeldungsDienstSetzen(std::move(alterDienst));
    }
    void Auslösen(const char* schlüssel)
    {
        QAction* a = f->findChild<QAction*>(QString::fromUtf8(schlüssel));
        ASSERT_NE(a, nullptr) << schlüssel;
        EXPECT_TRUE(a->isEnabled()) << schlüssel;
        a->trigger();
        // the working database is still open and readable
        EXPECT_EQ(ALKISDatenbank.Einzelwert(QStringLiteral("SELECT n FROM \"Probe\"")).Zahl(), 7) << schlüssel;
    }
    QStringList Texte() const
    {
        QStringList t;
        for (const auto& e : dienst->einträge)
            t << e.text;
        return t;
    }
    Testordner daten, arbeit;
    std::unique_ptr<MeldungsDienst> alterDienst;
    AufzeichnenderMeldungsDienst* dienst = nullptr;
    std::unique_ptr<FormALKIS> f;
};

TEST_F(XMLToolsFenster, MergeUndPrüfung)
{
    const QString a = Kopie(daten, "wfs_a.xml"), b = Kopie(daten, "wfs_b.xml");
    dienst->texte = {a + "\n" + b};
    Auslösen("btnXMLMerge");
    ASSERT_EQ(Lesen(a + "_MERGE.xml"), Lesen(Fixture("erwartet_merge.xml")));
    EXPECT_TRUE(Texte().contains("Wollen Sie 2 Dateien zusammenführen?   "));
    EXPECT_EQ(dienst->LetzterText(), "XML-Dateien nach " + PfadText(a) + "_MERGE.xml zusammengefügt");
    EXPECT_TRUE(f->LogText().contains(", XML-Dateien nach " + PfadText(a) + "_MERGE.xml zusammengefügt..."));

    // one file only
    dienst->einträge.clear();
    dienst->texte = {a};
    Auslösen("btnXMLMerge");
    EXPECT_EQ(dienst->LetzterText(), "Bitte wählen Sie mindestens zwei XML-Dateien aus!   ");

    const QString w = Kopie(daten, "wiederholt.xml");
    dienst->texte = {w};
    Auslösen("btnXMLIDPrüfung");
    EXPECT_EQ(dienst->LetzterText(), "XML-Datei geprüft und nach " + PfadText(daten.path()) + "/wiederholt_Prüfung.xml exportiert!   ");
    // a cancelled dialog ends the check
    dienst->texte = {QString()};
    Auslösen("btnXMLIDPrüfung");
    EXPECT_EQ(dienst->LetzterText(), "Bitte wählen Sie eine XML-Datei aus!   ");
    // an existing output and No: nothing is touched
    const QByteArray vorher = Lesen(daten.path() + "/wiederholt_Prüfung.xml");
    dienst->texte = {w};
    dienst->antworten = {Antwort::Nein};
    Auslösen("btnXMLIDPrüfung");
    EXPECT_EQ(dienst->LetzterText(), "Datei \"wiederholt_Prüfung.xml\" ersetzen?   ");
    EXPECT_EQ(Lesen(daten.path() + "/wiederholt_Prüfung.xml"), vorher);
}

// Closed by the user while a tool yields, the window is deleted once the tool is done: the
// tool ends as without the close, and nothing of a deleted window is touched (a sanitizer
// run sees it).
TEST_F(XMLToolsFenster, WährendDesWerkzeugsGeschlossen)
{
    const QString a = Kopie(daten, "wfs_a.xml"), b = Kopie(daten, "wfs_b.xml");
    dienst->texte = {a + "\n" + b};
    f->show();
    const QPointer<FormALKIS> fenster(f.release());
    QTimer::singleShot(0, fenster.data(), [fenster] { fenster->close(); });
    fenster->findChild<QAction*>("btnXMLMerge")->trigger();
    ASSERT_FALSE(fenster.isNull());
    EXPECT_FALSE(fenster->isVisible());
    EXPECT_EQ(Lesen(a + "_MERGE.xml"), Lesen(Fixture("erwartet_merge.xml")));
    EXPECT_EQ(dienst->LetzterText(), "XML-Dateien nach " + PfadText(a) + "_MERGE.xml zusammengefügt");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fenster.isNull());
    delete fenster.data();
}

TEST_F(XMLToolsFenster, AusdünnenAnsiUndBatch)
{
    const QString t = Kopie(daten, "fm_a.xml");
    dienst->texte = {t};
    Auslösen("btnXMLAusdünnen");
    EXPECT_EQ(Lesen(t + "_Ausdünnen.xml"), Lesen(Fixture("erwartet_ausduennen.xml")));
    EXPECT_EQ(dienst->LetzterText(), "XML-Datei nach " + PfadText(t) + "_Ausdünnen.xml erzeugt");

    const QString u = Kopie(daten, "umlaute.xml");
    dienst->texte = {u};
    Auslösen("btnXMLUTF8");
    EXPECT_EQ(dienst->LetzterText(), "ANSI-Datei " + PfadText(u) + "_Ansi.xml erzeugt");
    // bad input: the box names file and cause
    const QString k = Kopie(daten, "kein_utf8.xml");
    dienst->texte = {k};
    Auslösen("btnXMLUTF8");
    EXPECT_TRUE(dienst->LetzterText().startsWith("Fehler: [Die Datei " + PfadText(k) + " ist keine UTF-8-Datei"))
        << dienst->LetzterText().toStdString();
    EXPECT_FALSE(QFile::exists(k + "_Ansi.xml"));

    // a cancelled dialog and Yes: every XML file of the dialog folder (inputs and outputs above)
    dienst->texte = {QString()};
    Auslösen("btnGGOUT");
    EXPECT_TRUE(Texte().contains("Möchten Sie alle XML-Daten verwenden?   "));
    EXPECT_TRUE(Texte().contains("Wollen Sie für 5 Dateien eine Batch-Datei erstellen?   "));
    EXPECT_EQ(dienst->LetzterText(), "5 Dateien gelesen, Batchdatei erstellt!   ");
    EXPECT_TRUE(QFile::exists(daten.path() + "/GG-Out-Batch.sh"));
}

// Escape pressed in the window while a tool works through its file: the tool stops, says so
// in the log, keeps no output and leaves no working file; the window is free again.
TEST_F(XMLToolsFenster, EscapeBrichtEinWerkzeugAb)
{
    // more objects than a tool works between two yields
    QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<AX_Bestandsdatenauszug xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
                   "xmlns:wfs=\"http://www.opengis.net/wfs/2.0\">\r\n<enthaelt>\r\n<wfs:FeatureCollection>\r\n";
    for (int i = 0; i < 30000; ++i)
        t += "<wfs:member>\r\n<AX_Flurstueck gml:id=\"DEBBFS" + QByteArray::number(i) + "\">\r\n</AX_Flurstueck>\r\n</wfs:member>\r\n";
    t += "</wfs:FeatureCollection>\r\n</enthaelt>\r\n</AX_Bestandsdatenauszug>\r\n";
    const QString a = daten.path() + "/gross_a.xml", b = daten.path() + "/gross_b.xml";
    Schreiben(a, t);
    Schreiben(b, t);
    struct Fall
    {
        const char* schlüssel;
        QString auswahl, ausgabe;
    };
    const Fall fälle[] = {{"btnXMLMerge", a + "\n" + b, a + "_MERGE.xml"},
                          {"btnXMLIDPrüfung", a, daten.path() + "/gross_a_Prüfung.xml"},
                          {"btnXMLAusdünnen", a, a + "_Ausdünnen.xml"}};
    f->show();
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.schlüssel);
        dienst->einträge.clear();
        dienst->texte = {fall.auswahl};
        f->txtALKISErr->clear();
        // the user presses Escape once the tool's wait frame is up
        QTimer wache;
        QObject::connect(&wache, &QTimer::timeout, f.get(), [&] {
            if (!f->xpFrameBitteWarten->isHidden()) {
                wache.stop();
                QTest::keyClick(f.get(), Qt::Key_Escape);
            }
        });
        wache.start(0);
        Auslösen(fall.schlüssel);
        EXPECT_FALSE(wache.isActive()) << "the key was pressed";
        EXPECT_TRUE(f->LogText().contains(", Abbruch: ")) << f->LogText().toStdString();
        EXPECT_FALSE(QFile::exists(fall.ausgabe));
        // no error box and none of the closing boxes
        for (const QString& text : Texte())
            for (const char* anfang : {"Fehler", "XML-Datei nach ", "XML-Dateien nach ", "XML-Datei geprüft", "XML-Datei auf ID-Fehler"})
                EXPECT_FALSE(text.startsWith(QString::fromUtf8(anfang))) << text.toStdString();
        EXPECT_TRUE(f->xpFrameBitteWarten->isHidden());
        EXPECT_FALSE(AbbruchAngefordert());
    }
    EXPECT_EQ(QDir(daten.path()).entryList(QDir::Files), QStringList({"gross_a.xml", "gross_b.xml"}));
    EXPECT_EQ(QDir(arbeit.path()).entryList(QDir::Files), QStringList({"_tmpDAOdbFile_tools.sqlite"}));
}

}  // namespace
