#pragma once
// The information pages' tables ask for no rules (frame "void", rules
// "none"); a text browser reads only their border width and would box every
// cell. This takes the borders off every table of a laid-out document.
//
// Threads: the UI thread.

class QTextFrame;

void DropTableRules(QTextFrame& frame);
