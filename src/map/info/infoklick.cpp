#include "common/zitat.h"
#include "map/info/infoklick.h"
#include "map/info/infodokument.h"
#include "map/info/infoanfragen.h"

#include <QDate>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

#include "common/datei.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/steuerelemente.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "database/xmlfortschritt.h"
#include "database/xmltabelle.h"
#include "map/fenster/kartenanbindungen.h"

QString BeschreibungsDatei(const QString& ordner, const QString& punktname)
{
    const QString name = punktname.trimmed();
    if (name.isEmpty() || ordner.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return QString();
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            return QString();
    const QDir dir(ordner);
    const QString datei = dir.filePath(name + QStringLiteral(".pdf"));
    // A link inside the folder that leads out of it is not followed.
    const QString wurzel = QFileInfo(dir.absolutePath()).canonicalFilePath();
    const QString echt = QFileInfo(datei).canonicalFilePath();
    if (!echt.isEmpty() && (wurzel.isEmpty() || !echt.startsWith(wurzel + QLatin1Char('/'))))
        return QString();
    return datei;
}

QString PunktbeschreibungÖffnen(const Punktbeschreibungen& p, const QString& txtY, const QString& txtX,
                                const QString& epsg, double meterJePunkt,
                                const std::function<void(const QString&)>& öffnen)
{
    const double y = std::nearbyint(Val(txtY));
    const double x = std::nearbyint(Val(txtX));
    Datenbank db = Datenbank::Öffnen(p.Datenbank ? p.Datenbank() : QString(), true);
    // Point files store the easting with its zone in front, as one digit or as two: both
    // forms are asked for.
    const QString rechts = QString::number(y, 'f', 0);
    const double e1 = Val(epsg.right(1) + rechts), e2 = Val(epsg.right(2) + rechts);
    const double b = 0.002 * meterJePunkt;
    // The bounds are bound values; the comparison is that of the stored texts' numbers.
    Datensatz rs = Datensatz::Abfrage(db,
                                      QStringLiteral("SELECT * FROM QGIS WHERE ((?1 < Val(y_utm) AND ?2 > Val(y_utm)) OR "
                                                     "(?5 < Val(y_utm) AND ?6 > Val(y_utm))) "
                                                     "AND ?3 < Val(x_utm) AND ?4 > Val(x_utm)"),
                                      {Wert(e1 - b), Wert(e1 + b), Wert(x - b), Wert(x + b), Wert(e2 - b), Wert(e2 + b)});
    QString status;
    if (rs.AmEnde()) {
        status = QStringLiteral("keine Punktinfo gefunden  ");
    } else {
        const Wert name = rs.Feld(QStringLiteral("rev_pnr"));
        const QString nummer = name.IstNull() ? QString() : name.Text();
        const QString datei = p.Dokument ? p.Dokument(nummer) : BeschreibungsDatei(p.Ordner ? p.Ordner() : QString(), nummer);
        if (!datei.isEmpty() && DateiVorhanden(datei)) {
            öffnen(datei);
            status = QStringLiteral("Beschreibung gefunden  ");
        } else {
            status = QStringLiteral("keine Beschreibung gefunden  ");
        }
    }
    rs.Schließen();
    db.Schließen();
    if (p.Status)
        p.Status(status);
    return status;
}

QString InfoKopf()
{
    return QStringLiteral("<table > <td># Anfrage vom ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
           QLatin1Char('-') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral("</td> </table>");
}

qsizetype InfoKopfLänge(const QString& teil, QString* zeile)
{
    static const QRegularExpression kopf(
        QStringLiteral("^<table > <td>(# Anfrage vom \\d\\d\\.\\d\\d\\.\\d{4}-\\d\\d:\\d\\d:\\d\\d)</td> </table>"));
    const QRegularExpressionMatch m =
        kopf.match(teil, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    InfoSeitenZähler().zerlegt += std::min<qsizetype>(teil.size(), 64);   // the heading's length at most
    if (!m.hasMatch())
        return 0;
    *zeile = m.captured(1);
    return m.capturedLength();
}

namespace {

Infoseite* eigeneSeite = nullptr;

QString EigeneSeiteZeigen(const QList<FeatureInfoAntwort>& antworten, const QString& dienst)
{
    delete eigeneSeite;
    eigeneSeite = new Infoseite;
    eigeneSeite->setAttribute(Qt::WA_DeleteOnClose, false);
    eigeneSeite->setWindowTitle(dienst.isEmpty() ? QStringLiteral("Informationen")
                                                 : SatzText(dienst) + QStringLiteral(" - Informationen"));
    InfoSeiteZeigen(eigeneSeite, antworten);
    eigeneSeite->zoomOut(2);  // the page at about 0.8 of its size
    eigeneSeite->resize(640, 480);
    eigeneSeite->show();
    return InfoSeiteVerbunden(antworten);
}

}  // namespace

void MerkmalsfensterEntladen()
{
    const Merkmalsinformation& m = KartenfensterAnbindungen().Merkmale;
    if (m.FensterEntladen)
        m.FensterEntladen();
    delete eigeneSeite;
    eigeneSeite = nullptr;
}

void MerkmalsinfoAbfragen(const Merkmalsinformation& m, int x, int y, int ebene1Zeile, const QString& ebene1Name)
{
    if (!m.WMSGetFeatureInfo)
        return;
    // A click while the answers of an earlier one still come replaces it: the earlier one
    // drops its requests and shows nothing.
    static int abfragen = 0;
    const int diese = ++abfragen;
    if (m.FensterEntladen)
        m.FensterEntladen();
    delete eigeneSeite;
    eigeneSeite = nullptr;
    FeatureInfoText.clear();
    const auto zeigen = m.Zeigen ? m.Zeigen : EigeneSeiteZeigen;
    const std::optional<std::vector<int>> zeilen = m.LayerControlZeilen ? m.LayerControlZeilen() : std::nullopt;
    // Each service's answer stays apart from the others, so that it is read on its own, with
    // what the request knows of it.
    QList<FeatureInfoAntwort> antworten;
    QString dienst;
    // Several services: the shared progress window shows that the map is still waiting for
    // answers. A window some other load already holds is only borrowed and left as it was;
    // one made here is unloaded afterwards.
    FormXMLReaderFortschritt* geladen = nullptr;
    bool warSichtbar = false;
    if (!zeilen) {
        FeatureInfoFertig = false;
        antworten << m.WMSGetFeatureInfo(ebene1Zeile, x, y, false);
        dienst = ebene1Name;
    } else {
        geladen = FortschrittsfensterGeladen();
        warSichtbar = geladen && geladen->isVisible();
        FormXMLReaderFortschritt& fortschritt = XMLReaderFortschritt();
        if (!geladen)
            fortschritt.setModal(false);
        fortschritt.show();
        DoEvents();
        for (const int z : *zeilen) {
            BildschirmMauszeiger(11);  // a question on the way may have put the pointer back
            FeatureInfoFertig = false;
            antworten << m.WMSGetFeatureInfo(z, x, y, true);
        }
    }
    // All services are asked at once; ESC stops the waiting (the page then shows what came),
    // and so do closing the map and a newer click (no page then).
    AbbruchAnfordern(false);
    const bool karteOffen = MapGeöffnet;
    const auto überholt = [&] { return abfragen != diese || (karteOffen && !MapGeöffnet); };
    InfoTeileAbfragen(antworten, [&] { return AbbruchAngefordert() || überholt(); });
    AbbruchAnfordern(false);
    if (!überholt()) {
        if (antworten.isEmpty())
            antworten << FeatureInfoAntwort{};
        antworten.front().text.prepend(InfoKopf());
        FeatureInfoText = zeigen(antworten, dienst);
    }
    if (zeilen) {
        if (!geladen)
            delete FortschrittsfensterGeladen();
        else if (FortschrittsfensterGeladen() == geladen && !warSichtbar)
            geladen->hide();
    }
}

FormXMLReaderFortschritt* FortschrittsfensterGeladen()
{
    // Looked up among the open windows, so that asking does not create it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<FormXMLReaderFortschritt*>(w))
            return f;
    return nullptr;
}

Infoseite::Infoseite(QWidget* eltern) : QTextBrowser(eltern)
{
    setObjectName(QStringLiteral("FormWebBrowser"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setDocument(new InfoDokument(this, &abgelehnt));
    InfoAnsichtEinrichten(this);
}
