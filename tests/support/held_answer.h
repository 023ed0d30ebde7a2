#pragma once

#include "results/library_answer.h"

// A library holds the book: its record there, and the lending status told.
inline TLibraryAnswer HeldAnswer(const QString& url, const QString& status)
{
    TLibraryAnswer answer = TLibraryAnswer::FromSearchResult(url);
    answer.Status = status;
    return answer;
}
