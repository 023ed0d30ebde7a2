#pragma once

#include "util/error.h"

// Calil answered, but not with what a Calil answer holds: no JSON, or JSON
// of another shape.
class CalilError : public QuillmoorError
{
public:
    using QuillmoorError::QuillmoorError;
};

// The count of requests spent in the hour cannot be kept where every running
// copy of the program sees it: Calil must not be asked then.
class CalilBudgetError : public QuillmoorError
{
public:
    using QuillmoorError::QuillmoorError;
};
