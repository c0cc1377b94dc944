#pragma once
// Plugs the NAS export to GEOgraf into the NAS window's save-as, its direct export and the
// unattended "/ggout /still" run.
void NasExportRegistrieren();
