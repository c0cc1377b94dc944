#pragma once
// Run-length coding of picture samples in the layout PDF's RunLengthDecode filter reads.
#include <QByteArray>

// The most bytes the coder's output buffer may take; a larger buffer counts as exhausted
// memory (std::bad_alloc). Unlimited by default.
extern qsizetype RLEPufferHöchstens;
