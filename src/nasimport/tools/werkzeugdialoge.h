#pragma once
// The NAS window's "XML-Tools" entries: each asks its questions through the message
// service, runs its tool and reports with the window's texts. The window hands over what
// of it the tools touch.
#include "nasimport/tools/naswerkzeuge.h"

#include <functional>

namespace naswerkzeuge {

struct Fenster
{
    std::function<void(const QString&)> log;       // a log line without time of day
    std::function<void(const QString&)> label1;    // the status label
    std::function<void(bool an, const QString&)> warten;  // the wait frame (with its text), busy pointer
};

void XMLMergeAusführen(const Fenster& f);
void XMLIDPrüfungAusführen(const Fenster& f);
void XMLAusdünnenAusführen(const Fenster& f);
void XMLUTF8nachANSIAusführen(const Fenster& f);
// `programm`: the executable the script starts (empty: this program's own).
void GGOutBatchAusführen(const Fenster& f, const QString& programm = QString());

}  // namespace naswerkzeuge
