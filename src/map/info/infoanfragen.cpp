#include "map/info/infoanfragen.h"

#include "common/ereignisse.h"
#include "common/http_parallel.h"
#include "map/info/htmlbaum.h"
#include "map/info/infodokument.h"

bool InfoAnfragenSenden(const std::vector<InfoAnfrage>& anfragen, std::vector<HttpAntwort>* antworten,
                        const std::function<bool()>& abbrechen, const std::function<void(std::size_t nr)>& angekommen)
{
    antworten->assign(anfragen.size(), HttpAntwort{});
    HttpParallel netz;
    netz.MeldungSetzen([antworten, &angekommen](const HttpParallelErgebnis& e) {
        if (e.nr < 0 || size_t(e.nr) >= antworten->size())
            return;
        HttpAntwort& a = (*antworten)[size_t(e.nr)];
        a.erfolg = e.erfolg;
        a.status = e.status;
        a.inhalt = e.inhalt;
        a.inhaltsTyp = e.inhaltsTyp;
        a.fehler = e.fehler;
        a.zeitÜberschritten = e.zeitÜberschritten;
        a.zuGroß = e.zuGroß;
        if (angekommen)
            angekommen(size_t(e.nr));
    });
    for (const InfoAnfrage& a : anfragen) {
        HttpParallelOptionen o;
        o.http.gesamtMs = a.gesamtMs;
        o.http.maxSpeicherGröße = InfoSeiteHöchstZeichen;
        netz.OptionenSetzen(o);
        HttpParallelAuftrag auftrag;
        auftrag.url = QString::fromUtf8(HttpUrlBytes(a.url));
        auftrag.login = a.benutzer;
        auftrag.passwort = a.passwort;
        auftrag.imSpeicher = true;
        netz.Hinzufügen(auftrag);
    }
    // Each round waits a few milliseconds at most for the network, so that the window
    // paints and takes its input (ESC among it) while the answers come.
    while (!netz.Fertig()) {
        netz.Pumpen(10);
        DoEvents();
        if (abbrechen && abbrechen()) {
            netz.Abbrechen();
            return false;
        }
    }
    return true;
}

bool InfoTeileAbfragen(QList<FeatureInfoAntwort>& teile, const std::function<bool()>& abbrechen)
{
    // Per part its request's place in the run, and its copy's (-1: none); per request the
    // part whose answer it brings (-1: a copy's).
    std::vector<InfoAnfrage> anfragen;
    std::vector<std::pair<int, int>> platz(size_t(teile.size()), {-1, -1});
    std::vector<qsizetype> teilVon;
    std::vector<QString> namen(size_t(teile.size()));
    for (qsizetype i = 0; i < teile.size(); ++i) {
        const FeatureInfoSendung* s = teile.at(i).sendung.get();
        if (!s)
            continue;
        const InfoAnfrage a{s->anfrage, s->benutzer, s->passwort, s->gesamtMs};
        namen[size_t(i)] = s->dienst;
        platz[size_t(i)].first = int(anfragen.size());
        anfragen.push_back(a);
        teilVon.push_back(i);
        if (s->kopie) {
            platz[size_t(i)].second = int(anfragen.size());
            anfragen.push_back(a);
            teilVon.push_back(-1);
        }
    }
    if (anfragen.empty())
        return true;
    std::vector<HttpAntwort> antworten;
    std::vector<FeatureInfoAntwort> gemacht(size_t(teile.size()));
    std::vector<char> gelesen(size_t(teile.size()), 0);
    // Each answer is read as text as soon as it is complete, while the others still come,
    // and its bytes go then: the answers of a click are in memory once, not twice.
    auto lesen = [&](qsizetype i) {
        HttpAntwort& a = antworten[size_t(platz[size_t(i)].first)];
        gemacht[size_t(i)] = FeatureInfoAntwort(
            FeatureInfoFragment(namen[size_t(i)], a.erfolg, HtmlAntwortDekodieren(a.inhalt, a.inhaltsTyp)), a.erfolg);
        a.inhalt = QByteArray();
        gelesen[size_t(i)] = 1;
    };
    const bool fertig = InfoAnfragenSenden(anfragen, &antworten, abbrechen, [&](std::size_t nr) {
        if (teilVon[nr] >= 0)
            lesen(teilVon[nr]);
    });
    // Parts whose request a cancel dropped: no answer.
    for (qsizetype i = 0; i < teile.size(); ++i)
        if (platz[size_t(i)].first >= 0 && !gelesen[size_t(i)])
            lesen(i);
    const HttpAntwort keine;
    for (qsizetype i = 0; i < teile.size(); ++i) {
        if (platz[size_t(i)].first < 0)
            continue;
        const int kopie = platz[size_t(i)].second;
        // The request's data go with it: the made part keeps no login.
        const std::shared_ptr<const FeatureInfoSendung> s = std::move(teile[i].sendung);
        teile[i] = std::move(gemacht[size_t(i)]);
        if (s->erledigt)
            s->erledigt(kopie < 0 ? keine : antworten[size_t(kopie)]);
    }
    return fertig;
}
