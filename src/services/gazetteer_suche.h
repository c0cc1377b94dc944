#pragma once
// One place or parcel search ("Anfrage"): the request from the fields of the chosen tab,
// the answer, the result documents loaded into one table `XML`, its evaluation into the
// hit list and grids, the jump to the first parcel and the result description.
#include "services/ortssuche_zustand.h"

// The answer file and its database in the working directory.
QString GazetteerAntwortDatei();     // tmp_dao_Gaz_<process id>.xml
QString GazetteerAntwortDatenbank(); // its database beside it

// The kept copy of result document `nummer` (from 0) of a search at this moment
// ("<date>-<time>-<nn>_tmp_dao_Gaz_<process id>.xml"); it stays for the user.
QString GazetteerKopieName(int nummer);

// True when every input field is empty (blanks ignored).
bool GazetteerFelderLeer(const OrtssucheZustand& z);

// The search run (cmdSuchen_Click).
void cmdSuchen_Click(OrtssucheZustand& z, const OrtssucheUmgebung& u);

// The result description from the cadastre fields: empty unless txtGemeinde holds text.
QString OrtssucheErgebnisTextBilden(const OrtssucheZustand& z);
