// A program of its own for the test of the file dialog's dates: the locale is decided before
// the application object exists, as the program's start does, and a test program has made
// its application object long before. It shows the program's open dialog on the folder
// `argv[1]`, prints the text of the date column of the file `argv[2]` on the standard output
// and cancels the dialog. Exit code 0 when it printed, 1 when the dialog never showed the
// date, 2 on a wrong call.
#include "common/datei.h"
#include "common/meldung.h"
#include "common/meldungqt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    DeutschesGebietsschemaVorgeben();
    QApplication app(argc, argv);
    MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>());
    const QString ordner = QDir::cleanPath(QString::fromLocal8Bit(argv[1]));
    const QString datei = ordner + QLatin1Char('/') + QString::fromLocal8Bit(argv[2]);
    bool gedruckt = false;
    int runden = 0;
    QTimer uhr;
    QObject::connect(&uhr, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            // The model of the dialog's views; it fills the date once it has read the file.
            const auto* modell = dialog->findChild<QFileSystemModel*>();
            const QModelIndex i = modell ? modell->index(datei) : QModelIndex();
            const QString datum = i.isValid() ? i.siblingAtColumn(3).data().toString() : QString();
            if (!datum.isEmpty() || ++runden > 400) {
                if (!datum.isEmpty()) {
                    std::fputs(datum.toUtf8().constData(), stdout);
                    std::fflush(stdout);
                    gedruckt = true;
                }
                dialog->reject();
            }
        }
    });
    uhr.start(25);
    Meldungen().DateiÖffnen(QStringLiteral("Öffnen"), ordner, QStringLiteral("Alle Dateien (*)"));
    return gedruckt ? 0 : 1;
}
