// The information page on any answers: the input holds one or more service answers
// separated by the line "@@ANTWORT@@". The first answer is read and written anew alone;
// then all of them as the map shows the answers of several services: each its fragment
// (heading and separator rows around it), the first behind the page's head, every one read
// and written on its own and the pages joined under the program's own lines.
#include "fuzzhilfe.h"
#include "map/info/htmlbaum.h"
#include "map/info/infodokument.h"
#include "map/info/infoklick.h"
#include "map/info/seitenneubau.h"
#include "map/web/featureinfo.h"

namespace {

// The page of several services' answers, as the map makes it.
InfoSeiteNeu Verbunden(const QStringList& namen, const QStringList& antworten)
{
    QStringList fragmente;
    for (qsizetype i = 0; i < antworten.size(); ++i)
        fragmente << FeatureInfoFragment(namen[i], true, antworten[i].left(InfoSeiteHöchstZeichen));
    fragmente.front().prepend(InfoKopf());
    return InfoSeiteMitKöpfen(fragmente);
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
    InfoSeiteNeuSchreiben(antworten[0].left(InfoSeiteHöchstZeichen));
    if (antworten.size() > 1)
        Verbunden(namen, antworten);
    fuzz::Aufräumen();
    return 0;
}
