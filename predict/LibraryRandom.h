// The one lock around the network library's random numbers.
//
// The library keeps its random state in the C library's one generator (rand()), shared by every
// thread of the process: each network it creates reseeds it (srand() from /dev/urandom) and
// draws that network's first weights from it, and fann_init_weights draws the weights a pass
// trains from. Beside that the library's only global is its default error log, set once before
// the first pass (see Predictor.cpp); a network, its training data, training and fann_run touch
// nothing shared.
//
// So a pass holds this lock from the creation of its network to the end of its
// fann_init_weights, and the weights of a pass come from one seeding whatever the passes beside
// it do. Training and fann_run run without it. Anyone else who seeds rand() for a pass, or
// creates a network or draws weights beside running passes, takes this lock for the same span:
// a backtest that wants repeatable passes seeds between the creation and fann_init_weights,
// under the lock of that pass.
#pragma once

#include <mutex>

// Holds the library's random state until the returned lock goes. Never held during training.
[[nodiscard]] std::unique_lock<std::mutex> lockLibraryRandom();
