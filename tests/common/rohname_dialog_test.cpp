// The program's open dialog on folders that hold files whose names are no UTF-8 text: the
// dialog cannot show them, so a line under its list says so, names them and how to open
// them, and follows the folder the user goes to. The user is played with keys.
#include "common/dialognamen.h"
#include "common/meldungqt.h"
#include "common/zitat.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QSignalSpy>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `tun` in the dialog's own event loop, once, when the first file dialog shows.
class BeimDialog : public QObject
{
public:
    explicit BeimDialog(std::function<void(QFileDialog*)> t) : tun(std::move(t)) { qApp->installEventFilter(this); }
    ~BeimDialog() override { qApp->removeEventFilter(this); }
    bool gezeigt = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !gezeigt) {
            if (auto* d = qobject_cast<QFileDialog*>(o)) {
                gezeigt = true;
                QPointer<QFileDialog> dialog(d);
                QMetaObject::invokeMethod(
                    d,
                    [this, dialog] {
                        if (!dialog)
                            return;
                        tun(dialog);
                        // the dialog goes however `tun` ended
                        if (dialog && dialog->isVisible())
                            dialog->reject();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    std::function<void(QFileDialog*)> tun;
};

// The line's text, empty while it is hidden.
QString Hinweis(QFileDialog* d)
{
    auto* l = d->findChild<QLabel*>(QStringLiteral("lblNamenOhneText"));
    return l && !l->isHidden() ? l->text() : QString();
}

// The user types a folder's path into the name field and presses Return: the dialog goes there.
// The path is typed relative to the dialog's folder: the name field takes a double quote as the
// start of one of several names, and TMPDIR may hold one.
void Hingehen(QFileDialog* d, const QString& ordner)
{
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->clear();
    // the path arrives at once, as pasted: typed one character after another, each beginning
    // of it ("/", "/tmp" ...) would stay selected in the dialog's list as well
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, d->directory().relativeFilePath(ordner), Qt::NoModifier);
    // the completion's list, where it opened, would take the key
    if (QCompleter* c = name->completer(); c && c->popup()->isVisible())
        QTest::keyClick(c->popup(), Qt::Key_Escape);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(d->directory().absolutePath(), ordner);
}

class OhneTextImDialog : public ::testing::Test
{
protected:
    void SetUp() override { alt = MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>()); }
    void TearDown() override { MeldungsDienstSetzen(std::move(alt)); }
    std::unique_ptr<MeldungsDienst> alt;
    Testordner dir;
    RohnamenWeg weg{dir.path()};

    // A folder of the test with files under these names (bytes).
    QString Ordner(const char* name, const QList<QByteArray>& dateien)
    {
        const QString o = dir.path() + QLatin1Char('/') + QString::fromUtf8(name);
        EXPECT_TRUE(QDir().mkpath(o));
        for (const QByteArray& d : dateien)
            EXPECT_TRUE(RohAnlegen(QFile::encodeName(o) + '/' + d, "x"));
        return o;
    }
};

}  // namespace

// One such file alone, then a folder of text names only, then five such files among others
// (and a hidden one and a folder of such a name, which the list would not show as files
// either): the line names the one file and how to open it, goes, and names the first three
// of five and how many more. Both open dialogs of the program have it.
TEST_F(OhneTextImDialog, DerOrdnerSagtWelcheDateienErNichtZeigt)
{
    const QString einer = Ordner("einer", {kLatin1Müller + ".xml"});
    const QString text = Ordner("text", {"a.xml", "M\xc3\xbcller.xml"});
    QList<QByteArray> fünf = {"b.xml", ".versteckt\xfc.xml"};
    for (const char* n : {"\xc4rger.wldge", "Gr\xfc\xdf.xml", "K\xf6ln.xml", "S\xfc" "d.xml", "\xdc" "bel.xml"})
        fünf << QByteArray(n);
    const QString viele = Ordner("viele", fünf);
    ASSERT_EQ(::mkdir((QFile::encodeName(viele) + "/Ordner \xfc").constData(), 0700), 0);

    const QString eine = QStringLiteral(
        "Dieser Ordner enthält eine Datei, deren Name kein UTF-8-Text ist: \"M\\xFCller.xml\". Dieser Dialog kann sie "
        "nicht zeigen; Katavo öffnet sie, wenn Sie es mit ihrem Namen auf der Befehlszeile starten. Bitte benennen Sie "
        "die Datei um, etwa in \"Müller.xml\".");
    const QString mehrere = QStringLiteral(
        "Dieser Ordner enthält 5 Dateien, deren Namen kein UTF-8-Text sind: \"Gr\\xFC\\xDF.xml\", \"K\\xF6ln.xml\", "
        "\"S\\xFCd.xml\" und 2 weitere. Dieser Dialog kann sie nicht zeigen; Katavo öffnet eine solche Datei, wenn Sie es "
        "mit ihrem Namen auf der Befehlszeile starten. Bitte benennen Sie die Dateien um, etwa \"Gr\\xFC\\xDF.xml\" in "
        "\"Grüß.xml\".");
    // The program's two open dialogs, started in `ordner`.
    const std::function<QStringList(const QString&)> dialoge[] = {
        [](const QString& ordner) {
            return QStringList{Meldungen().DateiÖffnen(QStringLiteral("Öffnen"), ordner, QStringLiteral("NAS (*.xml)"))};
        },
        [](const QString& ordner) {
            int index = 1;
            return Meldungen().DateienÖffnenMitFilter(QStringLiteral("Öffnen"), ordner,
                                                      {QStringLiteral("NAS (*.xml)"), QStringLiteral("Alle (*)")}, &index,
                                                      false);
        },
    };
    const struct
    {
        const char* was;
        QString start, danach;   // where the dialog starts, where the user goes then (or nowhere)
        QStringList gesehen;
    } fälle[] = {
        {"one, then five", einer, viele, {eine, mehrere}},
        {"five, then text names only", viele, text, {mehrere, QString()}},
        {"text names only", text, QString(), {QString()}},
    };
    for (const auto& zeigen : dialoge) {
        for (const auto& f : fälle) {
            SCOPED_TRACE(f.was);
            QStringList gesehen;
            BeimDialog beim([&](QFileDialog* d) {
                gesehen << Hinweis(d);
                if (!f.danach.isEmpty()) {
                    Hingehen(d, f.danach);
                    gesehen << Hinweis(d);
                }
                QTest::keyClick(d, Qt::Key_Escape);
            });
            EXPECT_EQ(zeigen(f.start).join(QString()), QString()) << "cancelled";
            ASSERT_TRUE(beim.gezeigt);
            EXPECT_EQ(gesehen, f.gesehen);
        }
    }
}

// Names a list would show as something else: a line feed as two lines, a right-to-left
// override reordering "Foto_<U+202E>gpj.xml" into "Foto_lmx.jpg", the escape's own "&".
// The dialog's list draws each through the escape, as every other place shows a name, and
// the file the user clicks there is still the very file he gets.
TEST_F(OhneTextImDialog, DieListeZeigtNamenEscaptUndWähltDieDatei)
{
    const QString ordner = Ordner("namen", {"Foto_\xe2\x80\xaegpj.xml", "zwei\nZeilen.xml", "a&b\x1b]0;t\x07.xml", "c.xml"});
    QStringList gezeigt;
    QString feldText;
    QSet<int> höhen;
    BeimDialog beim([&](QFileDialog* d) {
        auto* liste = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        ASSERT_NE(liste, nullptr);
        auto* modell = d->findChild<QFileSystemModel*>();
        ASSERT_NE(modell, nullptr);
        const QModelIndex wurzel = liste->rootIndex();
        if (liste->model()->rowCount(wurzel) < 4) {
            QSignalSpy geladen(modell, &QFileSystemModel::directoryLoaded);
            ASSERT_TRUE(geladen.wait(30000));
        }
        auto* delegat = dynamic_cast<NamenDelegat*>(liste->itemDelegate());
        ASSERT_NE(delegat, nullptr);
        // the focus away from the name field, as where the user clicks: the dialog writes the
        // file chosen into the field only while the field has none
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clearFocus();
        for (int r = 0; r < liste->model()->rowCount(wurzel); ++r) {
            const QModelIndex i = liste->model()->index(r, 0, wurzel);
            gezeigt << delegat->Gezeigt(i);
            // as the list lays the entry out: one line, as high as the plain name's
            höhen << liste->sizeHintForIndex(i).height();
            if (i.data().toString().startsWith(QStringLiteral("Foto_"))) {
                liste->scrollTo(i);
                QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(i).center());
            }
        }
        auto* feld = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        feldText = feld->text();
        QTest::keyClick(feld, Qt::Key_Return);
    });
    int index = 1;
    const QStringList gewählt = Meldungen().DateienÖffnenMitFilter(QStringLiteral("Öffnen"), ordner, {QStringLiteral("Alle (*)")},
                                                                   &index, false);
    ASSERT_TRUE(beim.gezeigt);
    // "Dateiname:" shows the file clicked as the list does
    EXPECT_EQ(feldText, QStringLiteral("Foto_&#x202E;gpj.xml"));
    gezeigt.sort();
    EXPECT_EQ(gezeigt, (QStringList{QStringLiteral("Foto_&#x202E;gpj.xml"), QStringLiteral("a&amp;b&#x1B;]0;t&#x7;.xml"),
                                    QStringLiteral("c.xml"), QStringLiteral("zwei&#xA;Zeilen.xml")}));
    EXPECT_EQ(höhen.size(), 1);
    EXPECT_EQ(gewählt, QStringList{ordner + QString::fromUtf8("/Foto_\xe2\x80\xaegpj.xml")});
}

// Two files chosen in the list of the dialog that opens several: "Dateiname:" names both
// through the escape, each in its quotes, and the dialog returns the two very files.
TEST_F(OhneTextImDialog, ZweiGewählteStehenEscaptImNamensfeld)
{
    const QString ordner = Ordner("zwei", {"Foto_\xe2\x80\xaegpj.xml", "zwei\nZeilen.xml", "c.xml"});
    QString feldText;
    BeimDialog beim([&](QFileDialog* d) {
        auto* liste = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        auto* modell = d->findChild<QFileSystemModel*>();
        ASSERT_NE(liste, nullptr);
        ASSERT_NE(modell, nullptr);
        const QModelIndex wurzel = liste->rootIndex();
        if (liste->model()->rowCount(wurzel) < 3) {
            QSignalSpy geladen(modell, &QFileSystemModel::directoryLoaded);
            ASSERT_TRUE(geladen.wait(30000));
        }
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clearFocus();   // as above
        for (int r = 0; r < liste->model()->rowCount(wurzel); ++r) {
            const QModelIndex i = liste->model()->index(r, 0, wurzel);
            if (i.data().toString() == QStringLiteral("c.xml"))
                continue;
            liste->scrollTo(i);
            QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::ControlModifier, liste->visualRect(i).center());
        }
        auto* feld = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        feldText = feld->text();
        QTest::keyClick(feld, Qt::Key_Return);
    });
    int index = 1;
    QStringList gewählt = Meldungen().DateienÖffnenMitFilter(QStringLiteral("Öffnen"), ordner, {QStringLiteral("Alle (*)")},
                                                             &index, true);
    ASSERT_TRUE(beim.gezeigt);
    QStringList namen = feldText.split(QLatin1Char('"'), Qt::SkipEmptyParts);
    namen.removeAll(QStringLiteral(" "));
    namen.sort();
    EXPECT_EQ(namen, (QStringList{QStringLiteral("Foto_&#x202E;gpj.xml"), QStringLiteral("zwei&#xA;Zeilen.xml")}))
        << feldText.toStdString();
    gewählt.sort();
    EXPECT_EQ(gewählt, (QStringList{ordner + QString::fromUtf8("/Foto_\xe2\x80\xaegpj.xml"), ordner + QStringLiteral("/zwei\nZeilen.xml")}));
}

// A dialog started at a file (the one last chosen): "Dateiname:" names it through the escape
// from the start, and Return opens that very file.
TEST_F(OhneTextImDialog, DerStartnameStehtEscaptImNamensfeld)
{
    const QString ordner = Ordner("start", {"zwei\nZeilen\x1b]0;t\x07.xml", "c.xml"});
    const QString datei = ordner + QStringLiteral("/zwei\nZeilen\x1b]0;t\x07.xml");
    QString feldText;
    BeimDialog beim([&](QFileDialog* d) {
        auto* feld = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(feld, nullptr);
        feldText = feld->text();
        QTest::keyClick(feld, Qt::Key_Return);
    });
    const QString gewählt = Meldungen().DateiÖffnen(QStringLiteral("Öffnen"), datei, QStringLiteral("Alle (*)"));
    ASSERT_TRUE(beim.gezeigt);
    EXPECT_EQ(feldText, QStringLiteral("zwei&#xA;Zeilen&#x1B;]0;t&#x7;.xml"));
    EXPECT_EQ(gewählt, datei);
}

// The name field's completion: the user types a name's first letter, the list of completions
// offers the file through the escape, one line high; the entry clicked stands in "Dateiname:"
// as the dialog's list shows it, and Return opens that very file.
TEST_F(OhneTextImDialog, DieErgänzungDesNamensfeldsZeigtNamenEscaptUndÖffnetDieDatei)
{
    QList<QByteArray> namen;
    for (const FeindlicherName& f : FeindlicheNamen())
        namen << (f.roh + QStringLiteral(".xml")).toUtf8();
    const QString ordner = Ordner("ergaenzung", namen);
    QSet<int> höhen;   // of every entry offered: one line each
    for (const FeindlicherName& f : FeindlicheNamen()) {
        const QString roh = f.roh + QStringLiteral(".xml");
        // a name's backslash, shown as a path's, is written twice
        const QString anzeige = QString(f.gezeigt).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QStringLiteral(".xml");
        SCOPED_TRACE(anzeige.toStdString());
        QStringList angeboten;
        QString feldText;
        BeimDialog beim([&](QFileDialog* d) {
            auto* modell = d->findChild<QFileSystemModel*>();
            auto* liste = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            ASSERT_NE(modell, nullptr);
            if (liste->model()->rowCount(liste->rootIndex()) < namen.size()) {
                QSignalSpy geladen(modell, &QFileSystemModel::directoryLoaded);
                ASSERT_TRUE(geladen.wait(30000));
            }
            auto* feld = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(feld, nullptr);
            feld->setFocus();
            QTest::keyClicks(feld, roh.left(1));
            QAbstractItemView* popup = feld->completer()->popup();
            ASSERT_TRUE(popup->isVisible());
            auto* delegat = dynamic_cast<NamenDelegat*>(popup->itemDelegate());
            ASSERT_NE(delegat, nullptr);
            QModelIndex gewählt;
            for (int r = 0; r < popup->model()->rowCount(); ++r) {
                const QModelIndex i = popup->model()->index(r, 0);
                angeboten << delegat->Gezeigt(i);
                höhen << popup->sizeHintForIndex(i).height();
                if (i.data().toString() == roh)
                    gewählt = i;
            }
            ASSERT_TRUE(gewählt.isValid());
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(gewählt).center());
            feldText = feld->text();
            QTest::keyClick(feld, Qt::Key_Return);
        });
        const QString datei = Meldungen().DateiÖffnen(QStringLiteral("Öffnen"), ordner, QStringLiteral("Alle (*)"));
        ASSERT_TRUE(beim.gezeigt);
        EXPECT_EQ(angeboten, QStringList{anzeige});
        EXPECT_EQ(feldText, anzeige);
        EXPECT_EQ(datei, ordner + QLatin1Char('/') + roh);
    }
    EXPECT_EQ(höhen.size(), 1);
}

// The dialog's other places that show a folder's name: the sidebar and the "Suchen in" box.
// A folder named with a line feed, a terminal's controls, a right-to-left override and the
// escape's "&" is drawn through the escape there too, and the box still stands for that folder.
TEST_F(OhneTextImDialog, SeitenleisteUndSuchenInZeigenDenOrdnerEscapt)
{
    const QString ordner = Ordner("a&b\x1b]0;t\x07\nz\xe2\x80\xae" "cba", {"c.xml"});
    const QString gezeigt = QStringLiteral("a&amp;b&#x1B;]0;t&#x7;&#xA;z&#x202E;cba");
    QString leiste, suchenIn, suchenInOrdner;
    BeimDialog beim([&](QFileDialog* d) {
        d->setSidebarUrls({QUrl::fromLocalFile(ordner)});
        auto* seite = d->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        auto* box = d->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        ASSERT_NE(seite, nullptr);
        ASSERT_NE(box, nullptr);
        auto* delegat = dynamic_cast<NamenDelegat*>(seite->itemDelegate());
        ASSERT_NE(delegat, nullptr);
        leiste = delegat->Gezeigt(seite->model()->index(0, 0));
        suchenIn = KombiGezeigt(box);
        suchenInOrdner = d->directory().absolutePath();
    });
    int index = 1;
    Meldungen().DateienÖffnenMitFilter(QStringLiteral("Öffnen"), ordner, {QStringLiteral("Alle (*)")}, &index, false);
    ASSERT_TRUE(beim.gezeigt);
    EXPECT_EQ(leiste, gezeigt);
    EXPECT_TRUE(suchenIn.endsWith(QLatin1Char('/') + gezeigt)) << qPrintable(suchenIn);
    EXPECT_EQ(suchenInOrdner, ordner);
}

// The save dialogs and the folder chooser draw names as the open dialog does: their list, the
// sidebar and "Suchen in" show a folder and a file whose names hold "&", a line feed, a
// terminal's controls and a right-to-left override through the escape; "Dateiname:" shows the
// entry clicked in the list so too, and the dialog returns that very entry.
TEST_F(OhneTextImDialog, SpeichernUndOrdnerwahlZeigenNamenEscapt)
{
    const char* roh = "a&b\x1b]0;t\x07\nz\xe2\x80\xae" "cba";
    const QString ordner = Ordner(roh, {QByteArray(roh) + ".xml"});
    ASSERT_TRUE(QDir().mkpath(ordner + QLatin1Char('/') + QString::fromUtf8(roh)));
    const QString name = QString::fromUtf8(roh) + QStringLiteral(".xml");
    const QStringList filter{QStringLiteral("Alle (*)")};
    int index = 1;
    const std::vector<std::pair<const char*, std::function<QString()>>> dialoge{
        {"DateiSpeichernMitFilter",
         [&] { return Meldungen().DateiSpeichernMitFilter(QStringLiteral("Speichern"), ordner, filter, &index); }},
        {"DateiSpeichern", [&] { return Meldungen().DateiSpeichern(QStringLiteral("Speichern"), ordner, filter[0]); }},
        {"OrdnerWählen", [&] { return Meldungen().OrdnerWählen(QStringLiteral("Ordner"), ordner); }},
    };
    for (const auto& [art, zeigen] : dialoge) {
        SCOPED_TRACE(art);
        const bool ordnerwahl = QByteArray(art) == "OrdnerWählen";
        const QString klick = ordnerwahl ? QString::fromUtf8(roh) : name;
        QStringList gezeigt;
        QString leiste, suchenIn, feldText;
        BeimDialog beim([&](QFileDialog* d) {
            d->setSidebarUrls({QUrl::fromLocalFile(ordner)});
            auto* liste = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            auto* seite = d->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
            auto* box = d->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
            auto* modell = d->findChild<QFileSystemModel*>();
            ASSERT_TRUE(liste && seite && box && modell);
            const QModelIndex wurzel = liste->rootIndex();
            if (liste->model()->rowCount(wurzel) < (ordnerwahl ? 1 : 2)) {
                QSignalSpy geladen(modell, &QFileSystemModel::directoryLoaded);
                ASSERT_TRUE(geladen.wait(30000));
            }
            auto* delegat = dynamic_cast<NamenDelegat*>(liste->itemDelegate());
            auto* seitenDelegat = dynamic_cast<NamenDelegat*>(seite->itemDelegate());
            ASSERT_TRUE(delegat && seitenDelegat);
            leiste = seitenDelegat->Gezeigt(seite->model()->index(0, 0));
            suchenIn = KombiGezeigt(box);
            auto* feld = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            feld->clearFocus();
            for (int r = 0; r < liste->model()->rowCount(wurzel); ++r) {
                const QModelIndex i = liste->model()->index(r, 0, wurzel);
                gezeigt << delegat->Gezeigt(i);
                if (i.data().toString() == klick) {
                    liste->scrollTo(i);
                    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(i).center());
                }
            }
            feldText = feld->text();
            // the plain save dialog would ask before it replaces the file: it is not saved
            if (QByteArray(art) != "DateiSpeichern")
                QTest::keyClick(feld, Qt::Key_Return);
        });
        const QString gewählt = zeigen();
        ASSERT_TRUE(beim.gezeigt);
        gezeigt.sort();
        const QStringList erwartet = ordnerwahl ? QStringList{PfadText(QString::fromUtf8(roh))}
                                                : QStringList{PfadText(QString::fromUtf8(roh)), PfadText(name)};
        EXPECT_EQ(gezeigt, erwartet);
        EXPECT_EQ(leiste, PfadText(QString::fromUtf8(roh)));
        EXPECT_TRUE(suchenIn.endsWith(QLatin1Char('/') + PfadText(QString::fromUtf8(roh)))) << qPrintable(suchenIn);
        EXPECT_EQ(feldText, PfadText(klick));
        if (QByteArray(art) != "DateiSpeichern") {
            EXPECT_EQ(gewählt, ordner + QLatin1Char('/') + klick);
        }
    }
}
