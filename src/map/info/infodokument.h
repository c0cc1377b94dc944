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

// The work the information pages of this thread do on the answers' text outside the page
// writer (which counts its own, HtmlLeseZähler), counted where it is done: each character
// of the answers the splits pass over, the window's rules search or repair, and each one
// copied; apart from them the characters of the page as it is kept (InfoSeiteVerbunden),
// copied and repaired. A caller that wants one page's work sets it back to {} before.
struct InfoSeitenArbeit
{
    qint64 zerlegt = 0;
    qint64 geprüft = 0;
    qint64 kopiert = 0;
    qint64 behalten = 0;
};
InfoSeitenArbeit& InfoSeitenZähler();

// Takes each part apart that is not yet (FeatureInfoAntwort): the page's date heading (the
// first part's), the fragment's lines, and the answer, cut to what the page can read of it.
// The page shares its byte bound out among the answers by need (InfoSeitenNeuSchreiben) and
// reads one character past an answer's share; every character is a byte at least, also
// after the umlaut pairs are repaired, so an answer cut one character past the most that
// any share can be loses nothing the page reads. Nothing past the cut is looked at or
// copied: all the answers together are cut to the byte bound and a few characters each,
// however long and however many they are.
void InfoTeileZerlegen(QList<FeatureInfoAntwort>& teile);

// The line that stands in the place of an answer without a result.
inline const QString OhneErgebnisZeile = QStringLiteral("<tr>GetFeatureInfo ohne Ergebnis...</tr>");

// The page of the parts the info tool joins (each a FeatureInfoFragment, the first behind
// InfoKopf; any other text is an answer alone), taken apart by InfoTeileZerlegen where they
// are not yet: each service's answer is written anew on its own (InfoSeitenNeuSchreiben),
// and the program's own lines (the page's date, the separators and the heading that names
// each service, "Anfrage ohne Antwort..." for a part the request run marked as not answered)
// are written in afterwards, in front of each answer's page, in a band of the colour
// InfoKopfFarbe. A part marked `ohneErgebnis` shows "GetFeatureInfo ohne Ergebnis..." in
// place of its answer, a line of the program's own (InfoSeitenTextWieGekommen finds it). The
// page writer keeps no background of an answer, so no answer can show a line that looks like
// the program's own. `seiten` holds each answer's page without its lines.
InfoSeiteNeu InfoSeiteMitKöpfen(QList<FeatureInfoAntwort> teile);
// The same for texts alone: each is an answer.
InfoSeiteNeu InfoSeiteMitKöpfen(const QStringList& teile);
inline constexpr const char* InfoKopfFarbe = "#dde4ec";

// The plain text of a shown page (`gezeigt`, of these parts) as the answers came: where a
// part shows "GetFeatureInfo ohne Ergebnis...", the text of its answer's page. Only those
// answers are written and read again, not the whole page.
QString InfoSeitenTextWieGekommen(const QTextDocument& gezeigt, const QList<FeatureInfoAntwort>& teile);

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
