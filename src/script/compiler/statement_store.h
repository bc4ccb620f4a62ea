// Compiled statements: runs of Value cells carved from chunks of 1024 cells
// and addressed by (chunk, offset) pairs.
//
// A statement node is [block cell] header cell, argument cells. The block
// cell exists only for commands that own a block; a NodeRef addresses the
// header cell. The header's payload links the list; its type word, above
// the type bits (the header is of type none), says how the statement runs.
#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "script/values/comparison.h"
#include "script/values/objects.h"

namespace glint {

constexpr int kStatementChunkCells = 1024;

// A local variable visible in a root block: "%name" and its slot.
struct LocalSlot {
    Symbol* name;
    int slot;
};

struct Block {
    NodeRef first;
    bool hasLocals = false;       // a block with locals (the root of a numbering)
    int localCount = 0;           // slots of the root block's frame
    std::vector<LocalSlot> locals; // every local declared inside, in order
};

// The header cell's payload.
struct StatementHeader {
    uint8_t command = 0;  // keyword index (1 to 255)
    uint8_t written = 0;  // arguments written in the source
    uint8_t cells = 0;    // argument cells (written raised to the minimum)
    uint8_t hasBlock = 0; // a block cell precedes the header
    NodeRef next;
};
static_assert(sizeof(StatementHeader) == 8);

// Packed as bytes 0 to 3 (command, written, cells, block flag) and bytes 4
// to 7 (the next link's chunk and offset).
inline StatementHeader headerOf(const Value* cell) {
    uint64_t b = cell->bits;
    StatementHeader h;
    h.command = static_cast<uint8_t>(b);
    h.written = static_cast<uint8_t>(b >> 8);
    h.cells = static_cast<uint8_t>(b >> 16);
    h.hasBlock = static_cast<uint8_t>(b >> 24);
    h.next.chunk = static_cast<uint16_t>(b >> 32);
    h.next.offset = static_cast<uint16_t>(b >> 48);
    return h;
}
inline void setHeader(Value* cell, const StatementHeader& h) {
    cell->bits = static_cast<uint64_t>(h.command) | static_cast<uint64_t>(h.written) << 8 |
                 static_cast<uint64_t>(h.cells) << 16 | static_cast<uint64_t>(h.hasBlock) << 24 |
                 static_cast<uint64_t>(h.next.chunk) << 32 | static_cast<uint64_t>(h.next.offset) << 48;
}

// Where an argument of a statement that runs in place is read and written.
enum class Operand : uint8_t {
    Constant,  // the argument cell itself
    Local,     // a slot of the frame
    Variable,  // the cell a reference points to
    Evaluated, // indexes, members, scoped names and configuration keys
};

// Assignment, arithmetic and an if comparing two values are most of what
// loops run: they run in place, without the command table, in a way
// decided once when the statement is compiled.
struct RunForm {
    enum Kind : uint8_t { Command, Arithmetic, If };
    Kind kind = Command;
    // Arithmetic: the place and the operand. If: the two compared sides.
    Operand first = Operand::Evaluated;
    Operand second = Operand::Evaluated;
    // Both arguments are read and written without evaluation (when the
    // statement runs in a frame).
    bool direct = false;
    Comparison comparison = Comparison::None;
    // An if: the next statement is an else.
    bool elseFollows = false;
};

// Packed above the type bits and the flags: kind in bits 16 and 17, first
// and second in 18 to 21, direct in 22, comparison in 23 to 25 and
// elseFollows in 26. The statement loop reads the kind alone first: the
// rest only matters to the statements that run in place.
inline RunForm::Kind runKindOf(const Value* header) { return static_cast<RunForm::Kind>(header->typeWord >> 16 & 3); }
inline RunForm runFormOf(const Value* header) {
    uint32_t w = header->typeWord >> 16;
    RunForm f;
    f.kind = static_cast<RunForm::Kind>(w & 3);
    f.first = static_cast<Operand>(w >> 2 & 3);
    f.second = static_cast<Operand>(w >> 4 & 3);
    f.direct = (w >> 6 & 1) != 0;
    f.comparison = static_cast<Comparison>(w >> 7 & 7);
    f.elseFollows = (w >> 10 & 1) != 0;
    return f;
}
inline void setRunForm(Value* header, const RunForm& f) {
    uint32_t w = static_cast<uint32_t>(f.kind) | static_cast<uint32_t>(f.first) << 2 |
                 static_cast<uint32_t>(f.second) << 4 | static_cast<uint32_t>(f.direct) << 6 |
                 static_cast<uint32_t>(f.comparison) << 7 | static_cast<uint32_t>(f.elseFollows) << 10;
    header->typeWord = (header->typeWord & 0xFFFF) | w << 16;
}

// A view of one statement node.
struct Statement {
    Value* header = nullptr;

    explicit operator bool() const { return header != nullptr; }
    // An absent statement reads as an empty header (command 0, no block).
    StatementHeader info() const { return header ? headerOf(header) : StatementHeader{}; }
    int command() const { return info().command; }
    int written() const { return info().written; }
    int cells() const { return info().cells; }
    Value* args() const { return header + 1; }
    Value* arg(int i) const { return header + 1 + i; }
    // The block cell, or null for commands without one.
    Value* blockCell() const { return info().hasBlock ? header - 1 : nullptr; }
    Block* block() const {
        Value* cell = blockCell();
        return cell && (cell->is(ValueType::Block) || cell->is(ValueType::BlockWithLocals)) ? cell->as<Block>()
                                                                                           : nullptr;
    }
};

class StatementStore {
public:
    StatementStore();
    StatementStore(const StatementStore&) = delete;
    StatementStore& operator=(const StatementStore&) = delete;

    // count consecutive cells holding none; (0, 0) when the request is too
    // large ("Request for too much objects!").
    NodeRef allocate(int count);
    Value* cell(NodeRef ref) { return ref.empty() ? nullptr : &chunks_[ref.chunk][ref.offset]; }
    Statement statement(NodeRef ref) { return Statement{cell(ref)}; }
    Block* newBlock();
    int chunkCount() const { return static_cast<int>(chunks_.size()); }

    // Where the statement at ref was written; notes come in the order of
    // allocation.
    void notePlace(NodeRef ref, const SourcePlace& place);
    // The place of the statement whose header cell that is; unknown for
    // cells of no noted statement.
    SourcePlace placeOf(const Value* header) const;
    SourcePlace placeOf(NodeRef ref) const;

private:
    std::vector<std::unique_ptr<Value[]>> chunks_;
    // (chunk << 16 | offset, place), sorted: allocation only moves forward.
    std::vector<std::pair<uint32_t, SourcePlace>> places_;
    int used_ = 1; // cell (0, 0) stands for none
    std::deque<Block> blocks_;
};

} // namespace glint
