#include "calil/calil_key_check.h"

#include "util/error.h"

TCalilFetchFailure CalilFetchFailureOf(const std::exception& error)
{
    const auto* http = dynamic_cast<const HttpError*>(&error);
    if (http == nullptr)
        return TCalilFetchFailure::Other;
    if (http->IsUnreachable())
        return TCalilFetchFailure::Unreachable;
    // Calil tells a key it does not know by refusing the request; 404 and
    // the busy statuses say nothing about the key.
    if (http->kind() == HttpError::TKind::Status
        && (http->status() == 400 || http->status() == 401 || http->status() == 403))
        return TCalilFetchFailure::KeyRefused;
    return TCalilFetchFailure::Other;
}
