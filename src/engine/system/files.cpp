/*
 * Finds the program's folders on a Linux desktop and lists folder contents. documentsPath and
 * applicationDataPath read XDG environment variables and the user-dirs file, create the chosen
 * folder with makeFolders, and fall back to the data path or to an empty string when that fails.
 * listDirectory hands each entry to a callback. documentsPath writes into one static buffer, so
 * each call overwrites what the previous one returned.
 */
#include "files.h"

#include "log.h"
#include "system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace glint {

namespace {

// Holds documentsPath's answer; a path that would not fit with its zero byte is replaced by the
// fallback.
char documentsBuffer[260];

// d_type is used when the file system fills it in; for unknown entries and symlinks stat follows
// the link, so a link to a folder counts as a folder.
bool isDirectoryEntry(const char* folder, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return entry->d_type == DT_DIR;
    std::string full = std::string(folder) + "/" + entry->d_name;
    struct stat status{};
    return stat(full.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The documents folder as the XDG user-dirs file names it, with $HOME expanded;
// empty when the file does not name one.
std::string configuredDocumentsDir(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config = configHome && *configHome ? configHome : home + "/.config";
    FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r");
    if (!file)
        return {};
    std::string found;
    char line[1024];
    const char key[] = "XDG_DOCUMENTS_DIR=\"";
    while (std::fgets(line, sizeof line, file)) {
        // Only lines that begin exactly with the key count, and a later matching line replaces an
        // earlier one.
        if (std::strncmp(line, key, sizeof key - 1))
            continue;
        std::string value = line + sizeof key - 1;
        size_t quote = value.find('"');
        if (quote == std::string::npos)
            continue;
        value.resize(quote);
        // Only a leading $HOME is expanded: "$HOME/Docs" becomes home followed by "/Docs".
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        found = value;
    }
    std::fclose(file);
    return found;
}

bool makeFolders(const std::string& path) {
    // Creates each prefix that ends before a slash, then the whole path: "/a/b" makes "/a", then
    // "/a/b". The search starts at 1, so a leading slash gives no empty prefix, and a folder that
    // already exists along the way is accepted.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

void listDirectory(const char* path, DirectoryCallback callback, void* user) {
    DIR* folder = opendir(path);
    if (!folder)
        return;
    while (const dirent* entry = readdir(folder)) {
        if (!callback(entry->d_name, isDirectoryEntry(path, entry), user))
            break;
    }
    closedir(folder);
}

const char* documentsPath() {
    const char* home = std::getenv("HOME");
    std::string folder;
    if (home && *home) {
        folder = configuredDocumentsDir(home);
        if (folder.empty())
            folder = home; // what the desktop's own lookup answers when nothing is configured
    }
    // Falls back when there is no home, when the path would overflow the buffer, or when it cannot
    // be created.
    if (folder.empty() || folder.size() >= sizeof documentsBuffer || !makeFolders(folder))
        folder = std::string(dataPath()) + "/";
    std::snprintf(documentsBuffer, sizeof documentsBuffer, "%s", folder.c_str());
    return documentsBuffer;
}

std::string applicationDataPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (dataHome && *dataHome == '/')
        folder = dataHome; // relative values are invalid and ignored, as XDG says
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.local/share";
    // An empty string both when no folder is known and when creating it fails.
    return !folder.empty() && makeFolders(folder) ? folder : std::string();
}

bool createDirectory(const char* path) { return mkdir(path, 0755) == 0 || errno == EEXIST; }


} // namespace glint
