#pragma once
// Plugs the DXF export run into the NAS window's save-as types "ACAD (*.dxf)" and
// "ACAD-out (*.dxf)", its direct export and the unattended "/dxfout /still" run.
void DXFExportRegistrieren();
