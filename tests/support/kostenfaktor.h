#pragma once
// How much more time and memory the same work takes in this build than in the plain one: a
// test's bound of processor time or memory growth, set for the plain build, is multiplied by
// it. The build with AddressSanitizer and UndefinedBehaviorSanitizer sets it (its checks, red
// zones and the quarantine of freed memory, scripts/check-sanitize.sh); every other build
// leaves it at 1.
inline constexpr double Kostenfaktor()
{
#ifdef KATAVO_SANITIZER_FAKTOR
    return KATAVO_SANITIZER_FAKTOR;
#else
    return 1;
#endif
}
