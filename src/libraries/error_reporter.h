#pragma once

#include <QString>

// How a catalogue request failed, as far as the search of that library
// cares: a host that cannot be reached at all is not worth asking about
// every ISBN of a long list.
enum class TCatalogueFailureKind {
    Other,       // an error status, a time-out after connecting, a broken transfer
    Unreachable, // the host name does not resolve, the connection is refused or times out
};

// Where a backend reports a failed catalogue request, from a worker thread.
// The library worker decides when the user hears of it: it may hold a
// report back until it knows whether the next request reaches the host.
class TErrorReporter
{
public:
    virtual ~TErrorReporter() = default;
    virtual void ReportError(const QString& message, TCatalogueFailureKind kind) = 0;
};
