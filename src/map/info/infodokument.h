#pragma once
// The document behind every page of a service answer the map shows (the information
// window and the map's own page, HTML and text view alike). Qt never reads an answer's
// markup: the document gets the page the program wrote anew from it (seitenneubau.h),
// which names no resource. Should anything still ask, the document answers with nothing
// (a picture with an empty, transparent one): no picture, style sheet or frame is read,
// neither from the disk (a local path, a device such as /dev/zero) nor from the network.
#include <QStringList>
#include <QTextDocument>

#include "map/info/seitenneubau.h"
#include "map/web/featureinfo.h"

class InfoDokument : public QTextDocument
{
public:
    // `protokoll` (optional) collects the addresses the page asked for.
    explicit InfoDokument(QObject* eltern = nullptr, QStringList* protokoll = nullptr);
    QStringList* Protokoll() const { return protokoll; }

protected:
    QVariant loadResource(int typ, const QUrl& name) override;

private:
    QStringList* protokoll;
};

class QTextEdit;

// An answer is kept only up to InfoSeiteHöchstZeichen (the download stops there too).
constexpr qsizetype InfoSeiteHöchstZeichen = qsizetype(4) << 20;
// The page of several answers as it is kept and saved: their texts joined, up to
// InfoSeiteHöchstZeichen; what lies past it is not even copied (20 services answering 4 MiB
// each would be 160 MB).
QString InfoSeiteVerbunden(const QList<FeatureInfoAntwort>& antworten);
// The names of refused resources a document keeps (each cut to 256 characters).
constexpr int InfoProtokollHöchst = 100;

// The page of the parts the info tool joins (each a FeatureInfoFragment, the first behind
// InfoKopf; any other text is an answer alone): each service's answer is written anew on its
// own (InfoSeitenNeuSchreiben), and the program's own lines (the page's date, the separators
// and the heading that names each service, "Anfrage ohne Antwort..." for a part the request
// run marked as not answered) are written in afterwards, in front of each answer's page, in
// a band of the colour InfoKopfFarbe. The page writer keeps no background of an answer, so no
// answer can show a line that looks like the program's own. `seiten` holds each answer's page
// without its lines.
InfoSeiteNeu InfoSeiteMitKöpfen(const QList<FeatureInfoAntwort>& teile);
// The same for texts alone: each is an answer.
InfoSeiteNeu InfoSeiteMitKöpfen(const QStringList& teile);
inline constexpr const char* InfoKopfFarbe = "#dde4ec";

// Shows an answer in a view: the page written anew from it goes into the view's document
// (an InfoDokument, made when the view has none), with the view's font and text options.
void InfoSeiteZeigen(QTextEdit* ansicht, const QString& html);
// The same for the parts the info tool joins (InfoSeiteMitKöpfen).
void InfoSeiteZeigen(QTextEdit* ansicht, const QList<FeatureInfoAntwort>& antworten);
void InfoSeiteZeigen(QTextEdit* ansicht, const QStringList& antworten);
// The wrapping of every page view: a word longer than the line runs on. Breaking it
// anywhere, the view's default, costs time that grows with the square of the word's length
// (a page of one 1 MB word would take minutes).
void InfoAnsichtEinrichten(QTextEdit* ansicht);
