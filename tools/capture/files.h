// Small file-system checks shared by the sinks.
#pragma once

#include <string>

namespace capture {

// Creates directory and its missing parents. Returns false with the reason.
bool makeDirectories(const std::string& directory, std::string* error);
// True when a file can be created or overwritten at path; a file that did not
// exist before is removed again. Returns false with the reason.
bool checkWritableFile(const std::string& path, std::string* error);
// True when files can be created in directory.
bool checkWritableDirectory(const std::string& directory, std::string* error);
bool isDirectory(const std::string& path);
bool isReadableFile(const std::string& path);
bool endsWith(const std::string& s, const std::string& tail);

}  // namespace capture
