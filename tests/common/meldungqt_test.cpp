// The interactive message service and the self-closing box, offscreen: a timer of the test
// plays the user.
#include "common/meldungqt.h"
#include "common/atomar/rueckwegbericht.h"
#include "common/kastensatz.h"
#include "common/desktop_hilfe.h"
#include "support/testhilfe.h"
#include "support/kastenblick.h"
#include "support/testordner.h"
#include "support/kindprozess.h"

#include <QApplication>
#include <QDir>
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

#include <sys/stat.h>
#include <unistd.h>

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

// Shows `text` in the service's box and looks at it as the user sees it; the box is then
// answered with its default button.
Kastenblick Ansehen(const QString& text, const QString& titel, Knöpfe knöpfe = Knöpfe::Ok, Symbol symbol = Symbol::Warnung)
{
    Kastenblick blick;
    bool gesehen = false;
    BeiDialog([&](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        if (!box)
            return;
        blick = KastenAnsehen(box);
        gesehen = true;
        if (box->defaultButton())
            box->defaultButton()->click();
        else
            box->reject();
    });
    Meldungen().Zeigen(text, titel, knöpfe, symbol, knöpfe == Knöpfe::JaNein ? Antwort::Nein : Antwort::Ok);
    EXPECT_TRUE(gesehen) << "no box came";
    return blick;
}

QString Lang(const char* anfang, int n, const char* ende)
{
    return QString::fromUtf8(anfang) + QString(n, QLatin1Char('a')) + QString::fromUtf8(ende);
}

// The program's texts in its real boxes, short ones first: every line of each, as the label
// lays it out, lies inside the label, the box on the screen, and the lines together hold the
// whole text; a run too long to wrap stands cut in its middle, said in words, and whole in the
// open details.
TEST_F(MitQtDienst, JederKastenZeigtSeinenGanzenText)
{
    const QString pfad = QStringLiteral("/home/sachbearbeiter/Kataster/Auswertungen 2024/Gemarkung Nordfeld/Flur 12/"
                                        "plan_mit_eigentuemern_und_nutzungsarten.sqlite");
    const QString ausgabe = QStringLiteral("/home/sachbearbeiter/Kataster/Lieferungen/2024-05/bestandsdatenauszug_nordfeld_TxtSchraff.out");
    const struct
    {
        const char* was;
        QString text, titel;
        Knöpfe knöpfe;
        bool gekürzt;
    } fälle[] = {
        {"short question", QStringLiteral("Wollen Sie den Import wirklich abbrechen?   "), QStringLiteral("Import"), Knöpfe::JaNein, false},
        {"short message", QStringLiteral("Keine Daten vorhanden!   "), QStringLiteral("Katavo"), Knöpfe::Ok, false},
        {"title longer than the text", QStringLiteral("Error: Datei fehlt"), QStringLiteral("OpenXMLDocumentAndFillStructure"),
         Knöpfe::Ok, false},
        {"question", QStringLiteral("Es werden alle Markierungen und Marker gelöscht! Weiter?   "), QStringLiteral("Katavo"),
         Knöpfe::JaNein, false},
        {"the start's question with a long name",
         QStringLiteral("Soll die Eingabedatei \"bestandsdatenauszug_gemarkung_nordfeld_flur_12_stand_2024-05-31.xml\" "
                        "eingelesen werden?   "),
         QStringLiteral("Katavo"), Knöpfe::JaNein, false},
        {"replace question with a path", QStringLiteral("Datei ") + pfad + QStringLiteral(" ersetzen?   "),
         QStringLiteral("Datei schon vorhanden!"), Knöpfe::JaNein, false},
        {"two paragraphs", QStringLiteral("HOST nicht gefunden!\r\nBitte prüfen Sie Ihre INTERNET-Verbindung und wiederholen Ihre Anfrage!   "),
         QStringLiteral("Fehler HTTP: WSAHOST_NOT_FOUND"), Knöpfe::Ok, false},
        {"the take-back's words",
         QStringLiteral("Ihre Datei an ") + ausgabe + QStringLiteral(", die der Start dort ließ, liegt jetzt auch unter ") + ausgabe +
             QStringLiteral(".gerettet: dieser Lauf setzt seine Ausgabe an ihren Namen.   "),
         QStringLiteral("Katavo"), Knöpfe::Ok, false},
        {"several paragraphs of the take-back",
         QStringLiteral("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\nAn ") + ausgabe +
             QStringLiteral(" bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter ") + ausgabe +
             QStringLiteral(".gerettet\n\nEin abgebrochener Lauf kann noch nicht ganz zurückgenommen werden; seine verborgenen "
                            "Dateien bleiben, bis ein späterer Start es kann. Vermerk: /home/sachbearbeiter/Kataster/"
                            "Lieferungen/2024-05/.katavo-vermerk-4711   "),
         QStringLiteral("Katavo"), Knöpfe::Ok, false},
        {"a run of 1000 without blanks", Lang("Datei /daten/", 1000, ".xml gelesen.   "), QStringLiteral("Katavo"), Knöpfe::Ok, true},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.was);
        const Kastenblick b = Ansehen(f.text, f.titel, f.knöpfe, f.knöpfe == Knöpfe::JaNein ? Symbol::Frage : Symbol::Warnung);
        GanzZuSehen(b);
        EXPECT_EQ(b.titel, f.titel);
        if (!f.gekürzt) {
            EXPECT_EQ(b.Zusammen(), OhneUmbrüche(f.text));
            EXPECT_EQ(b.details, QString());
            continue;
        }
        // the start and the end of the run, and between them the cut in words
        const QString schnitt = QStringLiteral("… (1011 Zeichen, hier in der Mitte gekürzt; ganz unter Details) …");
        const QString zusammen = b.Zusammen();
        const qsizetype s = zusammen.indexOf(schnitt);
        ASSERT_GT(s, 0) << zusammen.toStdString();
        EXPECT_TRUE(f.text.startsWith(zusammen.left(s))) << zusammen.toStdString();
        EXPECT_TRUE(f.text.endsWith(zusammen.mid(s + schnitt.size()))) << zusammen.toStdString();
        EXPECT_TRUE(zusammen.left(s).startsWith(QStringLiteral("Datei /daten/aaa")));
        EXPECT_TRUE(zusammen.endsWith(QStringLiteral("aaa.xml gelesen.   ")));
        EXPECT_EQ(b.details, f.text);
        EXPECT_EQ(b.detailsGezeigt, f.text);
    }
}

// The input box asks with a text from a file (the unknown reference system of a delivery): a
// long one stands in lines inside the box and the box on the screen, its lines holding the
// whole question; a run too long to wrap is cut in its middle, saying so, and the question's
// tool tip holds it whole.
TEST_F(MitQtDienst, DieEingabeZeigtIhreGanzeFrage)
{
    const auto frage = [](const QString& system) {
        return QStringLiteral("Das Koordinatenreferenzsystem der NAS-Daten (\"") + system +
               QStringLiteral("\") ist nicht bekannt.\nBitte geben Sie den EPSG-Code mit Zone an (z.B. 25833_33):   ");
    };
    const QString titel = QStringLiteral("Koordinatenreferenzsystem");
    const struct
    {
        const char* was;
        QString text, titel;
        bool gekürzt;
    } fälle[] = {
        {"short", frage(QStringLiteral("urn:adv:crs:ETRS89_UTM33")), titel, false},
        {"long, with blanks", frage(QStringLiteral("Lagestatus 489 des Landes, ").repeated(12)), titel, false},
        {"a run of 1000", frage(QStringLiteral("urn:adv:crs:") + QString(1000, QLatin1Char('X'))), titel, true},
        {"a title longer than the question", QStringLiteral("EPSG-Code:"),
         QStringLiteral("Koordinatenreferenzsystem der NAS-Daten der Gemarkung Nordfeld, Lieferung 2024-05"), false},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.was);
        Kastenblick b;
        QString tipp;
        BeiDialog([&](QWidget* d) {
            auto* e = qobject_cast<QInputDialog*>(d);
            ASSERT_NE(e, nullptr);
            for (QLabel* l : e->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
                b = LabelAnsehen(e, l);
                tipp = l->toolTip();
            }
            e->reject();
        });
        Meldungen().Eingabe(f.text, f.titel, QString(), nullptr);
        GanzZuSehen(b);
        if (!f.gekürzt) {
            EXPECT_EQ(b.Zusammen(), OhneUmbrüche(f.text));
            EXPECT_EQ(tipp, QString());
            continue;
        }
        const QString zusammen = b.Zusammen();
        const QString schnitt = QStringLiteral("… (1016 Zeichen, hier in der Mitte gekürzt) …");   // ("urn:adv:crs: 1000 X ")
        const qsizetype s = zusammen.indexOf(schnitt);
        ASSERT_GT(s, 0) << zusammen.toStdString();
        EXPECT_TRUE(f.text.startsWith(zusammen.left(s)));
        EXPECT_TRUE(OhneUmbrüche(f.text).endsWith(zusammen.mid(s + schnitt.size()))) << zusammen.toStdString();
        EXPECT_EQ(tipp, f.text);
    }
}

// A run without blanks made of one kind of piece that a line must not split (a byte's form, a
// doubled backslash, characters outside the BMP, references of nine and of five characters),
// behind a few narrow letters, so that the pieces stand at each offset to the line's end: the
// box breaks it into lines, and cuts the long one, only between whole pieces, and the lines
// hold the whole text.
TEST_F(MitQtDienst, EinLangerLaufWirdNurZwischenGanzenStückenGebrochen)
{
    const struct
    {
        const char* was;
        QString stück;
    } stücke[] = {
        {"byte's form", QStringLiteral("\\xFC")},
        {"doubled backslash", QStringLiteral("\\\\")},
        {"outside the BMP", QString::fromUcs4(U"\U0001F600")},
        {"a letter outside the BMP", QString::fromUcs4(U"\U0001D416")},   // wider than half a pair alone
        {"reference of nine", QStringLiteral("&#x1F600;")},
        {"reference of five", QStringLiteral("&amp;")},
    };
    const QString vorn = QStringLiteral("Datei /d/");
    const QString notiz = QStringLiteral(" Zeichen, hier in der Mitte gekürzt; ganz unter Details) …");
    for (const auto& st : stücke) {
        const qsizetype l = st.stück.size();
        for (qsizetype versatz = 0; versatz < 8; ++versatz) {
            for (const qsizetype länge : {qsizetype(200), qsizetype(1000)}) {
                SCOPED_TRACE(std::string(st.was) + " offset " + std::to_string(versatz) + " length " + std::to_string(länge));
                const qsizetype n = länge / l;
                const qsizetype anfang = vorn.size() + versatz, ende = anfang + n * l;
                const QString text = vorn + QString(versatz, QLatin1Char('i')) + st.stück.repeated(n) + QStringLiteral(".xml gelesen.");
                // whether a line may end before position p of the text
                auto ganz = [&](qsizetype p) { return p <= anfang || p >= ende || (p - anfang) % l == 0; };
                const Kastenblick b = Ansehen(text, QStringLiteral("Katavo"));
                GanzZuSehen(b);
                const QString zusammen = b.Zusammen();
                // where the text shown stands in the text: all of it, or its start and its end
                qsizetype kopf = text.size(), schwanz = 0;
                const qsizetype s = zusammen.indexOf(QStringLiteral("… ("));
                if (s < 0) {
                    EXPECT_EQ(zusammen, text);
                    EXPECT_EQ(b.details, QString());
                } else {
                    const QString schnitt = QStringLiteral("… (") + QString::number(text.size() - 6 - 9) + notiz;
                    ASSERT_EQ(zusammen.mid(s, schnitt.size()), schnitt) << zusammen.toStdString();
                    kopf = s;
                    schwanz = zusammen.size() - s - schnitt.size();
                    EXPECT_EQ(zusammen.left(kopf), text.left(kopf));
                    EXPECT_EQ(zusammen.right(schwanz), text.right(schwanz));
                    EXPECT_TRUE(ganz(kopf)) << zusammen.toStdString();
                    EXPECT_TRUE(ganz(text.size() - schwanz)) << zusammen.toStdString();
                    EXPECT_EQ(b.details, text);
                }
                qsizetype p = 0;
                for (const QString& z : b.zeilen) {
                    p += z.size();
                    const qsizetype imText = p <= kopf ? p : text.size() - (zusammen.size() - p);
                    if (p <= kopf || zusammen.size() - p <= schwanz) {
                        EXPECT_TRUE(ganz(imText)) << "a line ends inside a piece: " << z.toStdString();
                    }
                }
            }
        }
    }
}

// A box with escaped names of 180 ESC each (the start's words on rescued outputs): every line
// inside the box and the box on the screen, with its details open too, which hold the whole
// text. Each name shown shows its start, its cut said in words and its end, in a part of a line:
// ten names so all stand in the box; of forty, where the lines no longer fit the screen, the box
// leaves out its middle between two names and says how much it leaves out.
TEST_F(MitQtDienst, LangeNamenWerdenImKastenUmbrochenUndDerSchnittGesagt)
{
    const QRegularExpression auslassung(
        QStringLiteral("^… \\(hier in der Mitte (\\d+) Zeichen ausgelassen; ganz unter Details\\) …$"));
    for (const int anzahl : {10, 40}) {
        SCOPED_TRACE(anzahl);
        QStringList namen;
        for (int i = 0; i < anzahl; ++i) {
            QString n = QStringLiteral("/tmp/ordner/H") + QString::number(i);
            for (int k = 0; k < 180; ++k)
                n += QStringLiteral("&#x1B;");
            namen << n + QStringLiteral("-") + QString::number(100 + i) + QStringLiteral(".gerettet");
        }
        const QString text = QStringLiteral("An /tmp/ordner/x.out bleibt Ihre Datei; die früheren Ausgaben liegen jetzt unter ") +
                             namen.join(QStringLiteral(", ")) + QStringLiteral("   ");
        const Kastenblick b = Ansehen(text, QStringLiteral("Katavo"));
        GanzZuSehen(b);
        EXPECT_EQ(b.details, text);
        EXPECT_EQ(b.detailsGezeigt, text);
        ASSERT_FALSE(b.zeilen.isEmpty());
        EXPECT_TRUE(b.zeilen.first().startsWith(QStringLiteral("An /tmp/ordner/x.out bleibt Ihre Datei;"))) << b.text.toStdString();
        // the last name's end, and the text's
        EXPECT_TRUE(b.Zusammen().endsWith(QStringLiteral("&#x1B;-") + QString::number(99 + anzahl) + QStringLiteral(".gerettet   ")))
            << b.text.toStdString();
        qsizetype schnitt = -1;
        for (qsizetype z = 0; z < b.zeilen.size(); ++z)
            if (auslassung.match(b.zeilen[z]).hasMatch())
                schnitt = z;
        const QString gezeigt = b.Zusammen();
        int genannt = 0;
        qsizetype ungenannt = 0;   // the characters of the names not named, each with its ", "
        for (const QString& n : namen) {
            const bool ja = KastenNennt(gezeigt, n, 13);   // its end ("-100.gerettet") tells it from the others
            genannt += ja ? 1 : 0;
            ungenannt += ja ? 0 : n.size() + 2;
        }
        if (anzahl == 10) {
            EXPECT_EQ(schnitt, -1) << b.text.toStdString();
            EXPECT_EQ(genannt, 10) << b.text.toStdString();
            continue;
        }
        // the start and the end stand, the middle is left out between two names, and said
        ASSERT_GT(schnitt, 0) << b.text.toStdString();
        ASSERT_LT(schnitt, b.zeilen.size() - 1) << b.text.toStdString();
        EXPECT_TRUE(b.zeilen[schnitt - 1].endsWith(QStringLiteral(", "))) << b.text.toStdString();
        EXPECT_TRUE(KastenNennt(gezeigt, namen.first(), 13)) << b.text.toStdString();
        EXPECT_TRUE(KastenNennt(gezeigt, namen.last(), 13)) << b.text.toStdString();
        EXPECT_GT(genannt, 2);
        EXPECT_LT(genannt, 40);
        // the characters left out: those of the names not shown
        EXPECT_EQ(auslassung.match(b.zeilen[schnitt]).captured(1).toLongLong(), ungenannt) << b.text.toStdString();
    }
    // A path longer than a line, shorter than the cut: in lines, all of it, no details.
    const QString mittel = QStringLiteral("Datei /daten/") + QString(140, QLatin1Char('a')) + QStringLiteral(".xml gelesen.");
    const Kastenblick kurz = Ansehen(mittel, QStringLiteral("Katavo"));
    GanzZuSehen(kurz);
    EXPECT_GT(kurz.zeilen.size(), 1);
    EXPECT_EQ(kurz.Zusammen(), mittel);
    EXPECT_EQ(kurz.details, QString());
}

// A box of one paragraph of words, 64 KB and 1 MB long: it shows its start and its end, and
// lays out only the lines it shows and a bounded stretch around them, however long the
// paragraph: the characters it hands to Qt's line layout do not grow with the text (laying out
// every line of the paragraph's end handed it a megabyte fourteen times over).
TEST_F(MitQtDienst, EinLangerAbsatzWirdNurUmSeineGezeigtenZeilenGesetzt)
{
    const QRegularExpression auslassung(QStringLiteral("^… \\(hier in der Mitte (\\d+) Zeichen ausgelassen; ganz unter Details\\) …$"));
    qint64 arbeit[2] = {0, 0};
    for (const int wörter : {13107, 209715}) {   // of five characters: 64 KB and 1 MB
        SCOPED_TRACE(wörter);
        QString text = QStringLiteral("Anfang ");
        for (int i = 0; i < wörter; ++i)
            text += QStringLiteral("Wort ");
        text += QStringLiteral("Ende.");
        const qint64 vorher = KastenSatzzeichen();
        const Kastenblick b = Ansehen(text, QStringLiteral("Katavo"));
        arbeit[wörter > 100000] = KastenSatzzeichen() - vorher;
        GanzZuSehen(b);
        ASSERT_GT(b.zeilen.size(), 2);
        EXPECT_TRUE(b.zeilen.first().startsWith(QStringLiteral("Anfang Wort ")));
        EXPECT_TRUE(b.zeilen.last().endsWith(QStringLiteral("Wort Ende."))) << b.text.toStdString();
        qsizetype gezeigt = 0, schnitt = -1;
        for (qsizetype z = 0; z < b.zeilen.size(); ++z) {
            if (auslassung.match(b.zeilen[z]).hasMatch())
                schnitt = z;
            else
                gezeigt += b.zeilen[z].size();
        }
        ASSERT_GT(schnitt, 0) << b.text.toStdString();
        EXPECT_EQ(auslassung.match(b.zeilen[schnitt]).captured(1).toLongLong(), text.size() - gezeigt);
        EXPECT_EQ(b.details, text);
    }
    EXPECT_LT(arbeit[1], 2 * arbeit[0]) << arbeit[0] << " characters laid out for 64 KB, " << arbeit[1] << " for 1 MB";
}

// A service's name of a line between 430 and 930 pixels wide in the box's font, different for
// each `i`, as the map's layer list names what it did not find.
QString MittelbreiterName(int i)
{
    const QFontMetrics schrift(QApplication::font("QMessageBox"));
    const int ziel = 430 + (i * 137) % 500;
    QString n = QStringLiteral("Dienst ") + QString::number(i) + QStringLiteral(":");
    static const QStringList wörter{QStringLiteral("Liegenschaftskarte"), QStringLiteral("des"), QStringLiteral("Landkreises"),
                                    QStringLiteral("Nordfeld"), QStringLiteral("mit"), QStringLiteral("Gebäuden"),
                                    QStringLiteral("und"), QStringLiteral("Flurstücken")};
    for (int w = 0; schrift.horizontalAdvance(n + QLatin1Char(' ') + wörter[w % wörter.size()]) < ziel; ++w)
        n += QLatin1Char(' ') + wörter[w % wörter.size()];
    return n;
}

QString NichtGefunden(int zeilen)
{
    QStringList namen;
    for (int i = 0; i < zeilen; ++i)
        namen << MittelbreiterName(i);
    return QStringLiteral("Nicht in der Dienstliste gefunden, nicht gespeichert:   \n") + namen.join(QLatin1Char('\n'));
}

// The start's words after ten killed runs, as the take-back writes them and says them in its
// one box: three outputs the user wrote to since, kept, the earlier output under one rescue
// name and the user's file also under a second (real files in `ordner`, the second name a
// second link), and the outputs that are as before the runs.
QString ZehnAbgebrochene(const QString& ordner)
{
    Rückwegbericht b;
    for (int i = 1; i <= 10; ++i)
        for (const char* endung : {".out", ".dxf"}) {
            Rücknahme t;
            t.ziel = ordner + QStringLiteral("Flur_") + QString::number(i) + QStringLiteral("_Bestand") + QLatin1String(endung);
            b.Aufnehmen(QString::number(900000 + i) + QStringLiteral(".0123456789abcdef"), t);
        }
    int lauf = 0;
    for (const char* f : {"D", "E", "F"}) {
        const QString ziel = ordner + QLatin1String(f) + QStringLiteral(".out");
        for (const QString& n : {ziel, ziel + QStringLiteral(".gerettet")}) {
            QFile d(n);
            EXPECT_TRUE(d.open(QIODevice::WriteOnly)) << n.toStdString();
        }
        EXPECT_EQ(::link(QFile::encodeName(ziel).constData(), QFile::encodeName(ziel + QStringLiteral(".gerettet_2")).constData()), 0);
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(ziel).constData(), &st), 0);
        Rücknahme t;
        t.ziel = ziel;
        t.art = Rücknahmeart::Behalten;
        t.belegung = Belegung::EigeneDatei;
        t.frühere = true;
        t.früher = {ziel + QStringLiteral(".gerettet")};
        t.zweiter = ZweiterNameVon(ziel, QFile::encodeName(ziel + QStringLiteral(".gerettet_2")), st, st);
        b.Aufnehmen(QString::number(900001 + 3 * lauf++) + QStringLiteral(".0123456789abcdef"), t);
    }
    return b.Texte().join(QStringLiteral("\n\n")) + QStringLiteral("   ");
}

// The boxes that a small screen and a large one show differently, on the screen this process
// has: each shows all of itself; a text taller than the box first stands in a wider box, and
// only one taller still leaves out its middle, its start and its end whole. Run by the test
// below on screens of 1024x768 and 1600x1000.
TEST_F(MitQtDienst, DISABLED_KastenAufDiesemSchirm)
{
    const QRegularExpression auslassung(QStringLiteral("^… \\(hier in der Mitte \\d+ Zeichen ausgelassen(, darunter \\d+ ganzen? Zeilen?)?; ganz unter Details\\) …$"));
    const struct
    {
        const char* was;
        QString text, titel;
        bool ganz;   // all of it in the box, else its middle left out
    } fälle[] = {
        {"30 lines of middle width", NichtGefunden(30), QStringLiteral("WMS-Dienste"), true},
        {"40 lines of middle width", NichtGefunden(40), QStringLiteral("WMS-Dienste"), true},
        {"120 lines of middle width", NichtGefunden(120), QStringLiteral("WMS-Dienste"), false},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.was);
        const Kastenblick b = Ansehen(f.text, f.titel);
        GanzZuSehen(b);
        if (f.ganz) {
            EXPECT_EQ(b.Zusammen(), OhneUmbrüche(f.text));
            EXPECT_EQ(b.details, QString());
            continue;
        }
        qsizetype schnitt = -1;
        for (qsizetype z = 0; z < b.zeilen.size() && schnitt < 0; ++z)
            if (auslassung.match(b.zeilen[z]).hasMatch())
                schnitt = z;
        ASSERT_GT(schnitt, 0) << b.text.toStdString();
        const QString kopf = b.zeilen.mid(0, schnitt).join(QString()), ende = b.zeilen.mid(schnitt + 1).join(QString());
        EXPECT_TRUE(OhneUmbrüche(f.text).startsWith(kopf)) << b.text.toStdString();
        EXPECT_TRUE(OhneUmbrüche(f.text).endsWith(ende)) << b.text.toStdString();
        // what asks for action whole at the start, the last line whole
        EXPECT_TRUE(kopf.startsWith(QStringLiteral("Nicht in der Dienstliste gefunden, nicht gespeichert:   "))) << b.text.toStdString();
        const int zeilen = int(f.text.count(QLatin1Char('\n')));
        EXPECT_TRUE(ende.endsWith(MittelbreiterName(zeilen - 1))) << b.text.toStdString();
        EXPECT_EQ(b.details, f.text);
        EXPECT_EQ(b.detailsGezeigt, f.text);
    }
    // The take-back's words after ten killed runs: what asks for action first, each file it
    // rescued named.
    Testordner ordner;
    const QString lieferung = ordner.path() + QStringLiteral("/Dokumente/Katasterauszüge/Gemarkung Nordfeld/Lieferung 2024-05/");
    ASSERT_TRUE(QDir().mkpath(lieferung));
    const QString text = ZehnAbgebrochene(lieferung);
    ASSERT_TRUE(text.startsWith(QStringLiteral("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:\n"))) << text.toStdString();
    const Kastenblick b = Ansehen(text, QStringLiteral("Katavo"));
    GanzZuSehen(b);
    const QString gezeigt = b.Zusammen();
    EXPECT_TRUE(gezeigt.startsWith(QStringLiteral("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:An ")))
        << b.text.toStdString();
    for (const char* f : {"D", "E", "F"})
        for (const char* gerettet : {".out.gerettet", ".out.gerettet_2"})
            EXPECT_TRUE(KastenNennt(gezeigt, Namenstext(lieferung + QLatin1String(f) + QLatin1String(gerettet)))) << f << gerettet << "\n"
                                                                                                    << b.text.toStdString();
}

TEST(KastenAufDemSchirm, GanzAufKleinemUndGroßemSchirm)
{
    for (const QSize schirm : {QSize(1024, 768), QSize(1600, 1000)}) {
        SCOPED_TRACE(std::to_string(schirm.width()) + "x" + std::to_string(schirm.height()));
        Testordner ordner;
        const QString datei = ordner.path() + QStringLiteral("/schirm.json");
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"screens": [{"name": "Schirm", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96}]})")
                    .arg(schirm.width())
                    .arg(schirm.height())
                    .toUtf8());
        f.close();
        // The child starts in this process's folder; Qt reads the platform's options as Latin-1,
        // and an umlaut of TMPDIR would then name no file.
        EXPECT_EQ(TestImNeuenProzess(QStringLiteral("MitQtDienst.DISABLED_KastenAufDiesemSchirm"),
                                     {QStringLiteral("QT_QPA_PLATFORM=offscreen:configfile=") + QDir::current().relativeFilePath(datei)},
                                     120),
                  0);
    }
}

// A long title widens the lines of its box: a name that fits the box as wide as its title stands
// on one line, not broken where a box of half the screen would end it.
TEST_F(MitQtDienst, EinLangerTitelMachtDieZeilenBreit)
{
    const QString name = QStringLiteral("bestandsdatenauszug_gemarkung_nordfeld_flur_12_stand_20240531.xml");
    const QString titel = QStringLiteral("Katavo Systemsicherung: Vorlagen und Tabellen zurücklesen");
    const Kastenblick b = Ansehen(QStringLiteral("Datei ") + name + QStringLiteral(" eingelesen.   "), titel);
    GanzZuSehen(b);
    EXPECT_TRUE(std::any_of(b.zeilen.begin(), b.zeilen.end(), [&](const QString& z) { return z.contains(name); }))
        << b.text.toStdString();
}

// The input box and the password box show their question and title through the last guard: a
// control or bidi character of a name that missed its escape shows as its reference.
TEST_F(MitQtDienst, EingabeUndPasswortZeigenSteuerzeichenAlsVerweis)
{
    const QString roh = QStringLiteral("Kennwort für Dienst \x1B]0;gefälscht\x07 und Foto_\u202Egpj.xml:");
    const QString titel = QStringLiteral("Anmeldung \x1B[31m\u202E");
    const struct
    {
        const char* was;
        std::function<void()> zeigen;
    } boxen[] = {
        {"input", [&] { Meldungen().Eingabe(roh, titel, QString(), nullptr); }},
        {"password", [&] { Meldungen().PasswortEingabe(roh, titel, nullptr); }},
    };
    for (const auto& box : boxen) {
        SCOPED_TRACE(box.was);
        QString text, gezeigterTitel;
        BeiDialog([&](QWidget* d) {
            auto* e = qobject_cast<QInputDialog*>(d);
            ASSERT_NE(e, nullptr);
            for (QLabel* l : e->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                text += l->text();
            gezeigterTitel = e->windowTitle();
            e->reject();
        });
        box.zeigen();
        EXPECT_EQ(OhneUmbrüche(text), QStringLiteral("Kennwort für Dienst &#x1B;]0;gefälscht&#x7; und Foto_&#x202E;gpj.xml:"));
        EXPECT_EQ(gezeigterTitel, QStringLiteral("Anmeldung &#x1B;[31m&#x202E;"));
    }
}

}  // namespace
