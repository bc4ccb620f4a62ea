/*
 * Builds and parses the scrambled, checkpointed byte image of a player file. Reading loads the
 * whole file, or bytes given in memory, into buffer_, checks the header, and then lets the field
 * routines consume it from position_. Writing starts with beginWrite, appends through the same
 * field routines, and ends with commit or commitNow, which replace the file on disk whole. put and
 * take scramble each byte by its offset and fold its plain value into checkValue. raw moves the
 * 4-byte checkpoint words unscrambled and outside that check. After fail, later field routines and
 * checkpoints return false.
 */
#include "save_stream.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "engine/system/durable_file.h"
#include "save_writer.h"
#include "resource/files/file_util.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

// Capacity that beginWrite reserves, so a file under 1 MiB is built without reallocating the
// buffer.
constexpr size_t kReserve = 1u << 20;

// Derives the key byte for one file offset: an affine step on the offset, then all four bytes of
// the result XORed together. The key depends on nothing but the offset, which is what lets
// storedBytes move stored sections unchanged.
uint8_t scrambleKey(uint32_t offset) {
    uint32_t b = offset * 139u + 25601u;
    return static_cast<uint8_t>(b ^ (b >> 8) ^ (b >> 16) ^ (b >> 24));
}

// A rotation of 0..7 taken from the key's two nibbles XORed together, e.g. k = 0x35 gives (0x3 ^
// 0x35) & 7 = 0x36 & 7 = 6.
int rotation(uint8_t k) { return ((k >> 4) ^ k) & 7; }

// rotateRight with the same s undoes rotateLeft, which is what makes unscrambleByte the inverse of
// scrambleByte.
uint8_t rotateLeft(uint8_t v, int s) { return s ? static_cast<uint8_t>((v << s) | (v >> (8 - s))) : v; }
uint8_t rotateRight(uint8_t v, int s) { return s ? static_cast<uint8_t>((v >> s) | (v << (8 - s))) : v; }

// Any 28-bit number will do: only the equality of its two copies is read.
int32_t headerRandom() {
    // Seeded once per process from std::random_device; being static, every later call continues
    // the same sequence. The mask keeps the result non-negative.
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<int32_t>(generator() & 0x0FFFFFFF);
}

// Loads the file in one read. opened tells a file that could not be opened (missing) apart from
// one that opened but could not be measured, exceeds kMaxSaveFileSize or read short.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, bool& opened) {
    std::FILE* file = openFileUtf8(path.c_str(), "rb");
    opened = file != nullptr;
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    // The size is checked before the resize, so a file that ftell cannot measure (-1) or an
    // oversized file allocates nothing.
    ok = size >= 0 && static_cast<size_t>(size) <= kMaxSaveFileSize && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace

// XORs the byte with the offset's key, then rotates it by an amount taken from the same key;
// unscrambleByte undoes the two steps in reverse order.
uint8_t scrambleByte(uint8_t c, uint32_t offset) {
    uint8_t k = scrambleKey(offset);
    return rotateLeft(static_cast<uint8_t>(c ^ k), rotation(k));
}

uint8_t unscrambleByte(uint8_t stored, uint32_t offset) {
    uint8_t k = scrambleKey(offset);
    return static_cast<uint8_t>(rotateRight(stored, rotation(k)) ^ k);
}

// Folds one plain byte into the running check, modulo 2^32: add it, XOR it shifted by 8, add it
// shifted by 16, XOR it shifted by 24. E.g. check 0 and byte 1 give ((1 ^ 0x100) + 0x10000) ^
// 0x1000000 = 0x1010101.
uint32_t nextCheckValue(uint32_t check, uint8_t c) {
    uint32_t v = c;
    return (((check + v) ^ (v << 8)) + (v << 16)) ^ (v << 24);
}

SaveStream::SaveStream() = default;

// Rewinds to offset 0 with a zero check, no failure, cleared number tables and an empty savedBy.
// It keeps buffer_, path_, both versions, backups, ignoreChecks, world, names, trace and the
// left-out method count.
void SaveStream::reset(bool writing) {
    writing_ = writing;
    position_ = 0;
    sectionStart_ = 0;
    checkValue = 0;
    failed_ = false;
    failedSection_ = -1;
    probe = false;
    savedBy = GameRevision{};
    clearTables();
}

void SaveStream::clearTables() {
    arrayNumbers.clear();
    arrayTable.clear();
    instanceNumbers.clear();
    instanceCounts.clear();
    instanceTables.clear();
}

// Counts every method value that is left out but keeps only the first one's name; a null name is
// kept as the empty string.
void SaveStream::leaveOutMethod(const Symbol* name) {
    if (methodValuesLeftOut++ == 0)
        firstMethodLeftOut = name ? name->text : "";
}

// Always returns false, so callers can write return s.fail(). Only the first failure of a reading
// stream records its section start; a writing stream leaves failedSection at -1.
bool SaveStream::fail() {
    if (!failed_ && !writing_)
        failedSection_ = sectionStart_;
    failed_ = true;
    return false;
}

int SaveStream::openRead(const std::string& path) {
    finishPlayerFileWrites();
    path_ = path;
    std::vector<uint8_t> bytes;
    bool opened = false;
    bool complete = readWholeFile(path, bytes, opened);
    // A file that cannot be opened gives kSaveMissing and an empty reading stream. One that opened
    // but could not be read whole gives kSaveDamaged and is already failed, so any field read
    // afterwards returns false.
    if (!opened) {
        buffer_.clear();
        reset(false);
        return kSaveMissing;
    }
    if (!complete) {
        buffer_.clear();
        reset(false);
        fail();
        return kSaveDamaged;
    }
    return openBytes(std::move(bytes), path);
}

// Takes ownership of the bytes and parses the header at once. On kSaveDamaged the stream is failed
// at section 0.
int SaveStream::openBytes(std::vector<uint8_t> bytes, const std::string& path) {
    path_ = path;
    buffer_ = std::move(bytes);
    reset(false);
    return readHeader() ? kSaveOpened : kSaveDamaged;
}

// The header is the random word twice, a version word, then the first checkpoint. A version above
// 65535 packs the data version in the high 16 bits and the format version in the low 16, e.g.
// 0x006C0072 reads as data 108 and format 114; a smaller value gives both versions.
bool SaveStream::readHeader() {
    int32_t first = 0, second = 0, version = 0;
    if (!wordField(first) || !wordField(second) || !wordField(version))
        return false;
    if (first != second)
        return fail();
    if (version > 65535) {
        dataVersion = version >> 16;
        formatVersion = version & 0xFFFF;
    } else {
        dataVersion = formatVersion = version;
    }
    return checkpoint();
}

// The check runs on a second stream over a copy of the bytes, so it can read to the end while this
// stream stays just past the header for the caller.
int SaveStream::openChecked(const std::string& path, const WholeCheck& check) {
    int result = openRead(path);
    if (result != kSaveOpened || !check)
        return result;
    SaveStream copy;
    copy.openBytes(buffer_, path);
    // Set after openBytes because reset clears probe.
    copy.probe = true;
    return check(copy) ? kSaveOpened : kSaveDamaged;
}

int SaveStream::openReadWithBackup(const std::string& path, const WholeCheck& check) {
    int result = openChecked(path, check);
    if (result == kSaveOpened)
        return result;
    setAsideDamagedFile(path);
    if (!backups)
        return result;
    SaveStream backup;
    int fromBackup = backup.openChecked(path + ".tmp", check);
    // When the main file is missing, the backup's own result is reported, missing or damaged. When
    // the main file is damaged, that result stands even if the backup is missing.
    if (fromBackup != kSaveOpened)
        return result == kSaveMissing ? fromBackup : result;
    // The good copy is restored whole, so a crash here leaves no half copy;
    // a disk that refuses it still lets the game read it.
    if (replaceFileDurably(path, backup.bytes().data(), backup.size()))
        return openChecked(path, check);
    // When the restore cannot be written, the backup's bytes are parsed in memory under the main
    // path, so this stream still ends just past the header, as after a normal open.
    return openBytes(backup.bytes(), path);
}

bool SaveStream::beginWrite(const std::string& path, int32_t newDataVersion) {
    path_ = path;
    buffer_.clear();
    // Reading takes the file's own buffer; only a file being built needs
    // room to grow.
    buffer_.reserve(kReserve);
    reset(true);
    formatVersion = kSaveFormatVersion;
    dataVersion = newDataVersion;
    int32_t random = headerRandom();
    // Packs both versions the way readHeader splits them, e.g. data 108 and format 114 give (108
    // << 16) + 114 = 0x006C0072.
    int32_t version = (dataVersion << 16) + formatVersion;
    // The same random value goes in twice, since readHeader rejects unequal copies. The checkpoint
    // closes the header as its own section, so the next check starts at offset 16.
    return wordField(random) && wordField(random) && wordField(version) && checkpoint();
}

// Each file is replaced whole (written beside it, flushed, renamed over
// it), so a crash leaves the old file or the new one. With backups, the
// ".tmp" copy is refreshed only while the file in place reads back well,
// so that it always holds a good earlier state.
bool writePlayerFile(const std::string& path, const std::vector<uint8_t>& bytes, bool backups) {
    // The new bytes go to the .tmp copy first, and only when the file in place opens, after
    // openReadWithBackup has possibly restored it. A failed .tmp write returns false before the
    // main file is touched. When the file in place is missing or damaged, the .tmp is left as it
    // is.
    if (backups) {
        SaveStream current;
        current.backups = true;
        if (current.openReadWithBackup(path) == kSaveOpened &&
            !replaceFileDurably(path + ".tmp", bytes.data(), bytes.size()))
            return false;
    }
    return replaceFileDurably(path, bytes.data(), bytes.size());
}

bool SaveStream::commit() {
    if (!writing_)
        return true;
    // A failed writing stream never reaches the disk, so the file in place keeps its old content.
    if (failed_)
        return false;
    if (SaveWriter* writer = SaveWriter::active()) {
        writer->write(path_, buffer_, backups);
        return true;
    }
    return writePlayerFile(path_, buffer_, backups);
}

bool SaveStream::commitNow() {
    if (!writing_)
        return true;
    if (failed_)
        return false;
    // Drains the writer first, so the writes queued earlier land before this one and this content
    // is the last written.
    finishPlayerFileWrites();
    return writePlayerFile(path_, buffer_, backups);
}

// Writing stores checkValue raw and little-endian, neither scrambled nor folded into the check.
// Reading compares the stored word with the check. Either way the next section's check then starts
// from its own offset rather than 0, e.g. at 16 after the header.
bool SaveStream::checkpoint() {
    if (failed_)
        return false;
    uint32_t expected = checkValue;
    uint8_t word[4];
    if (writing_) {
        for (int i = 0; i < 4; ++i) word[i] = static_cast<uint8_t>(expected >> (8 * i));
        if (!raw(word, 4))
            return false;
    } else {
        if (!raw(word, 4))
            return false;
        uint32_t stored = word[0] | word[1] << 8 | word[2] << 16 | static_cast<uint32_t>(word[3]) << 24;
        // With ignoreChecks a mismatch passes, but the four bytes are still consumed, so the
        // position stays in step.
        if (stored != expected && !ignoreChecks)
            return fail();
    }
    checkValue = static_cast<uint32_t>(position_);
    sectionStart_ = position_;
    return true;
}

// Copies the bytes with raw, so they are neither scrambled again nor added to checkValue. A
// reading stream fails here.
bool SaveStream::storedBytes(const uint8_t* data, int32_t size) {
    if (!writing_ || failed_ || size < 0)
        return fail();
    return raw(const_cast<uint8_t*>(data), size);
}

// The transfer without scrambling, used for checkpoint words and stored bytes. Writing grows the
// buffer up to INT32_MAX bytes so that position_ can hold the end; reading past the buffer fails
// instead of growing it.
bool SaveStream::raw(void* data, int32_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    if (position_ < 0)
        return fail();
    // Summed in size_t, so position plus size cannot wrap before the limit check.
    size_t end = static_cast<size_t>(position_) + static_cast<size_t>(size);
    if (writing_) {
        if (end > 0x7FFFFFFF)
            return fail();
        if (end > buffer_.size())
            buffer_.resize(end);
        std::memcpy(buffer_.data() + position_, bytes, static_cast<size_t>(size));
    } else {
        if (end > buffer_.size())
            return fail();
        std::memcpy(bytes, buffer_.data() + position_, static_cast<size_t>(size));
    }
    position_ = static_cast<int32_t>(end);
    return true;
}

// Each plain byte updates checkValue before it is scrambled by its own offset: the check covers
// the content and the scramble covers the placement. After seek, earlier bytes are overwritten in
// place; the buffer only grows.
bool SaveStream::put(const void* data, int32_t size) {
    if (failed_ || position_ < 0)
        return fail();
    size_t end = static_cast<size_t>(position_) + static_cast<size_t>(size);
    if (end > 0x7FFFFFFF)
        return fail();
    if (end > buffer_.size())
        buffer_.resize(end);
    const auto* plain = static_cast<const uint8_t*>(data);
    uint8_t* out = buffer_.data() + position_;
    for (int32_t i = 0; i < size; ++i) {
        checkValue = nextCheckValue(checkValue, plain[i]);
        out[i] = scrambleByte(plain[i], static_cast<uint32_t>(position_ + i));
    }
    position_ = static_cast<int32_t>(end);
    return true;
}

// Unscrambles each byte by its offset, then folds the recovered plain byte into checkValue, so the
// reader's check matches the writer's as long as the bytes and offsets match.
bool SaveStream::take(void* data, int32_t size) {
    if (failed_ || position_ < 0 || static_cast<size_t>(position_) + static_cast<size_t>(size) > buffer_.size())
        return fail();
    auto* plain = static_cast<uint8_t*>(data);
    const uint8_t* in = buffer_.data() + position_;
    for (int32_t i = 0; i < size; ++i) {
        plain[i] = unscrambleByte(in[i], static_cast<uint32_t>(position_ + i));
        checkValue = nextCheckValue(checkValue, plain[i]);
    }
    position_ += size;
    return true;
}

bool SaveStream::byteField(uint8_t& v) { return writing_ ? put(&v, 1) : take(&v, 1); }

bool SaveStream::shortField(int16_t& v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    if (writing_)
        return put(b, 2);
    if (!take(b, 2))
        return false;
    v = static_cast<int16_t>(b[0] | b[1] << 8);
    return true;
}

bool SaveStream::wordField(int32_t& v) {
    // Fields are little-endian on every host. In reading mode, the encoding built from v is simply
    // overwritten by take.
    auto u = static_cast<uint32_t>(v);
    uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                    static_cast<uint8_t>(u >> 24)};
    if (writing_)
        return put(b, 4);
    if (!take(b, 4))
        return false;
    v = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool SaveStream::floatField(float& v) {
    int32_t bits = 0;
    // Carries the float's bit pattern through wordField, so -0 and NaN payloads survive. memcpy
    // copies the bits without pointer casts.
    std::memcpy(&bits, &v, 4);
    if (!wordField(bits))
        return false;
    std::memcpy(&v, &bits, 4);
    return true;
}

bool SaveStream::doubleField(double& v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    uint8_t b[8];
    // Eight little-endian bytes moved in one put or take, independent of the int format used by
    // intField.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
    if (writing_)
        return put(b, 8);
    if (!take(b, 8))
        return false;
    bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[i]) << (8 * i);
    std::memcpy(&v, &bits, 8);
    return true;
}

bool SaveStream::blockField(void* data, int32_t size) {
    // Rejects negative and oversized blocks before any byte moves.
    if (size < 0 || size > kMaxSaveBlock)
        return fail();
    return writing_ ? put(data, size) : take(data, size);
}

// Seven bits per byte, lowest first; the last byte has bit 7 set and
// carries the sign in bit 6.
bool SaveStream::intField(int32_t& v) {
    // Files before format 111 store every int as a fixed 4-byte word. formatVersion comes from the
    // header when reading and is kSaveFormatVersion when writing.
    if (formatVersion < 111)
        return wordField(v);
    if (writing_) {
        int64_t rest = v;
        uint8_t bytes[5];
        int n = 0;
        // Emits 7-bit groups until the rest fits the signed 7-bit range -64..63, which the final
        // byte holds under the end marker. E.g. 100 gives 0x64 then 0x80, and -1 gives the single
        // byte 0xFF. An int32 needs at most five bytes.
        while (rest < -64 || rest > 63) {
            bytes[n++] = static_cast<uint8_t>(rest & 0x7F);
            rest >>= 7;
        }
        bytes[n++] = static_cast<uint8_t>((rest & 0x7F) | 0x80);
        return put(bytes, n);
    }
    uint32_t collected = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t b = 0;
        if (!take(&b, 1))
            return false;
        if (b & 0x80) {
            // The final byte's 7 bits are sign-extended when bit 6 is set, then shifted above the
            // groups collected so far. E.g. 0x64, 0x80 gives 100, and a lone 0xC0 gives -64.
            int32_t last = (b & 0x40) ? static_cast<int32_t>(b & 0x7F) - 0x80 : (b & 0x7F);
            v = static_cast<int32_t>(collected | (static_cast<uint32_t>(last) << shift));
            return true;
        }
        collected |= static_cast<uint32_t>(b) << shift;
    }
    return fail(); // no int takes more than five bytes
}

bool SaveStream::nameField(Symbol*& name) {
    // The length goes first, -1 for null. Writing sends the text without a terminator, and a
    // length of 0 sends no text.
    int32_t length = name ? name->length : -1;
    if (!intField(length))
        return false;
    // Checked in both directions, so an overlong name fails the writing stream too, and a length
    // that is read always fits the text buffer below.
    if (length < -1 || length > kMaxSaveBlock)
        return fail();
    if (writing_)
        return length <= 0 || put(name->text, length);
    if (length == -1) {
        name = nullptr;
        return true;
    }
    char text[kMaxSaveBlock];
    if (!take(text, length))
        return false;
    name = intern(text, length);
    return true;
}

} // namespace glint
