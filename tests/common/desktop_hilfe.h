#pragma once
// Helpers of the tests of what the desktop does for the program: playing the user of a
// modal dialog, and a stand-in for the desktop's document launcher.
#include "common/datei.h"
#include "support/testordner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QAbstractButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `tun` on the modal dialog as soon as it is open (polling, at most 60 s).
inline void BeiDialog(std::function<void(QWidget*)> tun)
{
    auto* uhr = new QTimer;
    auto* start = new QElapsedTimer;
    start->start();
    QObject::connect(uhr, &QTimer::timeout, [uhr, start, tun] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d && start->elapsed() < 60000)
            return;
        uhr->stop();
        uhr->deleteLater();
        delete start;
        if (d)
            tun(d);
    });
    uhr->start(20);
}

// What a file dialog showed: its kind, the text of its accept button, its folder, the file
// name it proposed and its title.
struct Dateidialog
{
    bool gezeigt = false;
    QFileDialog::AcceptMode art = QFileDialog::AcceptOpen;
    QString knopf, ordner, name, titel;
};

// Notes the next modal file dialog in `d` and closes it as cancelled. Another modal window
// in its place is closed too (its title stands in `d->titel`), so that the test goes on.
inline void DateidialogAufnehmen(Dateidialog* d)
{
    BeiDialog([d](QWidget* w) {
        d->titel = w->windowTitle();
        auto* f = qobject_cast<QFileDialog*>(w);
        if (!f) {
            w->close();
            return;
        }
        d->gezeigt = true;
        d->art = f->acceptMode();
        d->ordner = f->directory().absolutePath();
        if (auto* e = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            d->name = e->text();
        if (auto* k = f->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : k->buttons())
                if (k->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    d->knopf = b->text();
        f->reject();
    });
}

// The program's launcher installed over a desktop whose "xdg-open" is a script of the test:
// it notes every file it is given and ends with `code` (3 is xdg-open's answer when no
// program is set up for the file's type). Without a code there is no xdg-open at all. The
// search path holds only the script's folder while the stand-in lives.
class Starterattrappe
{
public:
    explicit Starterattrappe(int code = -1) : altePfade(qgetenv("PATH"))
    {
        if (code >= 0) {
            QFile s(ordner.filePath(QStringLiteral("xdg-open")));
            s.open(QIODevice::WriteOnly);
            // The note lies beside the script, found from the script's own path: no path of
            // the test enters the script's text, whatever characters TMPDIR holds.
            s.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"${0%/*}/aufrufe\"\nexit " + QByteArray::number(code) + "\n");
            s.close();
            s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(ordner.path()));
        DesktopStarterEinrichten();
    }
    ~Starterattrappe()
    {
        WartenBisBeendet();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("PATH", altePfade);
    }
    // The files handed to the script, one a line.
    QStringList Aufrufe() const
    {
        QFile f(AufrufDatei());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Lets the event loop run until no launcher of this stand-in runs any more (at most 60 s),
    // so that its answer has been seen.
    void WartenBisBeendet() const
    {
        QElapsedTimer uhr;
        uhr.start();
        while (Läuft() && uhr.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }

private:
    QString AufrufDatei() const { return ordner.filePath(QStringLiteral("aufrufe")); }
    bool Läuft() const
    {
        for (QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>())
            if (p->program().startsWith(ordner.path()) && p->state() != QProcess::NotRunning)
                return true;
        return false;
    }
    Testordner ordner;
    QByteArray altePfade;
};
