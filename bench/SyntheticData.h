#pragma once
// Realistic synthetic card data for benchmarks and scale tests: names, companies, addresses,
// telephone numbers, e-mail addresses, birthdays, a category tree, near-duplicates, contact
// notes, a few images and reminders. The same seed gives the same data.

#include "foundation/Database.h"

namespace vlm::bench {

struct SyntheticCounts {
    int cards = 0;
    int categories = 0;
    int notes = 0;
    int images = 0;
    int reminders = 0;
};

// Fills an empty database made from the shipped schema and seed rows.
SyntheticCounts generateCards(Database& db, int cardCount, quint32 seed = 42);

} // namespace vlm::bench
