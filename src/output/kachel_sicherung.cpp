// "Lage von Kacheln wiederherstellen": reads a restore file, hands its geometry to the map
// state and lets the map window centre and scale itself through its own handlers.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include "common/codepage.h"
#include "common/zitat.h"
#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"
#include "map/kartenzustand.h"
#include "output/FormMapsLoad.h"
#include "output/kachel_geometrie.h"
#include "map/kachel_zustand.h"

void FormMapsLoad::BtnMapsLoadWiederherstellen_Click()
{
    // The dialog starts in the working directory with the name of the last data file preset.
    const QString datei = Meldungen().DateiÖffnen(QStringLiteral("Lage von Kacheln wiederherstellen"),
                                                  tempArbeitsverzeichnis + DateinameAusPfad(ImportDatei),
                                                  QStringLiteral("Sicherung (*.sic);;alle (*)"));
    if (datei.isEmpty())
        return;
    QFile f(datei);
    KachelSicherungDaten d;
    QString fehler;
    if (!f.open(QIODevice::ReadOnly)) {
        fehler = QStringLiteral("Die Datei kann nicht gelesen werden: ") + f.errorString();
    } else {
        // A restore file is a few hundred bytes; anything far larger is no restore file.
        const QByteArray bytes = f.read(64 * 1024);
        const QStringList zeilen = VonAnsi(bytes).split(QLatin1Char('\n'));
        KachelSicherungLesen(zeilen, &d, &fehler);
    }
    if (!fehler.isEmpty()) {
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + fehler + QStringLiteral("] ") + PfadText(datei) +
                               QStringLiteral("\nBitte überprüfen Sie Ihre Eingaben!"),
                           QStringLiteral("Map-Kacheln"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
        return;
    }
    KachelSicherung = d;
    KachelSicherungAktiv = true;
    MapAnfrageBreite = ZahlText(d.AnfrageBreite);
    MapAnfrageHöhe = ZahlText(d.AnfrageHöhe);
    MapBreiteMeter = d.BildBreiteMeter;
    MapHöheMeter = d.BildHöheMeter;
    MapXMin = ZahlText(d.XMin);
    MapYMin = ZahlText(d.YMin);
    MapXMax = ZahlText(d.XMax);
    MapYMax = ZahlText(d.YMax);
    KachelPixel = d.KachelGröße;
    const QString maßstab = ZahlText(d.Maßstabszahl);
    const int eintrag = comboMaßstabMap->findText(maßstab);
    if (eintrag >= 0) {
        comboMaßstabMap->setCurrentIndex(eintrag);
    } else {
        // A scale outside the list is shown as typed.
        comboMaßstabMap->setEditable(true);
        comboMaßstabMap->setEditText(maßstab);
    }
    comboMaßstabMap_Change();
    txtMaßstabMapFrei->setText(maßstab);
    karte.ReferenzAnwenden(d.Referenzkoordinaten);
    DoEvents();
    karte.MaßstabAnwenden(ZahlText(d.MapMaßstab));
    DoEvents();
}
