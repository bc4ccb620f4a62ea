/*
 * Hands out runs of cells from fixed-size chunks and records where each statement was written. A
 * run never spans two chunks, so a (chunk, offset) pair always addresses one contiguous run. Cell
 * (0, 0) is reserved as the empty reference. Place notes are found by binary search on a packed
 * key, which needs the notes to arrive in allocation order.
 */
#include "statement_store.h"

#include <algorithm>
#include <functional>

#include "script/script_error.h"

namespace glint {

StatementStore::StatementStore() { chunks_.push_back(std::make_unique<Value[]>(kStatementChunkCells)); }

NodeRef StatementStore::allocate(int count) {
    if (count > kStatementChunkCells || count <= 0) {
        scriptError("Request for too much objects!");
        return {};
    }
    // A run that doesn't fit abandons the rest of the current chunk: with 1000 cells used, a
    // request for 30 starts a new chunk at offset 0.
    if (used_ + count > kStatementChunkCells) {
        if (chunks_.size() >= 0xFFFF) {
            scriptError("Request for too much objects!");
            return {};
        }
        chunks_.push_back(std::make_unique<Value[]>(kStatementChunkCells));
        used_ = 0;
    }
    NodeRef ref{static_cast<uint16_t>(chunks_.size() - 1), static_cast<uint16_t>(used_)};
    used_ += count;
    return ref;
}

Block* StatementStore::newBlock() {
    blocks_.emplace_back();
    return &blocks_.back();
}

namespace {
// For example, (2, 5) becomes 0x20005, so key order follows allocation order.
uint32_t keyOf(NodeRef ref) { return static_cast<uint32_t>(ref.chunk) << 16 | ref.offset; }
} // namespace

void StatementStore::notePlace(NodeRef ref, const SourcePlace& place) {
    if (place.known()) places_.emplace_back(keyOf(ref), place);
}

SourcePlace StatementStore::placeOf(const Value* header) const {
    const std::less<const Value*> before;
    for (size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
        const Value* first = chunks_[chunk].get();
        // std::less gives a total order on pointers into different chunks; a header outside every
        // chunk yields an unknown place.
        if (before(header, first) || !before(header, first + kStatementChunkCells)) continue;
        return placeOf(NodeRef{static_cast<uint16_t>(chunk), static_cast<uint16_t>(header - first)});
    }
    return {};
}

SourcePlace StatementStore::placeOf(NodeRef ref) const {
    auto found = std::lower_bound(places_.begin(), places_.end(), keyOf(ref),
                                  [](const auto& entry, uint32_t key) { return entry.first < key; });
    return found != places_.end() && found->first == keyOf(ref) ? found->second : SourcePlace{};
}

} // namespace glint
