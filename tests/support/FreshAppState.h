// A clean AppState for a test: one way to reset it, taken under the prediction list's lock as
// the program's own threads would. CFreshAppState resets it when it is made and again when it
// goes, so a test (or one case of a table) that ends early at a failed assertion still leaves
// nothing behind. As a member of a fixture it resets before SetUp and after TearDown.
#pragma once

#include "core/AppState.h"

inline void resetAppState()
{
    auto lock = lockPredictionList();
    AppState = CAppState{};
    setServerClock(AppState.serverTime); // the clock counts on from here, not from an earlier test
}

class CFreshAppState {
public:
    CFreshAppState() { resetAppState(); }
    ~CFreshAppState() { resetAppState(); }
    CFreshAppState(const CFreshAppState&) = delete;
    CFreshAppState& operator=(const CFreshAppState&) = delete;
};
