// The information page on any answers: the input holds one or more service answers
// separated by the line "@@ANTWORT@@". The first answer is read and written anew alone;
// then all of them as the map shows the answers of several services: each its fragment
// (heading and separator rows around it), the first behind the page's head, every one read
// and written on its own and the pages joined under the program's own lines, after the
// information window's per-answer rules (not queryable, empty, no answer). An input whose
// page breaks one of the page's bounds ends the target (abort).
#include "fuzzhilfe.h"
#include "map/info/htmlbaum.h"
#include "map/info/infodokument.h"
#include "map/info/infoklick.h"
#include "map/info/seitenneubau.h"
#include "map/web/featureinfo.h"
#include "map/web/formwebbrowser.h"

namespace {

// The page's bounds, whatever the answers: what libxml2 was given, the bytes read (at most
// twice the byte bound, and a character past each answer's share), the characters of the
// answers the window copied before the page read them (the byte bound and two characters
// each), and the combining marks written (on one character, format characters between them,
// and on the page those past what honest text carries on one character).
void GrenzenPrüfen(const InfoSeiteNeu& seite, const HtmlLeseArbeit& arbeit, qsizetype antworten)
{
    bool gut = arbeit.tiefe <= HtmlBaumHöchstTiefe + 1 && arbeit.attribute <= HtmlHöchstAttribute &&
               arbeit.bytes <= 2 * (HtmlHöchstBytes + antworten) &&
               InfoSeitenZähler().kopiert <= HtmlHöchstBytes + 2 * antworten;
    qint64 marken = 0;
    int lauf = 0;
    for (const char32_t c : seite.html.toUcs4()) {
        const QChar::Category k = QChar::category(c);
        if (k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing) {
            gut = gut && ++lauf <= InfoSeiteHöchstMarken;
            marken += lauf > InfoSeiteFreieMarken ? 1 : 0;
        } else if (k != QChar::Other_Format) {
            lauf = 0;
        }
    }
    if (!gut || marken > InfoSeiteHöchstMarkenSeite)
        std::abort();
}

// The page of several services' answers, as the map makes it and the information window
// tidies it (an answer that begins with "@@OHNE@@" stands for a request that got none).
InfoSeiteNeu Verbunden(const QStringList& namen, const QStringList& antworten)
{
    static const QString ohne = QStringLiteral("@@OHNE@@");
    QList<FeatureInfoAntwort> teile;
    for (qsizetype i = 0; i < antworten.size(); ++i) {
        const bool beantwortet = !antworten[i].startsWith(ohne);
        teile.append({FeatureInfoFragment(namen[i], beantwortet, antworten[i].left(InfoSeiteHöchstZeichen)), beantwortet});
    }
    teile.front().text.prepend(InfoKopf());
    return InfoSeiteMitKöpfen(InfoSeitePrüfen(teile).teile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    const QByteArray b = fuzz::Bytes(daten, länge);
    static const QByteArray trenner("\n@@ANTWORT@@\n");
    QStringList antworten, namen;
    for (qsizetype von = 0; antworten.size() < 8;) {
        const qsizetype bis = b.indexOf(trenner, von);
        antworten << HtmlAntwortDekodieren(b.mid(von, bis < 0 ? -1 : bis - von), QStringLiteral("text/html"));
        namen << QStringLiteral("Dienst <%1>").arg(antworten.size());
        if (bis < 0)
            break;
        von = bis + trenner.size();
    }
    HtmlLeseZähler() = {};
    InfoSeitenZähler() = {};
    GrenzenPrüfen(InfoSeiteNeuSchreiben(antworten[0].left(InfoSeiteHöchstZeichen)), HtmlLeseZähler(), 1);
    if (antworten.size() > 1) {
        HtmlLeseZähler() = {};
        InfoSeitenZähler() = {};
        GrenzenPrüfen(Verbunden(namen, antworten), HtmlLeseZähler(), antworten.size());
    }
    fuzz::Aufräumen();
    return 0;
}
