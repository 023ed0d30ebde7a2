#pragma once

#include "pacing/polite_caller.h"

// How Calil is known to the reader, in notices and failure reports.
inline const QString kCalilServiceName = QStringLiteral("カーリル");

// How every request to Calil is made: patiently when it answers that it is
// busy. No pace of its own: the 2-second rule between the requests of one
// session is kept by the session loop, which knows when each session was
// last answered.
inline TServiceManners CalilManners(const QString& baseUrl) { return {kCalilServiceName, baseUrl, 0}; }
