#include "script/values/symbol_index.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <vector>

using namespace glint;

namespace {

// Fake symbol and entry addresses: the index only compares and hashes them.
// Random keys make clusters of collisions, some running past the end of the
// table; evenly spaced ones would not.
constexpr unsigned kKeys = 1000;

const Symbol* key(int i) {
    static const std::vector<uintptr_t> addresses = [] {
        std::mt19937_64 random(7);
        std::vector<uintptr_t> all(kKeys);
        for (uintptr_t& address : all)
            address = (random() | 1u) << 3;
        return all;
    }();
    return reinterpret_cast<const Symbol*>(addresses.at(static_cast<size_t>(i)));
}
VariableEntry* entry(int i) { return reinterpret_cast<VariableEntry*>(static_cast<uintptr_t>(0x900000 + i * 8)); }

} // namespace

// Random inserts, assignments and removals agree at every step with an
// ordered map doing the same. Holding a few keys at a time keeps the table
// small, where clusters often run past its end; holding many makes it grow
// through several sizes.
TEST(SymbolIndex, AgreesWithAMapThroughInsertsAssignmentsAndRemovals) {
    for (size_t most : {6u, 600u}) {
        std::mt19937 random(12345);
        SymbolIndex index;
        std::map<const Symbol*, VariableEntry*> model;
        for (int step = 0; step < 100000; ++step) {
            const Symbol* k = key(static_cast<int>(random() % kKeys));
            VariableEntry* v = entry(step);
            const unsigned op = random() % 4;
            if (op == 3 || (model.size() >= most && !model.count(k))) {
                if (op != 3) // full: a held key goes instead
                    k = std::next(model.begin(), static_cast<long>(random() % model.size()))->first;
                index.erase(k);
                model.erase(k);
            } else if (op == 2) {
                index.assign(k, v);
                model[k] = v;
            } else {
                index.insert(k, v);
                model.emplace(k, v);
            }
            ASSERT_EQ(index.size(), model.size()) << most << " keys at most, step " << step;
            ASSERT_EQ(index.find(k), model.count(k) ? model[k] : nullptr) << "step " << step;
            if (most > 100 && step % 101 != 0)
                continue;
            for (const auto& [held, value] : model)
                ASSERT_EQ(index.find(held), value) << most << " keys at most, step " << step;
        }
    }
}

TEST(SymbolIndex, AnEmptyIndexFindsNothingAndAnInsertKeepsTheFirstValue) {
    SymbolIndex index;
    EXPECT_EQ(index.find(key(1)), nullptr);
    index.erase(key(1));
    index.insert(key(1), entry(1));
    index.insert(key(1), entry(2));
    EXPECT_EQ(index.find(key(1)), entry(1));
    index.insert(nullptr, entry(3));
    EXPECT_EQ(index.size(), 1u);
}
