// The open dialog's line under its list counts the files whose names are no UTF-8 text: for
// two or three of them it names each and says how many, as for more.
#include "common/meldungqt.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

// Opens the file dialog on folders with raw-byte file names and compares the text of its label
// with the full expected sentence. Opening blocks until the dialog closes, so a call queued
// beforehand does the reading inside the dialog's loop and then cancels it.
TEST(OhneTextZählen, ZweiUndDreiDateienGezählt)
{
    // Puts the previous message service back however the test is left, a failed ASSERT included.
    const auto zurück = qScopeGuard([alt = MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>())]() mutable {
        MeldungsDienstSetzen(std::move(alt));
    });
    Testordner dir;
    RohnamenWeg weg{dir.path()};
    const QString rest = U(". Dieser Dialog kann sie nicht zeigen; Katavo öffnet eine solche Datei, wenn Sie es mit "
                           "ihrem Namen auf der Befehlszeile starten. Bitte benennen Sie die Dateien um, etwa "
                           "\"K\\xF6ln.xml\" in \"Köln.xml\".");
    const struct
    {
        // The literal with 0xFC is split because the hex escape would otherwise take the following
        // d as a further digit. In the first case a.xml is plain ASCII, so three files give a
        // count of 2.
        QList<QByteArray> namen;
        QString zeile;
    } fälle[] = {
        {{"\xc4rger.xml", "K\xf6ln.xml", "a.xml"},
         U("Dieser Ordner enthält 2 Dateien, deren Namen kein UTF-8-Text sind: \"K\\xF6ln.xml\", \"\\xC4rger.xml\"") + rest},
        {{"\xc4rger.xml", "K\xf6ln.xml", "S\xfc" "d.xml"},
         U("Dieser Ordner enthält 3 Dateien, deren Namen kein UTF-8-Text sind: \"K\\xF6ln.xml\", \"S\\xFCd.xml\", "
           "\"\\xC4rger.xml\"") + rest},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.namen.size());
        // The index, 0 or 1, names a folder for each case, so the first case's files are not
        // counted in the second.
        const QString o = dir.path() + U("/") + QString::number(&f - fälle);
        ASSERT_TRUE(QDir().mkpath(o));
        for (const QByteArray& n : f.namen)
            ASSERT_TRUE(RohAnlegen(QFile::encodeName(o) + '/' + n, "x"));
        // Read once the dialog's own loop runs, the dialog shown; then the user cancels.
        QString gesehen;
        bool gezeigt = false;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!d)
                    return;
                gezeigt = d->isVisible();
                const auto* l = d->findChild<QLabel*>(U("lblNamenOhneText"));
                // A missing or hidden label yields a text that matches no expected line.
                gesehen = l && !l->isHidden() ? l->text() : U("<keine Zeile>");
                QTest::keyClick(d, Qt::Key_Escape);
            },
            Qt::QueuedConnection);
        EXPECT_EQ(Meldungen().DateiÖffnen(U("Öffnen"), o, U("NAS (*.xml)")), QString());
        ASSERT_TRUE(gezeigt);
        EXPECT_EQ(gesehen, f.zeile);
    }
}
