/*
 * Reads a tar archive once at open into a tree of TarNode, then serves lookups and reads from that
 * tree. start takes the stream, measures its length and calls walk, which steps header by header,
 * checks each checksum, carries a long name over to the next header and hands regular files and
 * folders to addEntry, which creates the folders along each path. find, enumerate, getInfo and
 * listFiles only read the tree, while openFile and loadFile read bytes through the shared stream
 * that each KResourceFileTar keeps alive.
 */
#include "resource_tar.h"

#include "engine/system/log.h"

#include <climits>
#include <cstring>
#include <new>

namespace glint {

namespace {

constexpr int64_t kBlock = 512;
constexpr size_t kLongNameMax = 259;
constexpr size_t kComponentMax = 255;
constexpr const char* kLongNameHeader = "././@LongLink";

struct Header {
    char name[101];
    char prefix[156];
    int64_t size;
    int64_t mtime;
    char typeflag;
    bool ustar;
};

bool allZero(const unsigned char* block) {
    for (int i = 0; i < kBlock; ++i) {
        if (block[i])
            return false;
    }
    return true;
}

// Leading blanks, an optional sign, then octal digits up to the first other
// character. Base-256 numbers (high bit set) come back as -1: sizes that
// large cannot be held and would throw the walk off its blocks.
int64_t parseOctal(const unsigned char* field, size_t width) {
    if (field[0] & 0x80)
        return -1;
    // Twelve characters cover the widest numeric field; the zeroed thirteenth byte stops the digit
    // loop.
    char text[13] = {};
    std::memcpy(text, field, width < 12 ? width : 12);
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '7'; ++p)
        value = value * 8 + (*p - '0');
    return negative ? -value : value;
}

// Tar writers differ in whether they summed signed or unsigned bytes; both count.
bool checksumMatches(const unsigned char* block) {
    int64_t stored = parseOctal(block + 148, 8);
    int64_t unsignedSum = 0, signedSum = 0;
    for (int i = 0; i < kBlock; ++i) {
        // The checksum field's own eight bytes count as spaces, which is how the tar sum is
        // defined.
        bool inField = i >= 148 && i < 156;
        unsignedSum += inField ? ' ' : block[i];
        signedSum += inField ? ' ' : static_cast<signed char>(block[i]);
    }
    return stored == unsignedSum || stored == signedSum;
}

Header parseHeader(const unsigned char* block) {
    Header header{};
    // All 100 bytes: a name of exactly 100 characters fills the field with no
    // terminator, and tar writes it so without a long-name header.
    std::memcpy(header.name, block, 100);
    // Bytes 345 to 499 hold the ustar prefix; prefix[155] and name[100] stay zero from
    // value-initialization, so both copies are terminated.
    std::memcpy(header.prefix, block + 345, 155);
    header.size = parseOctal(block + 124, 12);
    header.mtime = parseOctal(block + 136, 12);
    header.typeflag = static_cast<char>(block[156]);
    // Only headers with the "ustar" magic and its NUL get the prefix joined to the name.
    header.ustar = !std::memcmp(block + 257, "ustar\0", 6);
    return header;
}

void entryPath(const Header& header, const char* longName, char* out) {
    if (longName) {
        // snprintf cuts the path at kLongNameMax characters, so out must hold kLongNameMax + 1
        // bytes.
        std::snprintf(out, kLongNameMax + 1, "%s", longName);
    } else if (header.ustar && header.prefix[0]) {
        // The prefix holds the leading folders and name the rest: prefix "data/maps" and name
        // "a.map" give "data/maps/a.map".
        std::snprintf(out, kLongNameMax + 1, "%s/%s", header.prefix, header.name);
    } else {
        std::snprintf(out, kLongNameMax + 1, "%s", header.name);
    }
}

// Linear scan by exact, case-sensitive bytes; the explicit length means name need not be
// terminated.
TarNode* findChild(const TarNode& directory, const char* name, size_t length) {
    for (const auto& child : directory.children) {
        if (child->name.size() == length && !std::memcmp(child->name.data(), name, length))
            return child.get();
    }
    return nullptr;
}

TarNode* addChild(TarNode& directory, const char* name, size_t length, bool isDirectory) {
    auto node = std::make_unique<TarNode>();
    node->name.assign(name, length);
    node->isDirectory = isDirectory;
    directory.children.push_back(std::move(node));
    return directory.children.back().get();
}

// Depth-first over one shared path buffer: each component is appended, then cut back to mark after
// the child, so siblings never see each other's names. Only files reach the callback, as
// "a/b.txt".
void listTree(const TarNode& directory, std::string& path, KResourceArchive::FileCallback callback, void* user) {
    for (const auto& child : directory.children) {
        size_t mark = path.size();
        if (!path.empty())
            path += '/';
        path += child->name;
        if (child->isDirectory)
            listTree(*child, path, callback, user);
        else
            callback(path.c_str(), child->size, user);
        path.resize(mark);
    }
}

} // namespace

// Reserved and password are ignored; a failed fopen passes null, which start reports as
// K_RES_ERR_OPEN.
int KResourceArchiveTar::open(const char* path, int, const char*) { return start(std::fopen(path, "rb"), path); }

// A memory stream reads the bytes in place; "r" mode never writes to them.
int KResourceArchiveTar::openBytes(const void* data, size_t size, const char* name) {
    // An empty archive is reported as an open failure without calling fmemopen.
    return start(size ? fmemopen(const_cast<void*>(data), size, "rb") : nullptr, name);
}

int KResourceArchiveTar::start(std::FILE* file, const char* name) {
    // The earlier stream and tree are dropped first, so a failed open leaves an empty archive
    // rather than the old one.
    stream_.reset();
    root_ = TarNode{};
    root_.isDirectory = true;
    if (!file)
        return K_RES_ERR_OPEN;
    stream_ = SharedStream(file, std::fclose);
    length_ = 0;
    // The length bounds walk and loadFile; if seeking to the end fails it stays 0 and walk reads
    // nothing.
    if (fseeko(file, 0, SEEK_END) == 0)
        length_ = ftello(file);
    walk(name);
    // The count logged is only the number of top-level entries, not every file.
    size_t count = root_.children.size();
    logMessage("Resource: added archive '%s' with %d %s", name, static_cast<int>(count),
               count == 1 ? "entry" : "entries");
    return K_RES_OK;
}

void KResourceArchiveTar::walk(const char* path) {
    std::FILE* file = stream_.get();
    unsigned char block[kBlock];
    // A long-name header carries the next header's full path as its data; it is held here until
    // that header is handled.
    char longName[kLongNameMax + 1] = {};
    bool longNamePending = false;
    int zeroBlocks = 0;
    int64_t offset = 0;
    // offset always lands on a header, because each step adds the 512-byte header plus the data
    // rounded up to whole blocks.
    while (offset < length_) {
        if (fseeko(file, offset, SEEK_SET) != 0 || std::fread(block, 1, kBlock, file) != kBlock)
            return;
        // Two zero blocks in a row end the archive; a single one is stepped over.
        if (allZero(block)) {
            if (++zeroBlocks == 2)
                return;
            offset += kBlock;
            continue;
        }
        zeroBlocks = 0;
        Header header = parseHeader(block);
        // Offsets are 32-bit; a size past that, a negative one or a damaged
        // header means the rest cannot be trusted.
        if (!checksumMatches(block) || header.size < 0 || header.size > INT32_MAX ||
            offset + kBlock + header.size > UINT32_MAX) {
            logMessage("Resource: archive '%s' seems to be invalid, WARNING", path);
            return;
        }
        // The stream already sits just past the header, at the name data, which is cut to
        // kLongNameMax characters; a short read leaves the name empty, and addEntry then drops the
        // next entry.
        if (!std::strcmp(header.name, kLongNameHeader)) {
            size_t want = header.size < static_cast<int64_t>(kLongNameMax) ? static_cast<size_t>(header.size)
                                                                          : kLongNameMax;
            size_t got = std::fread(longName, 1, want, file);
            longName[got == want ? want : 0] = 0;
            longNamePending = true;
        } else {
            char typeflag = header.typeflag;
            // Only regular files ('0', or NUL in old headers) and folders ('5') become entries;
            // other types are skipped, though their data is still stepped over.
            if (typeflag == '0' || typeflag == '5' || typeflag == 0) {
                char entry[kLongNameMax + 1];
                entryPath(header, longNamePending ? longName : nullptr, entry);
                addEntry(entry, typeflag == '5', static_cast<uint32_t>(offset + kBlock),
                         static_cast<int32_t>(header.size), header.mtime);
            }
            // A pending long name applies to exactly one following header, whatever its type.
            longNamePending = false;
        }
        // For example, size 1000 at offset 0 adds 512 + 1024, so the next header is at 1536.
        offset += kBlock + (header.size + kBlock - 1) / kBlock * kBlock;
    }
}

// A header that would need a file to be a folder, or a folder to become a
// file, is skipped: either way entries already read would be lost.
bool KResourceArchiveTar::addEntry(const char* path, bool directory, uint32_t dataOffset, int32_t size,
                                   int64_t mtime) {
    size_t pathLength = std::strlen(path);
    // A trailing slash marks a folder even when the type flag says file.
    if (pathLength && path[pathLength - 1] == '/')
        directory = true;
    TarNode* parent = &root_;
    TarNode* node = nullptr;
    const char* p = path;
    // Takes one component at a time; repeated slashes are skipped, and a leading slash creates
    // nothing.
    while (*p) {
        const char* end = std::strchr(p, '/');
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        const char* rest = p + length;
        while (*rest == '/')
            ++rest;
        bool last = *rest == 0;
        if (length) {
            if (!parent->isDirectory)
                return false;
            // Every component but the last is a folder: "a/b/c.txt" makes or reuses folders a and
            // b, then file c.txt.
            bool wantDirectory = !last || directory;
            node = findChild(*parent, p, length);
            if (!node)
                node = addChild(*parent, p, length, wantDirectory);
            else if (node->isDirectory != wantDirectory)
                return false;
            parent = node;
        }
        p = rest;
    }
    // node stays null only when the path had no component, as with "" or "/".
    if (!node)
        return false;
    // A path seen again updates the same node, so for files the later header's offset and size
    // win.
    node->modificationTime = mtime;
    if (!directory) {
        node->dataOffset = dataOffset;
        node->size = size;
    }
    return true;
}

const TarNode* KResourceArchiveTar::find(const char* path) const {
    const TarNode* node = &root_;
    const char* p = path;
    for (;;) {
        const char* end = std::strchr(p, '/');
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Empty components fail the lookup, so "a//b", "/a" and "a/" find nothing.
        if (length == 0 || length > kComponentMax || !node->isDirectory)
            return nullptr;
        node = findChild(*node, p, length);
        if (!node)
            return nullptr;
        if (!end)
            return node;
        p = end + 1;
    }
}

const TarNode* KResourceArchiveTar::findFile(const char* path) const {
    const TarNode* node = find(path);
    return node && !node->isDirectory ? node : nullptr;
}

bool KResourceArchiveTar::enumerate(const char* directory, EnumerateCallback callback, void* user) {
    // An empty name lists the root; a missing folder or a file lists nothing, yet still counts as
    // success.
    const TarNode* node = directory[0] ? find(directory) : &root_;
    if (!node || !node->isDirectory)
        return true;
    for (const auto& child : node->children) {
        if (!callback(child->name.c_str(), child->isDirectory, user))
            return false;
    }
    return true;
}

bool KResourceArchiveTar::getInfo(const char* path, KResourceEntryInfo* info) {
    const TarNode* node = find(path);
    if (!node)
        return false;
    info->isDirectory = node->isDirectory ? 1 : 0;
    info->inArchive = 1;
    info->modificationTime = node->modificationTime;
    info->size = node->size;
    return true;
}

KResourceFile* KResourceArchiveTar::openFile(const char* path) {
    const TarNode* node = findFile(path);
    // The new file shares the stream and seeks before every fread, so several open files can use
    // it in turn.
    return node ? new KResourceFileTar(stream_, node->dataOffset, node->size) : nullptr;
}

bool KResourceArchiveTar::loadFile(const char* path, char** data, int32_t* size) {
    const TarNode* node = findFile(path);
    // An entry cut off by the end of the file would only read short.
    if (!node || node->dataOffset + static_cast<int64_t>(node->size) > length_)
        return false;
    // One extra byte holds a terminating zero so text can be used as a C string; the buffer comes
    // from new[].
    char* buffer = new (std::nothrow) char[static_cast<size_t>(node->size) + 1];
    if (!buffer)
        return false;
    std::FILE* file = stream_.get();
    size_t want = static_cast<size_t>(node->size);
    if (fseeko(file, node->dataOffset, SEEK_SET) != 0 || std::fread(buffer, 1, want, file) != want) {
        delete[] buffer;
        return false;
    }
    buffer[want] = 0;
    *data = buffer;
    *size = node->size;
    return true;
}

void KResourceArchiveTar::listFiles(FileCallback callback, void* user) {
    std::string path;
    listTree(root_, path, callback, user);
}

int KResourceFileTar::seek(int origin, int32_t offset) {
    // Seeking never fails; a position before 0 or past the end is kept and dealt with by read.
    position_ = seekTarget(origin, offset, position_, size_);
    return K_RES_OK;
}

int KResourceFileTar::tell(int32_t* position) {
    *position = position_;
    return K_RES_OK;
}

int KResourceFileTar::read(void* buffer, uint32_t length) {
    if (!stream_)
        return K_RES_ERR_UNSUPPORTED;
    char* out = static_cast<char*>(buffer);
    // A negative position reads nothing and zero-fills the whole buffer.
    if (position_ < 0) {
        std::memset(out, 0, length);
        return K_RES_ERR_IO;
    }
    int64_t available = static_cast<int64_t>(size_) - position_;
    // Only bytes inside the entry are read: with size 100, position 90 and length 20, ten are read
    // and ten are zeroed.
    size_t want = available <= 0 ? 0 : (available < length ? static_cast<size_t>(available) : length);
    size_t got = 0;
    if (want && fseeko(stream_.get(), static_cast<off_t>(dataOffset_) + position_, SEEK_SET) == 0)
        got = std::fread(out, 1, want, stream_.get());
    std::memset(out + got, 0, length - got);
    // The position moves by the full request, even past the end, saturating at INT32_MAX.
    position_ = clampPosition(static_cast<int64_t>(position_) + length);
    // A read that crosses the end returns K_RES_ERR_IO even though it copied and zero-filled.
    return got == length ? K_RES_OK : K_RES_ERR_IO;
}

} // namespace glint
