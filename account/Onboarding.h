#pragma once

#include <cstdint>

// Ends onboarding: the application delegate installs the home of the signed-in user's role,
// the men's for gender 1 and the goddesses' for every other value (so an unexpected gender
// never leaves the user stuck on the last onboarding screen).
void endOnboarding();
// The same for a user of `gender` (1 a man, anything else a goddess).
void endOnboarding(std::int64_t gender);
