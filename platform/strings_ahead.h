// Reading the string tables ahead of their first use.
#pragma once

// Reads the tables of the current language now rather than at the first
// lookup (at start-up, while other work goes on).
void ReadStringTablesAhead();
