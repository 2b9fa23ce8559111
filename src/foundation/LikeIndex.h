#pragma once
// A fast answer to "any of these columns LIKE %...%" over a whole table, for searches that
// people type letter by letter.
//
// Every connection gets a table-valued source:
//   select id from likeindex where pattern = @Pattern and source = 'Table:col1,col2,...'
// lists the row ids of the rows of Table for which at least one of the columns is like the
// pattern, exactly as "col1 like @Pattern or col2 like @Pattern ..." with this program's like().
// The first use builds an in-memory copy of the columns, case-folded, one byte block for the
// whole table; a search is a byte search over that block, and only the fields it hits are
// matched in full. The copy follows every change: rows changed on this connection are read
// again before the next search, and a change made elsewhere (another connection, another
// process, a restored file) or one it did not see makes it read the table again.

struct sqlite3;

namespace vlm {

// Adds likeindex to the connection; the copies it holds go when the connection closes.
bool registerLikeIndex(sqlite3* db);

// The byte search uses 32-byte steps where the processor can; false keeps it to 16 (the tests
// check both). Returns whether the wide steps are in use.
bool useWideSearch(bool wide);

} // namespace vlm
