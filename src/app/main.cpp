// The program's entry: sets the program folder and hands over to the main window.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QLabel>
#include "common/global.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Katavo"));
    ProgrammOrdner = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath());
    QMainWindow fenster;
    fenster.setWindowTitle(QStringLiteral("Katavo"));
    fenster.setCentralWidget(new QLabel(QStringLiteral("Katavo"), &fenster));
    fenster.resize(1000, 700);
    fenster.show();
    return app.exec();
}
