#pragma once

#include <exception>

// What a failed request for Calil's library list says about the application
// key it carried. The reader who checks a key must hear "no network" when
// that is all that happened, never that the key is wrong.
enum class TCalilFetchFailure {
    // Calil answered, and refused the key (400, 401 or 403).
    KeyRefused,
    // Calil could not be reached at all: no name resolution, no connection.
    Unreachable,
    // Anything else: Calil busy beyond our patience, a slow or garbled
    // answer, a cancelled request. The key may or may not be good.
    Other,
};

// Classifies the exception a fetch of Calil's list raised.
TCalilFetchFailure CalilFetchFailureOf(const std::exception& error);
