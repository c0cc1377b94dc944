/*
 * Builds and shows the about box: a version line and a fixed notice text that closes with the path
 * of the clipping library's licence. InfoZeigen creates the dialog, whose constructor fills the
 * notice, connects the button and calls Form_Load for the version line, and then runs it modally.
 * The texts come from free functions that need no window, so they can also be called without the
 * dialog.
 */
#include "mainwindow/FormInfo.h"

#include "common/global.h"
#include "common/klartext.h"
#include "mainwindow/hauptzustand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// QString::arg fills the lowest-numbered marker still open, so the order of the calls decides the
// places: 3, 1 and 7 give "Katavo V3.1(7)".
QString InfoVersionText(int haupt, int neben, int revision)
{
    return QStringLiteral("Katavo V%1.%2(%3)").arg(haupt).arg(neben).arg(revision);
}

// Tries ProgrammOrdner first and the executable's folder second. When neither has the file, the
// first path is returned all the same, so the result is never empty but does not prove that the
// file exists.
QString ClipperLizenzDatei()
{
    const QString name = QStringLiteral("/config/Clipper_License.txt");
    const QString neben = ProgrammOrdner + name;
    if (QFileInfo(neben).isFile())
        return neben;
    // A per-user copy of config made by an older version may lack it; the program's own has it.
    const QString programm = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath()) + name;
    return QFileInfo(programm).isFile() ? programm : neben;
}

// The path is appended by concatenation and not through arg, so a percent sign in it stays as it
// is. Without an argument, ClipperLizenzDatei is looked up anew at each call.
QString InfoHinweisText(const QString& lizenzDatei)
{
    return QStringLiteral(
        "Katavo ist ein Werkzeug für die Arbeit mit Daten des Liegenschaftskatasters. Die Nutzung des Programms "
        "erfolgt auf eigene Verantwortung; für die Richtigkeit und Vollständigkeit der angezeigten und "
        "ausgegebenen Daten wird keine Gewähr übernommen. Maßgeblich sind allein die amtlichen Nachweise.\n"
        "\n"
        "Nutzungsbedingungen der Kartendienste der Landesvermessung und Geobasisinformation Brandenburg (LGB): "
        "Die Nutzung der Dienste erfolgt auf der Grundlage der jeweils gültigen Nutzungsbedingungen der LGB für "
        "digitale topographische Daten. Je nach Art der Nutzung ist diese entgeltfrei oder entgeltpflichtig. Die "
        "entgeltfreie Nutzung ist nur ohne kommerzielle Zwecke gestattet; sie erfolgt ohne Hotline und unter dem "
        "Vorbehalt, dass die Dienste ohne Ankündigung eingestellt werden können. Die Rechte der LGB an ihren "
        "Ergebnissen nach dem Brandenburgischen Vermessungs- und Liegenschaftsgesetz (VermLiegG), ihre Rechte an "
        "ihren Datenbankwerken (§4 UrhG) und ihre Rechte als Datenbankhersteller (§87a ff. UrhG) bleiben "
        "unberührt. Die aktuellen Nutzungsbedingungen finden Sie auf den Internetseiten der LGB "
        "(https://geobasis-bb.de).\n"
        "\n"
        "Bitte beachten Sie auch die Urheberrechte der jeweiligen anderen MAP-Dienste.\n"
        "\n"
        "Für die Berechnung der Nutzungsartenflächen (Verschneidung bzw. Clipping) wird das Programm \"Clipper\" "
        "verwendet, dessen Programmbibliothek unter der Boost Software License, Version 1.0, veröffentlicht ist. "
        "Den Lizenztext finden Sie in der Datei ") + lizenzDatei + QStringLiteral(".");
}

FormInfo::FormInfo(QWidget* eltern) : QDialog(eltern)
{
    setObjectName(QStringLiteral("FormInfo"));
    setWindowTitle(QStringLiteral("Info"));
    auto* xpFrame1 = new QGroupBox(this);
    Text1 = new QPlainTextEdit(xpFrame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFont(QFont(QStringLiteral("Arial")));
    Text1->setPlainText(InfoHinweisText());
    (new QVBoxLayout(xpFrame1))->addWidget(Text1);
    auto* sevFrame1 = new QGroupBox(this);
    lblVersion = KlartextLabelNeu(QStringLiteral("Version:"), sevFrame1);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    (new QVBoxLayout(sevFrame1))->addWidget(lblVersion);
    auto* sevFrame2 = new QGroupBox(this);
    cmdInfoWeiter = new QPushButton(QStringLiteral("Weiter"), sevFrame2);
    cmdInfoWeiter->setObjectName(QStringLiteral("cmdInfoWeiter"));
    auto* knöpfe = new QHBoxLayout(sevFrame2);
    knöpfe->addStretch(1);
    knöpfe->addWidget(cmdInfoWeiter);
    auto* l = new QVBoxLayout(this);
    // Spare height is shared 5 to 1 between notice and version; the button frame has no stretch
    // and so takes no part in it.
    l->addWidget(xpFrame1, 5);
    l->addWidget(sevFrame1, 1);
    l->addWidget(sevFrame2);
    resize(450, 514);
    connect(cmdInfoWeiter, &QPushButton::clicked, this, [this] { cmdInfoWeiter_Click(); });
    // Writes into lblVersion, so it has to come after the widgets are built.
    Form_Load();
}

void FormInfo::Form_Load()
{
    lblVersion->setText(InfoVersionText(KatavoVersionHaupt, KatavoVersionNeben, KatavoVersionRevision));
}

void FormInfo::cmdInfoWeiter_Click()
{
    accept();
}

// The dialog lives on the stack and is destroyed with its child widgets on return, so no pointer
// to them may be kept.
void InfoZeigen(QWidget* eltern)
{
    FormInfo f(eltern);
    ModalAusführen(f);
}
