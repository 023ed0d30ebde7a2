/*
 * Looks up one batch at the bookseller's API. The URL is signed once, then fetched, decoded and
 * parsed up to kItemLookupAttempts times, and the first readable answer is returned.
 */
#include "amazon/item_lookup.h"

#include "amazon/answer_text.h"
#include "amazon/item_lookup_request.h"
#include "amazon/item_lookup_response.h"
#include "libraries/http_client.h"
#include "util/error.h"

#include <exception>

QList<TBookData> LookupItems(const QString& isbnCommaText, THttpClient& client,
                             const QString& accessKeyId, const QString& secretAccessKey,
                             const QString& host, TItemLookupFailure* failure)
{
    // Built outside the loop and the try, so an error from converting the ISBNs reaches the
    // caller, and every attempt sends the same URL.
    const QString itemIds = ToItemIdList(isbnCommaText);
    const QString url = BuildItemLookupUrl(itemIds, accessKeyId, secretAccessKey, QDateTime(), host);
    TItemLookupFailure lastFailure;
    for (int attempt = 0; attempt < kItemLookupAttempts; ++attempt) {
        try {
            return ParseItemLookupResponse(DecodeBooksellerAnswer(client.Get(url)));
        } catch (const HttpError& error) {
            // Only an HttpError tells whether the host was reached; every other error counts as
            // reached.
            lastFailure = {error.message(), error.IsUnreachable()};
        } catch (const QuillmoorError& error) {
            lastFailure = {error.message(), false};
        } catch (const std::exception& error) {
            lastFailure = {QString::fromLocal8Bit(error.what()), false};
        }
        // The batch is simply tried again; its rows stay empty in the end.
        // A client aborted for shutdown fails every attempt alike.
        if (client.IsAborted())
            return {};
    }
    // Written only after every attempt has failed; an aborted client returns earlier and leaves it
    // as it was.
    if (failure != nullptr)
        *failure = lastFailure;
    return {};
}
