// The folder side of durable files (internal to durable_file.cpp): what the
// platform offers to make a folder's entries last, and to move a file to a
// name without taking one that is in use.
#pragma once

#include <string>

namespace glint {

// A rename or removal in path's folder only lasts once the folder's entry
// list has reached the disk (or, in a page, the browser's store).
void syncFolderOf(const std::string& path);

// Moves from to a name nothing holds yet: false (and from stays) when to is
// taken, with errno EEXIST.
bool renameToNewName(const std::string& from, const std::string& to);

} // namespace glint
