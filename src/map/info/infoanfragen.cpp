#include "map/info/infoanfragen.h"

#include "common/ereignisse.h"
#include "common/http_parallel.h"
#include "common/nebenlaeufig.h"
#include "map/info/htmlbaum.h"
#include "map/info/infodokument.h"

#include <algorithm>
#include <exception>
#include <thread>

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
    // Per part its request's place in the run, and its copy's (-1: none).
    std::vector<InfoAnfrage> anfragen;
    std::vector<std::pair<int, int>> platz(size_t(teile.size()), {-1, -1});
    for (qsizetype i = 0; i < teile.size(); ++i) {
        const FeatureInfoSendung* s = teile[i].sendung.get();
        if (!s)
            continue;
        const InfoAnfrage a{s->anfrage, s->benutzer, s->passwort, s->gesamtMs};
        platz[size_t(i)].first = int(anfragen.size());
        anfragen.push_back(a);
        if (s->kopie) {
            platz[size_t(i)].second = int(anfragen.size());
            anfragen.push_back(a);
        }
    }
    if (anfragen.empty())
        return true;
    // Each answer is read as text as soon as it is complete, beside the others still coming:
    // twenty answers of some MiB each are that many strings to fill, and nothing of the
    // window is touched meanwhile.
    std::vector<qsizetype> teilZu(anfragen.size(), -1);
    std::vector<QString> namen(size_t(teile.size()));
    for (qsizetype i = 0; i < teile.size(); ++i)
        if (platz[size_t(i)].first >= 0) {
            teilZu[size_t(platz[size_t(i)].first)] = i;
            namen[size_t(i)] = teile.at(i).sendung->dienst;
        }
    std::vector<HttpAntwort> antworten;
    std::vector<FeatureInfoAntwort> gemacht(size_t(teile.size()));
    std::vector<std::exception_ptr> fehler(size_t(teile.size()));
    std::vector<char> begonnen(size_t(teile.size()), 0);
    auto machen = [&](qsizetype i) {
        try {
            const HttpAntwort& a = antworten[size_t(platz[size_t(i)].first)];
            gemacht[size_t(i)] = FeatureInfoAntwort(
                FeatureInfoFragment(namen[size_t(i)], a.erfolg, HtmlAntwortDekodieren(a.inhalt, a.inhaltsTyp)), a.erfolg);
        } catch (...) {
            fehler[size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> fäden;
    // One answer alone is read at once: a thread of its own would only have to be waited for.
    const bool nebeneinander =
        NebeneinanderMöglich() && std::count_if(teilZu.begin(), teilZu.end(), [](qsizetype i) { return i >= 0; }) > 1;
    auto beginnen = [&](std::size_t nr) {
        const qsizetype i = teilZu[nr];
        if (i < 0)
            return;
        begonnen[size_t(i)] = 1;
        if (nebeneinander)
            fäden.emplace_back(machen, i);
        else
            machen(i);
    };
    bool fertig = false;
    try {
        fertig = InfoAnfragenSenden(anfragen, &antworten, abbrechen, beginnen);
    } catch (...) {
        for (std::thread& f : fäden)
            f.join();
        throw;
    }
    for (std::thread& f : fäden)
        f.join();
    // Parts whose request a cancel dropped: no answer.
    for (qsizetype i = 0; i < teile.size(); ++i)
        if (platz[size_t(i)].first >= 0 && !begonnen[size_t(i)])
            machen(i);
    for (const std::exception_ptr& e : fehler)
        if (e)
            std::rethrow_exception(e);
    const HttpAntwort keine;
    for (qsizetype i = 0; i < teile.size(); ++i) {
        const int kopie = platz[size_t(i)].second;
        if (platz[size_t(i)].first < 0)
            continue;
        // The request's data go with it: the made part keeps no login.
        const std::shared_ptr<const FeatureInfoSendung> s = std::move(teile[i].sendung);
        teile[i] = std::move(gemacht[size_t(i)]);
        if (s->erledigt)
            s->erledigt(kopie < 0 ? keine : antworten[size_t(kopie)]);
    }
    return fertig;
}
