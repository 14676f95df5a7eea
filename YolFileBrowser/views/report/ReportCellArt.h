#pragma once
// The report view's own pictures, drawn in code: the favourite star strip
// (a gold star left of a grey one, 48 x 48 each), the NEW badge and the
// analysis badge.

#include <QImage>

QImage ReportStarStrip();
QImage ReportNewBadge();
QImage ReportAnalysisBadge();
