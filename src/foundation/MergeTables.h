#pragma once
// The tables that keep what merging cards needs for its undo, and the pairs of cards the user
// keeps separate. The schema script makes them in new files; files made before them get them
// when they are opened.

#include <QString>

namespace vlm {

// The statements that make the tables and their indexes when they are missing (safe to run on
// every open); the same text as in the schema script.
const QString& mergeTablesScript();

} // namespace vlm
