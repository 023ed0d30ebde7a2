#pragma once

#include "util/error.h"

// Whether a failed lookup ever got to its host. A search that has reached
// no host at all is most likely without a network, and tells the user so
// once instead of once per source.
enum class TLookupFailureKind {
    Other,       // an answer came, or something failed after the connection was made
    Unreachable, // the host name did not resolve, the connection was refused or timed out
};

inline TLookupFailureKind FailureKindOf(const QuillmoorError& error)
{
    const auto* http = dynamic_cast<const HttpError*>(&error);
    return http != nullptr && http->IsUnreachable() ? TLookupFailureKind::Unreachable : TLookupFailureKind::Other;
}
