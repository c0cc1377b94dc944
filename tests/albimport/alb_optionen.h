#pragma once
// The shared load options as a fresh program has them, before each test of the readers.
#include "common/meldung.h"
#include "mainwindow/hauptzustand.h"
#include "support/testhilfe.h"

inline void AlbOptionenZurücksetzen()
{
    Dienst().einträge.clear();
    ALBKomplett = 0;
    ALBNameVornameUmdrehenWert = 0;
    EigentümerJeFlurstückWert = false;
    FlurstückssucheVereinfacht = false;
}
