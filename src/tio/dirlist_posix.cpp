// Directory listing of the Linux programs: opendir and readdir.
#include <dirent.h>

#include <string>

#include "services/errormanager.h"
#include "tio/dirlist.h"

namespace tio {

void listDirectory(const char* directory, void (*onEntry)(const char*, const char*, void*), void* context)
{
    DIR* dir = opendir(directory);
    if (!dir) ts::error.add(std::string("Cant find any files in the directory: ") + directory);
    while (dirent* entry = readdir(dir)) onEntry(directory, entry->d_name, context);
    closedir(dir);
}

}  // namespace tio
