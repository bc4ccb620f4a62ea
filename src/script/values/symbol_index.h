// A map from symbols to variable entries, kept in one flat table: symbols
// are unique by address, so a key is a pointer, and a lookup probes memory
// that holds the keys themselves, with no node to follow. Scenes declare
// thousands of elements, each looked up as it is declared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glint {

struct Symbol;
struct VariableEntry;

class SymbolIndex {
public:
    VariableEntry* find(const Symbol* key) const {
        if (used_ == 0)
            return nullptr;
        for (size_t at = home(key);; at = next(at)) {
            const Slot& slot = slots_[at];
            if (slot.key == key)
                return slot.value;
            if (!slot.key)
                return nullptr;
        }
    }

    // Adds the pair unless the key is there already, which keeps its value.
    void insert(const Symbol* key, VariableEntry* value) {
        if (!key)
            return;
        growFor(used_ + 1);
        Slot& slot = probe(key);
        if (slot.key)
            return;
        slot = {key, value};
        ++used_;
    }

    void assign(const Symbol* key, VariableEntry* value) {
        if (!key)
            return;
        growFor(used_ + 1);
        Slot& slot = probe(key);
        used_ += slot.key ? 0 : 1;
        slot = {key, value};
    }

    // Linear probing without markers of removal: the slots after the hole
    // that could have been placed in it move back.
    void erase(const Symbol* key) {
        if (used_ == 0)
            return;
        size_t hole = &probe(key) - slots_.data();
        if (!slots_[hole].key)
            return;
        slots_[hole] = {};
        --used_;
        for (size_t at = next(hole); slots_[at].key; at = next(at)) {
            size_t want = home(slots_[at].key);
            // Moves back when its home is not between the hole and it.
            if (hole < at ? (want <= hole || want > at) : (want <= hole && want > at)) {
                slots_[hole] = slots_[at];
                slots_[at] = {};
                hole = at;
            }
        }
    }

    size_t size() const { return used_; }

private:
    struct Slot {
        const Symbol* key = nullptr;
        VariableEntry* value = nullptr;
    };

    size_t home(const Symbol* key) const {
        // Fibonacci hashing of the address: allocation leaves its low bits alike.
        uint64_t bits = reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(bits >> shift_);
    }
    size_t next(size_t at) const { return (at + 1) & (slots_.size() - 1); }

    // The key's slot, or the empty slot where it belongs.
    Slot& probe(const Symbol* key) {
        size_t at = home(key);
        while (slots_[at].key && slots_[at].key != key)
            at = next(at);
        return slots_[at];
    }

    // At most half full, so that probes stay short.
    void growFor(size_t count) {
        if (count * 2 <= slots_.size())
            return;
        std::vector<Slot> old;
        old.swap(slots_);
        size_t capacity = old.empty() ? 16 : old.size() * 2;
        slots_.assign(capacity, Slot{});
        shift_ = 64;
        for (size_t c = capacity; c > 1; c >>= 1)
            --shift_;
        for (const Slot& slot : old)
            if (slot.key)
                probe(slot.key) = slot;
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    int shift_ = 64;
};

} // namespace glint
