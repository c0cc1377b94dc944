#pragma once
// Shared helpers of the main-window tests: the recording message service, a fixture
// program folder in a temporary directory, and the reset of the shared switches.
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/meldung.h"
#include "support/testhilfe.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/beenden.h"
#include "mainwindow/hauptzustand.h"
#include "mainwindow/start.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include "common/datagrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

inline void DienstLeeren()
{
    Dienst().einträge.clear();
    Dienst().antworten.clear();
    Dienst().texte.clear();
}

// A main window of a test whose end, desktop opening and column widths reach nothing outside:
// the process goes on, no file is opened on the desktop, the user's settings stay as they are.
inline void OhneWirkungNachAußen(FormDatenbank& f)
{
    f.beenden.prozessEnde = [](int) {};
    f.öffnen = [](const QString&) {};
    f.beenden.spaltenbreitenSpeichern = [] {};
}

inline QStringList Texte()
{
    QStringList t;
    for (const auto& e : Dienst().einträge)
        t << e.text;
    return t;
}

inline void SchalterZurücksetzen()
{
    ProgrammBeendet = false;
    ProgrammExitCode = 0;
    BatchStill = false;
    BeendenNachfrage = true;
    NurMapModus = false;
    StartDateiLaden = false;
    StartDatei.clear();
    Befehlszeile.clear();
    ModalerDialogAusführer = [](QDialog&) { return 0; };
    InstanzSperre().Freigeben();
    DienstLeeren();
}

// A program folder with config/ from tests/data/mainwindow/programm; the settings file's
// placeholders @TEMP@ and @STATISTIK@ are replaced.
struct Programmordner
{
    Testordner dir;
    QString pfad;
    QString temp;

    explicit Programmordner(const QString& statistik = QString(), const QString& tempOrdner = QString())
    {
        pfad = dir.path() + QStringLiteral("/programm");
        temp = tempOrdner.isEmpty() ? dir.path() + QStringLiteral("/arbeit/") : tempOrdner;
        QDir().mkpath(pfad + QStringLiteral("/config"));
        const QString quelle = Testdaten() + QStringLiteral("/mainwindow/programm/config/");
        for (const QString& n : QDir(quelle).entryList(QDir::Files))
            QFile::copy(quelle + n, pfad + QStringLiteral("/config/") + n);
        // Written as the program writes its settings: a path with umlauts stays the path the
        // program reads back, whatever code page the file then has.
        const QString dat = pfad + QStringLiteral("/config/Katavo.dat");
        EXPECT_TRUE(DateiZeileErsetzen(dat, QStringLiteral("@TEMP@"), QStringLiteral("tempArbeitsverzeichnis = ") + temp));
        EXPECT_TRUE(DateiZeileErsetzen(dat, QStringLiteral("@STATISTIK@"), QStringLiteral("StatistikOrdner = ") + statistik));
        EinstellungenCacheLeeren();
    }

    ~Programmordner() { InstanzSperre().Freigeben(); }

    StartUmgebung Umgebung(const QStringList& argumente = {}) const
    {
        StartUmgebung u;
        u.programmOrdner = pfad;
        u.argumente = argumente;
        u.arbeitsordner = dir.path();
        u.wfs.zugangsDatei = dir.path() + QStringLiteral("/wfs-zugang");
        u.wfs.schlüsselbund = false;
        return u;
    }
};

// Adds the lines (CR LF between them) to the settings of the program folder `programm`,
// written as the program writes its settings file, so that it reads back what was added.
inline void EinstellungenAnhängen(const QString& programm, const QString& zeilen)
{
    const QString dat = programm + QStringLiteral("/config/Katavo.dat");
    {
        QFile k(dat);
        ASSERT_TRUE(k.open(QIODevice::Append)) << dat.toStdString();
        k.write("\r\n@ANHANG@\r\n");
    }
    QString neu = zeilen;
    while (neu.endsWith(u'\n') || neu.endsWith(u'\r'))
        neu.chop(1);
    ASSERT_TRUE(DateiZeileErsetzen(dat, QStringLiteral("@ANHANG@"), neu));
    EinstellungenCacheLeeren();
}

inline void DateiAnlegen(const QString& pfad, const QByteArray& inhalt = "x")
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << pfad.toStdString();
    f.write(inhalt);
}

// A work file's name as the program gives it in this process, as another process of
// number `pid` would have got it: the number of this process in it is replaced.
inline QString FürProzess(QString name, const QString& pid)
{
    const QString selbst = QString::number(QCoreApplication::applicationPid());
    return name.replace(QRegularExpression(QStringLiteral("(?<=_)") + selbst + QStringLiteral("(?=[_.])")), pid);
}

// A click with a small move, as a hand makes it.
inline void Klick(QWidget* w, const QPoint& m, Qt::MouseButton knopf = Qt::LeftButton,
                  Qt::KeyboardModifiers umschalt = {})
{
    QTest::mousePress(w, knopf, umschalt, m);
    QTest::mouseMove(w, m + QPoint(1, 0));
    QTest::mouseRelease(w, knopf, umschalt, m + QPoint(1, 0));
}

// The middle of the number of row `zeile` (1-based) in the grid's row header, in the
// coordinates of the header's viewport.
inline QPoint Zeilennummer(DataGrid& g, int zeile)
{
    QHeaderView* h = g.verticalHeader();
    return {h->width() / 2, h->sectionViewportPosition(zeile - 1) + h->sectionSize(zeile - 1) / 2};
}
