// The interactive message service and the self-closing box, offscreen: a timer of the test
// plays the user.
#include "common/meldungqt.h"
#include "common/desktop_hilfe.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Installs the Qt service for one test and puts the recording one back.
class MitQtDienst : public ::testing::Test
{
protected:
    void SetUp() override { alt = MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>()); }
    void TearDown() override { MeldungsDienstSetzen(std::move(alt)); }
    std::unique_ptr<MeldungsDienst> alt;
};

QStringList Knopftexte(QWidget* d)
{
    QStringList t;
    for (auto* b : qobject_cast<QMessageBox*>(d)->buttons())
        t << b->text();
    t.sort();
    return t;
}

void Klicken(QWidget* d, const QString& text)
{
    for (auto* b : qobject_cast<QMessageBox*>(d)->buttons())
        if (b->text() == text)
            b->click();
}

TEST_F(MitQtDienst, SelfClosingBoxClosesItselfWithOK)
{
    // The box's own timer decides, not the wall clock: a timer may fire a little early or late.
    int uhren = -1, intervall = -1;
    bool einmal = false, abgelaufen = false;
    QObject frame;   // the connections to the box's timer end with this test
    BeiDialog([&](QWidget* d) {
        const auto gefunden = d->findChildren<QTimer*>();
        uhren = int(gefunden.size());
        if (gefunden.size() != 1)
            return;
        intervall = gefunden[0]->interval();
        einmal = gefunden[0]->isSingleShot() && gefunden[0]->isActive();
        QObject::connect(gefunden[0], &QTimer::timeout, &frame, [&abgelaufen] { abgelaufen = true; });
    });
    const int n = MsgBoxZeit("ALKIS Export erfolgreich...", MsgBoxStil::NurOK | MsgBoxStil::Information,
                             "Katavo", {}, 0, 1, true);
    ASSERT_EQ(uhren, 1);
    EXPECT_GE(intervall, 1000);   // one second, with a small margin for the box to show
    EXPECT_LT(intervall, 1100);
    EXPECT_TRUE(einmal);
    EXPECT_TRUE(abgelaufen);      // closed by its timer, not by anything else
    EXPECT_EQ(n, MsgBoxErgebnis::OK);
    EXPECT_EQ(MsgBoxAntwort, "1");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MitQtDienst, AnAnswerBeforeTheTimeReturnsAtOnce)
{
    bool oben = false;
    int uhren = -1;
    bool abgelaufen = false;
    QObject frame;   // the connections to the box's timer end with this test
    BeiDialog([&](QWidget* d) {
        oben = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        const auto gefunden = d->findChildren<QTimer*>();
        uhren = int(gefunden.size());
        for (QTimer* t : gefunden)
            QObject::connect(t, &QTimer::timeout, &frame, [&abgelaufen] { abgelaufen = true; });
        Klicken(d, "Nein");
    });
    EXPECT_EQ(MsgBoxZeit("Weiter?", MsgBoxStil::JaNein, "Katavo", {}, 0, 30, true), MsgBoxErgebnis::Nein);
    // At the answer: the box's own timer of 30 s never ticked.
    EXPECT_EQ(uhren, 1);
    EXPECT_FALSE(abgelaufen);
    EXPECT_TRUE(oben);
    EXPECT_EQ(MsgBoxAntwort, "7");
    // The pending close of that box is gone with it: an ordinary box now waits for the user.
    BeiDialog([&](QWidget* d) {
        oben = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        Klicken(d, "Abbrechen");
    });
    EXPECT_EQ(MsgBoxZeit("Text", MsgBoxStil::JaNeinAbbrechen, "Katavo"), MsgBoxErgebnis::Abbrechen);
    EXPECT_FALSE(oben);
}

TEST_F(MitQtDienst, TimedWithoutSecondsStaysOnTopUntilAnswered)
{
    bool nochOffen = false;
    BeiDialog([&](QWidget* d) {
        // Still open well after a self-closing box would have gone.
        QTimer::singleShot(1500, d, [&nochOffen, d] {
            nochOffen = d->isVisible() && d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            Klicken(d, "Ja");
        });
    });
    EXPECT_EQ(MsgBoxZeit("Frage", MsgBoxStil::JaNein | MsgBoxStil::Frage, "Katavo", {}, 0, 0, true),
              MsgBoxErgebnis::Ja);
    EXPECT_TRUE(nochOffen);
}

TEST_F(MitQtDienst, GermanButtonsAndTheDefaultAnswer)
{
    QStringList texte;
    QString standard;
    BeiDialog([&](QWidget* d) {
        texte = Knopftexte(d);
        standard = qobject_cast<QMessageBox*>(d)->defaultButton()->text();
        Klicken(d, "Ja");
    });
    EXPECT_TRUE(Frage("Wollen Sie den Katavo jetzt wirklich beenden?   ", "Katavo", false));
    EXPECT_EQ(texte, (QStringList{"Ja", "Nein"}));
    EXPECT_EQ(standard, "Nein");

    BeiDialog([&](QWidget* d) {
        texte = Knopftexte(d);
        d->close();  // the close box of an OK/Cancel box counts as Cancel
    });
    EXPECT_EQ(Meldungen().Zeigen("t", "Katavo", Knöpfe::OkAbbrechen, Symbol::Warnung, Antwort::Ok),
              Antwort::Abbrechen);
    EXPECT_EQ(texte, (QStringList{"Abbrechen", "OK"}));
}

TEST_F(MitQtDienst, InputBoxAndOpenDialog)
{
    BeiDialog([](QWidget* d) {
        auto* e = qobject_cast<QInputDialog*>(d);
        e->setTextValue("1:2500");
        e->accept();
    });
    bool abgebrochen = true;
    EXPECT_EQ(Meldungen().Eingabe("Maßstab:", "Katavo", "1:1000", &abgebrochen), "1:2500");
    EXPECT_FALSE(abgebrochen);
    BeiDialog([](QWidget* d) { qobject_cast<QInputDialog*>(d)->reject(); });
    EXPECT_EQ(Meldungen().Eingabe("Maßstab:", "Katavo", "1:1000", &abgebrochen), "");
    EXPECT_TRUE(abgebrochen);

    Testordner ordner;
    for (const char* n : {"a.xml", "b.xml"}) {
        QFile f(ordner.path() + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    BeiDialog([&](QWidget* d) {
        auto* f = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(f, nullptr);
        f->setOption(QFileDialog::DontUseNativeDialog, true);
        auto* name = f->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("\"a.xml\" \"b.xml\"");
        static_cast<QDialog*>(f)->accept();
        QTimer::singleShot(1000, f, [f] { f->reject(); });  // never hang on a refused accept
    });
    QStringList gewählt = Meldungen().DateienÖffnen("Öffnen", ordner.path(), "NAS (*.xml)");
    gewählt.sort();
    EXPECT_EQ(gewählt, (QStringList{ordner.path() + "/a.xml", ordner.path() + "/b.xml"}));
}

// A dialog that picks a file to write saves: it opens in the proposed folder with the
// "Speichern" button, and a proposed file name stands in its name field.
TEST_F(MitQtDienst, SaveDialogsStartAtTheProposalAndSave)
{
    Testordner ordner;
    const QString o = ordner.path();
    const QStringList filter{"Geograf (*.out)", "ACAD (*.dxf)"};
    struct Fall
    {
        const char* was;
        std::function<QString()> zeigen;
        QString name;
    } fälle[] = {
        {"folder, with filters", [&] { return Meldungen().DateiSpeichernMitFilter("Auswahl Ausgabe-Datei", o, filter, nullptr); }, ""},
        {"folder with a closing slash", [&] { return Meldungen().DateiSpeichernMitFilter("Auswahl Ausgabe-Datei", o + "/", filter, nullptr); }, ""},
        {"file name", [&] { return Meldungen().DateiSpeichernMitFilter("Auswahl Ausgabe-Datei", o + "/plan.out", filter, nullptr); }, "plan.out"},
        {"folder, one filter", [&] { return Meldungen().DateiSpeichern("Systemsicherung erstellen", o, "Zip (*.zip)"); }, ""},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.was);
        Dateidialog d;
        DateidialogAufnehmen(&d);
        EXPECT_EQ(f.zeigen(), "");
        ASSERT_TRUE(d.gezeigt);
        EXPECT_EQ(d.art, QFileDialog::AcceptSave);
        EXPECT_EQ(d.knopf, "Speichern");
        EXPECT_EQ(d.ordner, o);
        EXPECT_EQ(d.name, f.name);
    }
}

TEST(MsgBoxZeitOhneFenster, RecordedAndAnsweredWithTheDefault)
{
    auto& r = Dienst();
    const auto vorher = r.einträge.size();
    QElapsedTimer uhr;
    uhr.start();
    EXPECT_EQ(MsgBoxZeit("ALKIS Export erfolgreich...", MsgBoxStil::NurOK, "Katavo", {}, 0, 5, true),
              MsgBoxErgebnis::OK);
    EXPECT_LT(uhr.elapsed(), 5000);  // nothing waits in an unattended run (not the box's 5 s)
    ASSERT_EQ(r.einträge.size(), vorher + 1);
    EXPECT_EQ(r.einträge.back().art, "Selbstschließend");
    EXPECT_EQ(MsgBoxZeit("Löschen?", MsgBoxStil::JaNein | MsgBoxStil::Standard2, "Katavo"),
              MsgBoxErgebnis::Nein);
    EXPECT_EQ(MsgBoxAntwort, "7");
    r.antworten.push_back(Antwort::Ja);
    EXPECT_EQ(MsgBoxZeit("Löschen?", MsgBoxStil::JaNein, "Katavo"), MsgBoxErgebnis::Ja);
}

}  // namespace

namespace {

// A box with ten escaped names of 180 ESC each (the start's words on ten rescued outputs): no
// line runs past the box's edge, each name shows its start, a cut said in words and its end,
// and the box's details hold the whole text. A short text is shown as it is, without details.
TEST_F(MitQtDienst, LangeNamenWerdenImKastenUmbrochenUndDerSchnittGesagt)
{
    QStringList namen;
    for (int i = 0; i < 10; ++i) {
        QString n = QStringLiteral("/tmp/ordner/H") + QString::number(i);
        for (int k = 0; k < 180; ++k)
            n += QStringLiteral("&#x1B;");
        namen << n + QStringLiteral(".gerettet");
    }
    const QString text = QStringLiteral("An /tmp/ordner/x.out bleibt Ihre Datei; die früheren Ausgaben liegen jetzt unter ") +
                         namen.join(QStringLiteral(", ")) + QStringLiteral("   ");
    struct Gesehen
    {
        QString text, details;
        QStringList zuBreit;
        bool höherAlsDerSchirm = true;
    };
    auto ansehen = [](Gesehen* g) {
        BeiDialog([g](QWidget* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            g->text = box->text();
            g->details = box->detailedText();
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const QFontMetrics m(label->font());
            // the label breaks lines at blanks itself: what must fit is each run without one
            for (const QString& wort : g->text.split(QRegularExpression(QStringLiteral("\\s+"))))
                if (m.horizontalAdvance(wort) > label->contentsRect().width())
                    g->zuBreit << wort;
            g->höherAlsDerSchirm = box->frameGeometry().height() > box->screen()->availableGeometry().height();
            Klicken(d, QStringLiteral("OK"));
        });
    };
    Gesehen lang;
    ansehen(&lang);
    Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    EXPECT_EQ(lang.zuBreit, QStringList()) << lang.text.toStdString();
    EXPECT_FALSE(lang.höherAlsDerSchirm);
    EXPECT_EQ(lang.details, text);
    const QStringList zeilen = lang.text.split(QLatin1Char('\n'));
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QString anfang = QStringLiteral("/tmp/ordner/H") + QString::number(i) + QStringLiteral("&#x1B;");
        qsizetype z = -1;
        for (qsizetype k = 0; k < zeilen.size() && z < 0; ++k)
            if (zeilen[k].contains(anfang))
                z = k;
        ASSERT_GE(z, 0) << lang.text.toStdString();
        ASSERT_LT(z + 3, zeilen.size());
        // two lines of the name's start, each ending with a whole reference, the cut, the end
        EXPECT_TRUE(zeilen[z].endsWith(u';') && zeilen[z + 1].endsWith(u';')) << lang.text.toStdString();
        EXPECT_TRUE(zeilen[z + 1].startsWith(QStringLiteral("&#x1B;")));
        // 14 + 180 * 6 + 9 characters, and the comma that follows all but the last
        EXPECT_EQ(zeilen[z + 2], QStringLiteral("… (") + QString::number(i < 9 ? 1104 : 1103) +
                                     QStringLiteral(" Zeichen, hier in der Mitte gekürzt; ganz unter Details) …"));
        EXPECT_TRUE(zeilen[z + 3].startsWith(QStringLiteral("&#x1B;")));
        EXPECT_TRUE(zeilen[z + 3].contains(QStringLiteral("&#x1B;.gerettet"))) << zeilen[z + 3].toStdString();
    }
    // A path longer than a line, shorter than the cut: in lines, all of it, no details.
    const QString mittel = QStringLiteral("/daten/") + QString(140, QLatin1Char('a')) + QStringLiteral(".xml");   // 151 characters
    Gesehen kurz;
    ansehen(&kurz);
    Meldungen().Zeigen(QStringLiteral("Datei ") + mittel + QStringLiteral(" gelesen."), QStringLiteral("Katavo"), Knöpfe::Ok,
                       Symbol::Warnung, Antwort::Ok);
    EXPECT_EQ(kurz.text, QStringLiteral("Datei ") + mittel.left(80) + QLatin1Char('\n') + mittel.mid(80) + QStringLiteral(" gelesen."));
    EXPECT_EQ(kurz.details, QString());
    EXPECT_EQ(kurz.zuBreit, QStringList());
}

}  // namespace
