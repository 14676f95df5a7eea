#include "YolFileBrowser/store/PrivateFile.h"

#include <sys/stat.h>

void MakeFilePrivate(const std::string& path) { ::chmod(path.c_str(), S_IRUSR | S_IWUSR); }
