#pragma once
// The requests of one information click, sent together: every request goes out at once
// through the parallel client, the window goes on while the answers come (the event loop
// runs between the client's rounds), and each answer is kept in memory up to
// InfoSeiteHöchstZeichen (a larger one is dropped: its service counts as not answered).
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "common/http.h"
#include "map/web/featureinfo.h"

struct InfoAnfrage
{
    QString url;
    QString benutzer, passwort;   // Basic authentication for this request alone
    long gesamtMs = HttpOptionen().gesamtMs;
};

// The answers in the requests' order, whatever order they come in. `abbrechen` is asked
// after every round; once it says true the requests still open are dropped and stay
// unanswered (HttpAntwort's defaults), and the result is false. `angekommen` (optional)
// hears of each answer as soon as its place in `antworten` holds it.
bool InfoAnfragenSenden(const std::vector<InfoAnfrage>& anfragen, std::vector<HttpAntwort>* antworten,
                        const std::function<bool()>& abbrechen,
                        const std::function<void(std::size_t nr)>& angekommen = {});

// Sends the requests of the parts that wait for one (their `sendung`, the copy's request
// beside it) together and puts in each such part the fragment of its service's name and
// answer (FeatureInfoFragment); a part whose request was dropped by a cancel is made of no
// answer. Then, in the parts' order, each service's `erledigt` runs. Answers false when
// `abbrechen` ended the wait.
bool InfoTeileAbfragen(QList<FeatureInfoAntwort>& teile, const std::function<bool()>& abbrechen);
