#pragma once

#include <QString>

// A text decoded while the detector's test of its encoding was finished on
// the same bytes. The text is there only when the test passed: a page that
// fails is not read in that encoding at all.
struct JudgedText
{
    QString text;
    bool passed = false;
};
