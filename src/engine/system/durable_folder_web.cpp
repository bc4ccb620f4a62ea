#include "durable_folder.h"

#include <cerrno>
#include <cstdio>
#include <emscripten.h>
#include <sys/stat.h>

namespace glint {

// The page keeps the per-user folder in memory and each change of it in the
// browser's store (page.js): the file at path, and whatever else in the
// folder changed or went with it (a file set aside under a new name). The
// write is issued before this returns, so a page closed right after it
// still hands it to the browser.
void syncFolderOf(const std::string& path) {
    EM_ASM({
        if (Module.glintStore)
            Module.glintStore.changed(PATH_FS.resolve(UTF8ToString($0)));
    }, path.c_str());
}

// The page runs one thread and nothing else writes its files, so a name
// found free stays free until the rename (there is no renameat2 here).
bool renameToNewName(const std::string& from, const std::string& to) {
    struct stat taken;
    if (::lstat(to.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace glint
