/*
 * Holds a font's glyph list, its texture pages and a lookup index built over the glyphs, and
 * measures text with them. The glyph list ends at the first glyph whose code is 0. indexGlyphs
 * must run after the list changes, so that findGlyph, and through it the width methods, see the
 * new glyphs. Each 2048-code block with enough glyphs gets a direct table; the rest go into one
 * sorted list that is searched by binary search.
 */
#include "text.h"

#include "engine/render/texture.h"
#include "text_encoding.h"

#include <algorithm>
#include <unordered_map>

namespace glint {

namespace {

constexpr int kBlockBits = 11;
constexpr int32_t kBlockMask = (1 << kBlockBits) - 1;
// A block's table (8 KiB) pays off from this many glyphs on: 128 bytes per
// glyph at most.
constexpr int kTableGlyphs = 64;

} // namespace

// Starts with just the terminating entry, which height and indexGlyphs read without a size check.
KText::KText() { clearGlyphs(); }

KText::~KText() { releasePages(); }

void KText::clearGlyphs() {
    glyphs_.assign(1, KGlyph{});
    blocks_.clear();
}

void KText::releasePages() {
    for (int i = 0; i < kFontMaxPages; ++i)
        setPage(i, nullptr, false);
}

void KText::setPage(int index, KTexture* texture, bool owned) {
    if (index < 0 || index >= kFontMaxPages)
        return;
    // Setting the page it already holds frees nothing. A different texture frees the old one only
    // if this font owned it.
    if (ownsPage_[index] && pages_[index] != texture)
        delete pages_[index];
    pages_[index] = texture;
    // Ownership is recorded only for a non-null texture.
    ownsPage_[index] = texture && owned;
}

KTexture* KText::page(int index) const { return index >= 0 && index < kFontMaxPages ? pages_[index] : nullptr; }

// Glyphs come grouped by block; a block number met again (a descriptor out
// of order) goes on filling its first table, so that no glyph is shadowed.
// A code given twice finds its last glyph, in a table and in the sorted list.
void KText::indexGlyphs() {
    blocks_.clear();
    sparse_.clear();
    std::unordered_map<int32_t, int> perBlock;
    // Glyphs are counted per block first, so a block lives wholly in a table or wholly in the
    // list. findGlyph relies on that when it stops at a found block.
    for (size_t i = 0; glyphs_[i].code != 0; ++i)
        ++perBlock[glyphs_[i].code >> kBlockBits];
    Block* block = nullptr;
    for (int32_t i = 0; glyphs_[static_cast<size_t>(i)].code != 0; ++i) {
        int32_t code = glyphs_[static_cast<size_t>(i)].code;
        int32_t number = code >> kBlockBits;
        if (perBlock[number] < kTableGlyphs) {
            // Entries hold index + 1, so that 0, the value of a fresh table slot, means no glyph.
            sparse_.push_back({code, i + 1});
            continue;
        }
        if (!block || block->number != number) {
            block = nullptr;
            for (Block& known : blocks_) {
                if (known.number == number)
                    block = &known;
            }
            if (!block) {
                blocks_.push_back({number, std::make_unique<int32_t[]>(kBlockMask + 1)});
                block = &blocks_.back();
            }
        }
        // A later glyph with the same code overwrites the slot, so the last one given wins. For
        // example, 'A' (65) lies in block 0, slot 65.
        block->entries[code & kBlockMask] = i + 1;
    }
    std::stable_sort(sparse_.begin(), sparse_.end(),
                     [](const SparseEntry& a, const SparseEntry& b) { return a.code < b.code; });
    // Of equal codes the last one given stays.
    auto kept = sparse_.begin();
    for (auto at = sparse_.begin(); at != sparse_.end(); ++at) {
        // After the stable sort, equal codes sit in the order they were given. Overwriting the
        // kept entry therefore leaves the last of them.
        if (kept != sparse_.begin() && (kept - 1)->code == at->code)
            *(kept - 1) = *at;
        else
            *kept++ = *at;
    }
    sparse_.erase(kept, sparse_.end());
    sparse_.shrink_to_fit();
}

const KGlyph* KText::findGlyph(int32_t code) const {
    // Code 0 ends the glyph list, so it never names a glyph.
    if (code == 0)
        return nullptr;
    int32_t number = code >> kBlockBits;
    for (const Block& block : blocks_) {
        if (block.number != number)
            continue;
        int32_t entry = block.entries[code & kBlockMask];
        // A block with a table answers alone, because its codes are never in the sorted list.
        return entry > 0 ? &glyphs_[static_cast<size_t>(entry - 1)] : nullptr;
    }
    auto found = std::lower_bound(sparse_.begin(), sparse_.end(), code,
                                  [](const SparseEntry& e, int32_t wanted) { return e.code < wanted; });
    return found != sparse_.end() && found->code == code ? &glyphs_[static_cast<size_t>(found->entry - 1)] : nullptr;
}

size_t KText::glyphIndexBytes() const {
    // Counts the list by its capacity, not its size; after indexGlyphs shrinks the list, the two
    // match.
    return blocks_.size() * (sizeof(Block) + sizeof(int32_t) * (kBlockMask + 1)) +
           sparse_.capacity() * sizeof(SparseEntry);
}

// Gives 0 for a font with no glyphs.
int KText::height() const { return glyphs_[0].code != 0 ? glyphs_[0].height : 0; }

float KText::advanceOf(const KGlyph& glyph, float spacing) const {
    return static_cast<float>(glyph.advance) + spacing + pageSpacing[glyph.page];
}

float KText::textWidth(const void* text, float spacing, float scale, int encoding) const {
    if (!text)
        return 0;
    float width = 0;
    size_t offset = 0;
    bool first = true;
    // first turns false after the first character even when that character has no glyph, so
    // xOffset is skipped only for the text's first character. Take two glyphs with advance 10 and
    // xOffset 2, spacing 1, page spacing 0 and scale 2: (11 + 13) * 2 = 48. Characters without a
    // glyph add nothing.
    for (int32_t code; (code = textNextChar(text, &offset, encoding)) != 0; first = false) {
        const KGlyph* glyph = findGlyph(code);
        if (!glyph)
            continue;
        width += advanceOf(*glyph, spacing);
        if (!first)
            width += static_cast<float>(glyph->xOffset);
    }
    return width * scale;
}

float KText::charWidth(int32_t code, float spacing) const {
    const KGlyph* glyph = findGlyph(code);
    // Unlike textWidth, this always includes xOffset.
    return glyph ? advanceOf(*glyph, spacing) + static_cast<float>(glyph->xOffset) : 0;
}

float KText::charXOffset(int32_t code) const {
    const KGlyph* glyph = findGlyph(code);
    return glyph ? static_cast<float>(glyph->xOffset) : 0;
}

} // namespace glint
