#include "map/fenster/punktkarte_anbindung.h"

#include "common/global.h"
#include "map/fenster/FormMap.h"
#include "common/datagrid.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/kartenzustand.h"
#include "map/web/punktueberlagerung.h"
#include "pointdb/darstellung.h"
#include "pointdb/formqgis.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace Punktkarte {

void ReferenzSetzen(FormMap& karte, const QString& text)
{
    karte.txtMapReferenzkoordinaten->setText(text);
    // The button's own handler: it reads the box, checks the pair and redraws.
    karte.cmdNeueReferenz->click();
}

QString MaßstabText(const FormMap& karte) { return karte.comboMapMaßstabManu->currentText(); }

void MaßstabSetzen(FormMap& karte, const QString& text)
{
    karte.comboMapMaßstabManu->setEditText(text);
    // What Enter in the box does: the scale is taken and the map redrawn. The box's own
    // list reaction to Enter (taking the text as a list entry "1:n") stays out of it.
    const QSignalBlocker liste(karte.comboMapMaßstabManu);
    emit karte.comboMapMaßstabManu->lineEdit()->returnPressed();
}

double BildBreitePunkte(const FormMap& karte) { return karte.PictureMap->width(); }
double BildHöhePunkte(const FormMap& karte) { return karte.PictureMap->height(); }

void Neuzeichnen(FormMap& karte)
{
    karte.PictureMap->setVisible(true);
    karte.repaint();
}

void MauswerkzeugeZurücksetzen(FormMap& karte)
{
    if (QAction* zoom = karte.Knopf(QStringLiteral("btnMapZoomFenster")))
        zoom->setChecked(false);
    // The pan copy receives the mouse only without a paper format.
    const auto* format = karte.findChild<QComboBox*>(QStringLiteral("comboMapFormat"));
    const bool frei = format ? format->currentText() == QLatin1String("frei") : !karte.Werkzeuge().MapPlotbox;
    karte.MovePictureSetzen(frei);
    MapZoomFensterGezogen = false;
    // The tile window's edit mode would take the click the point look-up waits for.
    if (FormMap::Kachelfenster)
        FormMap::Kachelfenster(karte, QStringLiteral("BearbeitenAus"));
    karte.TemporäreZeichnungenLöschen();
}

void DienstVorlageWählen(FormMap& karte, const QString& name)
{
    auto* vorlagen = karte.findChild<QComboBox*>(QStringLiteral("coboDienstVorlage"));
    if (!vorlagen || vorlagen->currentText() == name)
        return;
    // Of several entries of that name, the last.
    for (int i = vorlagen->count() - 1; i >= 0; --i)
        if (vorlagen->itemText(i) == name) {
            vorlagen->setCurrentIndex(i);
            emit vorlagen->activated(i);
            return;
        }
}

void ZoomFensterModusSetzen(bool an) { MapZoomFensterModus = an; }

}  // namespace Punktkarte

namespace {

class FormMapPunktKarte : public PunktKarte
{
public:
    explicit FormMapPunktKarte(FormMap& k) : karte(&k) {}
    void MapLoad() override { if (karte) karte->MapLoad(); }
    void Neuzeichnen() override { if (karte) Punktkarte::Neuzeichnen(*karte); }
    QString MaßstabText() const override { return karte ? Punktkarte::MaßstabText(*karte) : QString(); }
    void MaßstabSetzen(const QString& t) override { if (karte) Punktkarte::MaßstabSetzen(*karte, t); }
    void ReferenzSetzen(const QString& t) override { if (karte) Punktkarte::ReferenzSetzen(*karte, t); }
    double BildBreitePunkte() const override { return karte ? Punktkarte::BildBreitePunkte(*karte) : 0; }
    double BildHöhePunkte() const override { return karte ? Punktkarte::BildHöhePunkte(*karte) : 0; }
    void MauswerkzeugeZurücksetzen() override { if (karte) Punktkarte::MauswerkzeugeZurücksetzen(*karte); }
    void DienstVorlageWählen(const QString& n) override { if (karte) Punktkarte::DienstVorlageWählen(*karte, n); }
    void ZoomFensterModusSetzen(bool an) override { Punktkarte::ZoomFensterModusSetzen(an); }

private:
    QPointer<FormMap> karte;
};

QPointer<FormQGIS> punktfenster;
std::unique_ptr<PunktKarte> punktkarte;

}  // namespace

std::unique_ptr<PunktKarte> PunktKarteFür(FormMap& karte) { return std::make_unique<FormMapPunktKarte>(karte); }

void PunktÜberlagerungAbgleichen(const PunktZustand& q, PunktÜberlagerungZustand& z, DataGrid& linien)
{
    PunktÜberlagerungOptionen& o = z.optionen;
    o.visualisierung = q.QGISVisualisierung;
    if (!q.ComboTabl.isEmpty())
        o.tabelle = q.ComboTabl;
    o.beschriftung = q.comboBeschriftung;
    o.fontTransparent = q.QGISFontTransparent;
    o.txtFreigestellt = q.QGISTxtFreigestellt;
    o.neuZeichnenBeiÄnderung = q.QGISDatenNeuzeichnenBeiMapÄnderung;
    o.kürzen = q.QGISDatenKürzen;
    o.nurMitNachweis = q.PunktNurMitNachweis;
    o.fontBeschriftung = q.QGISFontBeschriftung;
    o.punktvektorfarbe = q.QGISPunktvektorfarbe ? 1 : 0;
    o.sechsstellig = q.QGISVisualisierung6stellig;
    o.punktvektorform = q.QGISPunktvektorform;
    o.vektGrößer = q.QGISVektGrößer;
    o.vektorAb = q.QGIStxtVektorAb;
    o.vektorBis = q.QGIStxtPunktvektorfarbe;
    o.transparenz = q.QGISTransparenzPunktvektorfarbe;
    o.textfarbe = q.QGISTextfarbe;
    o.füllung = q.QGISFontFüllungWert;
    o.größe = q.QGISPunktGröße;
    o.beschreibungPfad = q.QGISBeschreibungPfad;

    auto nachFeld = [&q](const QStringList& zeile) {
        QMap<QString, QString> m;
        for (int i = 0; i < q.listenFelder.size() && i < zeile.size(); ++i)
            m.insert(q.listenFelder[i], zeile[i]);
        return m;
    };
    o.gridZeilen = q.listenZeilen;
    o.markiert.clear();
    for (const QStringList& zeile : q.markierteZeilen)
        o.markiert.push_back(nachFeld(zeile));
    o.aktuell.reset();
    if (!q.aktuelleZeile.isEmpty())
        o.aktuell = nachFeld(q.aktuelleZeile);

    o.linienZeichnen = q.chkQGISLinienZeichnen;
    if (linien.SpaltenAnzahl() == 0)
        for (const char* spalte : {"Linie", "Farbe", "Y", "X", "Breite", "Style"})
            linien.SpalteHinzufügen(QString::fromLatin1(spalte), QString::fromLatin1(spalte), 900);
    linien.ZeilenLeeren();
    for (const LinienZeile& l : q.linien) {
        const int r = linien.ZeileHinzufügen();
        linien.SetzeZelle(r, QStringLiteral("Linie"), l.linie);
        linien.SetzeZelle(r, QStringLiteral("Farbe"), l.farbe);
        linien.SetzeZelle(r, QStringLiteral("Y"), l.y);
        linien.SetzeZelle(r, QStringLiteral("X"), l.x);
        linien.SetzeZelle(r, QStringLiteral("Breite"), l.breite);
        linien.SetzeZelle(r, QStringLiteral("Style"), l.style);
    }
    o.linien = &linien;
    o.linienfarben.assign(QGISTextfarben().begin(), QGISTextfarben().end());

    if (q.QGISBBoxGezeichnet.isEmpty())
        z.QGISBBoxGezeichnet.clear();
}

void PunktÜberlagerungZurück(PunktZustand& q, const PunktÜberlagerungZustand& z)
{
    q.QGISBBoxGezeichnet = z.QGISBBoxGezeichnet;
}

void PunktÜberlagerungAnbinden(FormMap& karte)
{
    // The line table handed to the drawing lives with the map (hidden).
    auto* linien = karte.findChild<DataGrid*>(QStringLiteral("QGISLinienFürKarte"));
    if (linien)
        return;
    linien = new DataGrid(&karte, QStringLiteral("QGISLinienFürKarte"));
    linien->setObjectName(QStringLiteral("QGISLinienFürKarte"));
    linien->hide();
    Kartenaufbau& aufbau = karte.Aufbau();
    const QPointer<DataGrid> tabelle(linien);
    auto punkte = aufbau.Vermessungspunkte;
    aufbau.Vermessungspunkte = [punkte, tabelle](Zeichenbild& bild) {
        if (tabelle)
            PunktÜberlagerungAbgleichen(QGISZustand(), PunktÜberlagerung(), *tabelle);
        if (punkte)
            punkte(bild);
        PunktÜberlagerungZurück(QGISZustand(), PunktÜberlagerung());
    };
    auto striche = aufbau.Vermessungslinien;
    aufbau.Vermessungslinien = [striche, tabelle](Zeichenbild& bild) {
        if (tabelle)
            PunktÜberlagerungAbgleichen(QGISZustand(), PunktÜberlagerung(), *tabelle);
        if (striche)
            striche(bild);
    };
}

void PunktbeschreibungAnbinden()
{
    Punktbeschreibungen& p = KartenfensterAnbindungen().Punkte;
    p.An = [] { return punktfenster && QGISZustand().QGISBeschreibung == 0; };
    p.Datenbank = [] { return QGISZustand().QGISDatenbankDatei; };
    p.Ordner = [] { return QGISZustand().QGISBeschreibungPfad; };
    p.Status = [](const QString& text) {
        if (QGISZustand().Statustext2)
            QGISZustand().Statustext2(text);
    };
    p.Dokument = [](const QString& nummer) {
        const QString ordner = QGISZustand().QGISBeschreibungPfad;
        const QString pfad = PunktDokumentPfad(ordner, nummer);
        if (pfad.isEmpty())
            return QString();
        const QString wurzel = QFileInfo(QDir(ordner).absolutePath()).canonicalFilePath();
        const QString echt = QFileInfo(pfad).canonicalFilePath();
        return !wurzel.isEmpty() && echt.startsWith(wurzel + QLatin1Char('/')) ? pfad : QString();
    };
}

FormQGIS* PunktfensterZeigen(FormMap& karte)
{
    if (!punktfenster) {
        PunktbeschreibungAnbinden();
        PunktÜberlagerungAnbinden(karte);
        punktkarte = PunktKarteFür(karte);
        QString ordner = tempArbeitsverzeichnis;
        if (!ordner.isEmpty() && !ordner.endsWith(QLatin1Char('/')))
            ordner += QLatin1Char('/');
        punktfenster = new FormQGIS(QGISZustand(), ordner, punktkarte.get(), &karte);
    }
    punktfenster->show();
    punktfenster->raise();
    punktfenster->activateWindow();
    return punktfenster;
}

FormQGIS* PunktfensterWennVorhanden() { return punktfenster; }

void PunktfensterSchließen()
{
    if (punktfenster) {
        punktfenster->close();
        delete punktfenster;
    }
    punktkarte.reset();
}
