#pragma once

#include <QString>

// Whether NDL Search takes several ISBNs in one query. It does not say so
// anywhere, so the program finds out by asking once, and keeps what it
// learnt for as long as it runs: one refused query is enough, every later
// search of the process asks one ISBN a request at once. Kept per service
// address (the base URL), from every thread.
class TNdlBatchVerdict final
{
public:
    enum class TVerdict { Untried, Accepted, Refused };

    TNdlBatchVerdict() = delete;

    static TVerdict For(const QString& baseUrl);
    // A refusal is final: an accepted query afterwards does not undo it.
    static void Learn(const QString& baseUrl, TVerdict verdict);
};
